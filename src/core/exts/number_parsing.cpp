/*
 * Turns text into numbers with std::from_chars and answers None for whatever is not wholly a
 * number. The lenient parsers, parseReal and parseInteger, normalise the text and then hand it to
 * the strict ones, parsePlainReal and parseWhole. The strict ones demand that every character is
 * consumed.
 */
#include "core/exts/number_parsing.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "core/text/utf8.h"

namespace qel::lib {
namespace {

std::string_view trimmedWithoutPlus(std::string_view text) {
    text = utf8::trim(text);
    // from_chars refuses a leading plus, so one is dropped here. In "+-5" it stays, which makes
    // the parse fail instead of giving -5.
    if (text.starts_with('+') && !text.starts_with("+-")) text.remove_prefix(1);
    return text;
}

/// For a well-formed number that is far from 1.
bool isTiny(std::string_view number) {
    const auto mantissa = number.substr(0, number.find_first_of("eE"));
    const auto point = static_cast<std::int64_t>(std::min(mantissa.find('.'), mantissa.size()));
    // Places from the first nonzero digit to the point: 3 for "123", -3 for "0.001". Adding the
    // exponent tells tiny from huge, as in "1e-400" with 1 - 400 < 0.
    const auto magnitude = point - static_cast<std::int64_t>(mantissa.find_first_of("123456789"));
    if (mantissa.size() == number.size()) return magnitude < 0;
    const auto exponent = number.substr(mantissa.size() + 1);
    // An exponent too long for 32 bits is judged by its sign alone.
    return parseInteger<std::int32_t>(exponent).fold(exponent.starts_with('-'),
                                                     [&](std::int32_t power) { return magnitude + power < 0; });
}

} // namespace

template <class Real>
Option<Real> parsePlainReal(std::string_view text) {
    Real value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error == std::errc::invalid_argument || end != text.data() + text.size()) return None;
    // from_chars reports too large and too small with the same error and leaves the value
    // untouched, so the text itself has to decide.
    if (error == std::errc::result_out_of_range) return isTiny(text) ? some(Real(0)) : None;
    // from_chars also reads "inf" and "nan"; this refuses them.
    return std::isfinite(value) ? some(value) : None;
}

template <class Real>
Option<Real> parseReal(std::string_view text) {
    using Limits = std::numeric_limits<Real>;
    std::string number(trimmedWithoutPlus(text));
    if (number == "Infinity") return some(Limits::infinity());
    if (number == "-Infinity") return some(-Limits::infinity());
    if (number == "NaN") return some(Limits::quiet_NaN());
    if (number.starts_with(',') || number.starts_with("-,")) return None;
    const auto wholeEnd = number.begin() + std::min(number.find_first_of(".eE"), number.size());
    // Stops at the point or exponent: "1,234.5" becomes "1234.5", but the comma in "1.2,3" stays
    // and fails the parse.
    number.erase(std::remove(number.begin(), wholeEnd, ','), wholeEnd);
    return parsePlainReal<Real>(number);
}

template <class Integer>
Option<Integer> parseInteger(std::string_view text) {
    text = trimmedWithoutPlus(text);
    // Lets unsigned types read "-0" as 0. A lone "-" becomes empty and is refused.
    if (text.starts_with('-') && text.find_first_not_of('0', 1) == std::string_view::npos) text.remove_prefix(1);
    return parseWhole<Integer>(text);
}

template <class Integer>
Option<Integer> parseWhole(std::string_view text, int base) {
    Integer value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value, base);
    // Overflow, leftover characters and empty text all end in None.
    return error == std::errc() && end == text.data() + text.size() ? some(value) : None;
}

// The templates are defined only in this source file, so a type not listed here compiles against
// the header but does not link.
template Option<float> parsePlainReal(std::string_view);
template Option<double> parsePlainReal(std::string_view);
template Option<float> parseReal(std::string_view);
template Option<double> parseReal(std::string_view);
template Option<std::int16_t> parseInteger(std::string_view);
template Option<std::uint16_t> parseInteger(std::string_view);
template Option<std::int32_t> parseInteger(std::string_view);
template Option<std::uint32_t> parseInteger(std::string_view);
template Option<std::int64_t> parseInteger(std::string_view);
template Option<std::uint8_t> parseWhole(std::string_view, int);
template Option<std::int16_t> parseWhole(std::string_view, int);
template Option<std::uint16_t> parseWhole(std::string_view, int);
template Option<std::int32_t> parseWhole(std::string_view, int);
template Option<std::uint32_t> parseWhole(std::string_view, int);
template Option<std::int64_t> parseWhole(std::string_view, int);
template Option<std::uint64_t> parseWhole(std::string_view, int);
template Option<std::uint64_t> parseInteger(std::string_view);

} // namespace qel::lib
