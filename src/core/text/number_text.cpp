/*
 * Turns integers and floating-point numbers into text by working on their decimal digits. `text`
 * takes a value to `Digits`, picks a layout from a standard letter or a picture, and hands both to
 * `fixedText`, which rounds and writes sign, digits, commas and fraction. `exponentText` and
 * `generalText` end in `fixedText` too. Hexadecimal works on the value's bits instead, and an
 * integer without a pattern needs no digits at all.
 */
#include "core/text/number_text.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <optional>

#include <fmt/format.h>

#include "core/text/format.h"

namespace qel::lib {
namespace {

/// The number 0.`digits` x 10^`point`. `digits` neither starts nor ends with a zero, so it is empty for 0.
struct Digits {
    bool negative = false;
    std::string digits;
    int point = 0;

    int size() const { return static_cast<int>(digits.size()); }
    char at(int index) const { return index >= 0 && index < size() ? digits[index] : '0'; }
    // Zero has no sign, so -0.001 with two decimals gives "0.00" once rounding has emptied the
    // digits.
    const char* sign() const { return negative && !digits.empty() ? "-" : ""; }

    void trim() { digits.erase(digits.find_last_not_of('0') + 1); }

    // Rounds to the first `count` digits. Trailing nines are dropped instead of carried through:
    // "999" with `point` 0 cut to 2 becomes "0" with `point` 1, then "1", which is 0.1 x 10^1. A
    // negative `count` leaves zero.
    void keep(int count) {
        const bool up = at(count) >= '5';
        digits.resize(std::clamp(count, 0, size()));
        if (up) {
            digits.erase(digits.find_last_not_of('9') + 1);
            if (digits.empty()) {
                digits = "0";
                ++point;
            }
            ++digits.back();
        }
        trim();
    }
};

template <class Number>
Digits digitsOf(Number value) {
    char buffer[40];
    Digits number;
    if constexpr (std::is_integral_v<Number>) {
        number.digits.assign(buffer, std::to_chars(buffer, std::end(buffer), value).ptr);
    } else {
        const std::string text(buffer,
                               std::to_chars(buffer, std::end(buffer), value, std::chars_format::scientific).ptr);
        number.digits = text.substr(0, text.find('e'));
        // `digits` still holds sign and point here, so its size is the place of the 'e'; removing
        // them first would misread the exponent. "-1.25e+02" gives 2 + 1 = 3 and later "125", or
        // 0.125 x 10^3.
        number.point = std::stoi(text.substr(number.digits.size() + 1)) + 1;
        std::erase(number.digits, '.');
    }
    number.negative = std::erase(number.digits, '-') > 0;
    // Counted after the sign is gone and before trimming, so 1200 keeps `point` 4 while its digits
    // shrink to "12".
    if constexpr (std::is_integral_v<Number>) number.point = number.size();
    number.trim();
    return number;
}

struct Layout {
    int minWhole = 1;
    int minFraction = 0;
    int maxFraction = 0;
    bool grouped = false;
    std::string_view before;
    std::string_view after;
};

std::string fixedText(Digits number, const Layout& layout) {
    number.keep(number.point + layout.maxFraction);
    // A number rounded away to nothing may still have a negative `point`, which would lengthen the
    // fraction: 0.0001 with two decimals would show three.
    if (number.digits.empty()) number.point = 0;
    std::string text = number.sign();
    text += layout.before;
    for (int left = std::max(number.point, layout.minWhole); left > 0; --left) {
        text += number.at(number.point - left);
        // `left` counts the whole digits still to write, including this one, so 1234567 gets its
        // commas at 7 and 4.
        if (layout.grouped && left > 1 && left % 3 == 1) text += ',';
    }
    const int fraction = std::max(number.size() - number.point, layout.minFraction);
    if (fraction > 0) text += '.';
    for (int i = 0; i < fraction; ++i) text += number.at(number.point + i);
    return text.append(layout.after);
}

std::string exponentText(Digits number, int fraction, int exponentDigits) {
    number.keep(fraction + 1);
    // Read after rounding, which can raise it: 9.99 kept to two digits becomes 1.0 with exponent
    // 1.
    const int exponent = number.digits.empty() ? 0 : number.point - 1;
    number.point = 1;
    return fixedText(number, {.minFraction = fraction, .maxFraction = fraction}) +
           fmt::format("E{:+0{}}", exponent, exponentDigits + 1);
}

/// Plain from 0.0001 up to `maxWhole` digits before the point, else with an exponent.
std::string generalText(const Digits& number, int maxWhole) {
    if (number.point > maxWhole || number.point < -3) return exponentText(number, number.size() - 1, 2);
    return fixedText(number, {.maxFraction = std::max(number.size() - number.point, 0)});
}

std::string pictureText(Digits number, std::string_view picture) {
    const auto first = picture.find_first_of("0#.");
    if (first == std::string_view::npos) return std::string(picture);
    const auto end = picture.find_last_of("0#.") + 1;
    const std::string_view body = picture.substr(first, end - first);
    const std::string_view whole = body.substr(0, body.find('.'));
    const std::string_view fraction = body.substr(std::min(whole.size() + 1, body.size()));
    if (picture.find('%') != std::string_view::npos) number.point += 2;
    // "#,##0.0#" asks for at least one whole digit, one to two decimals and commas. With no '0' in
    // the fraction, `npos` + 1 wraps to 0.
    return fixedText(number, {.minWhole = static_cast<int>(std::ranges::count(whole, '0')),
                              .minFraction = static_cast<int>(fraction.find_last_of('0') + 1),
                              .maxFraction = static_cast<int>(fraction.size()),
                              .grouped = whole.find(',') != std::string_view::npos,
                              .before = picture.substr(0, first),
                              .after = picture.substr(end)});
}

// `pattern` must not be empty. At most two digits follow the letter, so the precision stays below
// 100 and `stoi` cannot overflow.
bool isStandard(std::string_view pattern) {
    const char letter = static_cast<char>(pattern[0] | 0x20);
    return letter >= 'a' && letter <= 'z' && pattern.size() <= 3 &&
           pattern.find_first_not_of("0123456789", 1) == std::string_view::npos;
}

template <class Number>
std::string text(Number value, std::string_view pattern) {
    constexpr bool whole = std::is_integral_v<Number>;
    constexpr int maxWhole = whole ? 20 : 15;
    if constexpr (!whole) {
        if (std::isnan(value)) return "NaN";
        if (std::isinf(value)) return value < 0 ? "-Infinity" : "Infinity";
    } else if (pattern.empty()) {
        return std::to_string(value);
    }
    // Rounding starts from the shortest digits, not the exact binary value: 2.675 with two
    // decimals gives "2.68".
    Digits number = digitsOf(value);
    if (pattern.empty()) return generalText(number, maxWhole);
    if (!isStandard(pattern)) return pictureText(number, pattern);

    const auto given = pattern.size() > 1 ? std::optional(std::stoi(std::string(pattern.substr(1)))) : std::nullopt;
    const int decimals = given.value_or(2);
    switch (pattern[0] | 0x20) {
        case 'f': return fixedText(number, {.minFraction = decimals, .maxFraction = decimals});
        case 'n': return fixedText(number, {.minFraction = decimals, .maxFraction = decimals, .grouped = true});
        case 'p':
            number.point += 2;
            return fixedText(number,
                             {.minFraction = decimals, .maxFraction = decimals, .grouped = true, .after = " %"});
        case 'e': return exponentText(number, given.value_or(6), 3);
        case 'r': return generalText(number, maxWhole);
        case 'g':
            // G0 counts as no precision. G3 turns 1234.5 into "123" with `point` 4, which exceeds
            // 3 and gives "1.23E+03".
            if (given > 0) number.keep(*given);
            return generalText(number, given > 0 ? *given : maxWhole);
        case 'd':
            if (whole) return fixedText(number, {.minWhole = std::max(given.value_or(1), 1)});
            break;
        case 'x':
            if constexpr (whole) {
                const auto bits = static_cast<std::uint64_t>(value);
                const int width = given.value_or(1);
                return pattern[0] == 'x' ? fmt::format("{:0{}x}", bits, width) : fmt::format("{:0{}X}", bits, width);
            }
    }
    fail<FormatException>("'{0}' is no format for the number {1}.", pattern, value);
}

} // namespace

std::string numberText(std::int64_t value, std::string_view pattern) { return text(value, pattern); }
std::string numberText(std::uint64_t value, std::string_view pattern) { return text(value, pattern); }
// Not widened to `double`, whose shortest digits for 0.1f would be far longer than "0.1".
std::string numberText(float value, std::string_view pattern) { return text(value, pattern); }
std::string numberText(double value, std::string_view pattern) { return text(value, pattern); }

} // namespace qel::lib
