/*
 * Compares, hashes and prints decimals whose 96 digit bits are joined into one 128-bit integer.
 * Comparison and hashing both go through `split`, so numbers that differ only in trailing zeros
 * agree in both.
 */
#include "core/values/decimal.h"

#include <utility>

#include "core/comparers/ordering.h"
#include "core/errors.h"

namespace qel::lib {
namespace {

using Wide = unsigned __int128;

Wide join(std::uint64_t low, std::uint32_t high) { return Wide{high} << 64 | low; }

Wide powerOfTen(int exponent) {
    Wide power = 1;
    while (exponent-- > 0) power *= 10;
    return power;
}

/// The whole part, and the fraction in units of the smallest decimal place.
std::pair<Wide, Wide> split(Wide digits, int scale) {
    const Wide one = powerOfTen(scale);
    // 1.5 gives 5 * 10^27 and 1.50 gives 50 * 10^26, the same fraction.
    return {digits / one, digits % one * powerOfTen(Decimal::maxScale - scale)};
}

std::uint64_t magnitudeOf(std::int64_t value) {
    const auto bits = static_cast<std::uint64_t>(value);
    // Negating as unsigned also works for the smallest `int64_t`, whose magnitude no signed 64-bit
    // value holds.
    return value < 0 ? 0 - bits : bits;
}

} // namespace

Decimal::Decimal(std::int64_t digits, int scale) : Decimal(magnitudeOf(digits), 0, digits < 0, scale) {}

// Zero never keeps a minus sign, so `CompareTo` can decide on differing signs alone.
Decimal::Decimal(std::uint64_t low, std::uint32_t high, bool negative, int scale)
    : low_(low), high_(high), scale_(static_cast<std::uint8_t>(scale)), negative_(negative && join(low, high) != 0) {
    if (scale < 0 || scale > maxScale) throw ArgumentOutOfRangeException("The scale must be from 0 to 28.", "scale");
}

int Decimal::CompareTo(const Decimal& other) const {
    const int sign = negative_ ? -1 : 1;
    if (negative_ != other.negative_) return sign;
    // Whole parts decide before fractions. The factor reverses the order for two negatives, as -2
    // is below -1.
    return sign * compareValues(split(join(low_, high_), scale_), split(join(other.low_, other.high_), other.scale_));
}

int Decimal::GetHashCode() const {
    const auto [whole, fraction] = split(join(low_, high_), scale_);
    const Wide mixed = whole * 31 + fraction;
    return static_cast<int>(mixed ^ mixed >> 32 ^ mixed >> 64 ^ mixed >> 96) ^ -static_cast<int>(negative_);
}

std::string Decimal::ToString() const {
    std::string text;
    // Runs until there is a digit before the point: 5 with scale 2 becomes "005", then "0.05".
    for (Wide rest = join(low_, high_); rest != 0 || text.size() <= scale_; rest /= 10) {
        text.insert(text.begin(), static_cast<char>('0' + rest % 10));
    }
    if (scale_ > 0) text.insert(text.size() - scale_, ".");
    return negative_ ? "-" + text : text;
}

} // namespace qel::lib
