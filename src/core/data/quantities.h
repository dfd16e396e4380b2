/*
 * Wraps plain numbers in small types so that a fraction, a price, an age, a size and a length
 * cannot be mistaken for one another in a signature. Percentage asks for an explicit construction,
 * while Age and KestrumMeters convert back to their number by themselves. The types hold their
 * values directly and check nothing when built.
 */
#pragma once

#include <compare>
#include <cstdint>
#include <string>

#include "core/data/forward.h"
#include "core/fields/fields.h"
#include "core/record.h"
#include "core/values/either.h"

namespace qel::lib {

/// A fraction of a whole: 0.5 is half. Nothing clamps it.
class Percentage {
public:
    constexpr Percentage() = default;
    constexpr explicit Percentage(float value) : value_(value) {}

    constexpr float value() const { return value_; }
    constexpr bool operator==(const Percentage& other) const { return equals(value_, other.value_); }
    int GetHashCode() const { return hashOf(value_); }
    std::string ToString() const;

    static const ConfigParser<Percentage>& parser();
    QEL_FIELDS(value_)

private:
    float value_ = 0;
};

// Whole cents avoid the rounding of a float sum. The 32-bit count ends at 21,474,836.47.
struct Price {
    std::int32_t cents = 0;

    constexpr auto operator<=>(const Price&) const = default;
    constexpr int GetHashCode() const { return cents; }
    std::string ToString() const;

    /// Also its equality and its ordering.
    static const Numeric<Price>& numeric();
    // Numeric derives from Comparable, so the one object serves all three purposes.
    static const Numeric<Price>& eql() { return numeric(); }
    static const Numeric<Price>& comparable() { return numeric(); }
    QEL_FIELDS(cents)
};

/// In whole years.
struct Age {
    std::uint32_t value = 0;

    /// On the birthday itself the new age counts. A birth after `now` gives an error text.
    static Either<std::string, Age> calculate(const DateTime& birthDate, const DateTime& now);

    // Ages also compare through this conversion. Subtracting them is unsigned: 3 - 5 gives
    // 4,294,967,294, not -2.
    constexpr operator std::uint32_t() const { return value; }
    constexpr int GetHashCode() const { return hashOf(value); }
    std::string asString() const;
    std::string ToString() const;
};

// Width and height are not interchangeable: 3x4 differs from 4x3.
struct Size {
    std::int32_t width = 0;
    std::int32_t height = 0;

    constexpr bool operator==(const Size&) const = default;
    constexpr int GetHashCode() const { return combineHash(width, height); }
    std::string ToString() const;
    QEL_FIELDS(width, height)
};

/// A length in the engine's world units.
struct KestrumMeters {
    float meters = 0;

    static constexpr KestrumMeters a(float meters) { return {meters}; }
    constexpr operator float() const { return meters; }
    // Takes a number or another length, since both convert to float, and keeps the unit in the
    // result. These operators need the length on the left.
    constexpr KestrumMeters operator+(std::convertible_to<float> auto other) const { return {meters + float(other)}; }
    constexpr KestrumMeters operator-(std::convertible_to<float> auto other) const { return {meters - float(other)}; }
    constexpr KestrumMeters operator*(std::convertible_to<float> auto other) const { return {meters * float(other)}; }
    constexpr KestrumMeters operator/(std::convertible_to<float> auto other) const { return {meters / float(other)}; }
    QEL_RECORD(KestrumMeters, meters)
    QEL_FIELDS(meters)
};

} // namespace qel::lib
