#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// Numbers as text, never through the locale.
//
// An empty `pattern` gives the shortest text that reads back. A letter with an optional precision gives: D digits
// padded with zeros, X hexadecimal, F fixed, N fixed with thousands commas, P percent, E exponent, G significant
// digits, R the shortest text. Anything else is a picture: `0` is a digit, `#` a digit if it matters, `.` the point,
// `,` asks for thousands commas, `%` scales by 100, and text before and after the digits stands as it is.
// Halves round away from zero.
namespace qel::lib {

std::string numberText(std::int64_t value, std::string_view pattern = {});
std::string numberText(std::uint64_t value, std::string_view pattern = {});
std::string numberText(float value, std::string_view pattern = {});
std::string numberText(double value, std::string_view pattern = {});

} // namespace qel::lib
