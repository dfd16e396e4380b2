/*
 * Holds an amount with its capacity as a small value type. The `with` methods and the arithmetic
 * return a new pair and leave this one as it was; addition and subtraction go through `withValue`
 * and keep the storage.
 */
#pragma once

#include "core/math/vector.h"
#include "core/values/option.h"

namespace qel::lib {

/// An amount and the capacity that holds it. Nothing keeps `value` from being set above `storage`.
struct ValueWithStorage {
    std::uint32_t value = 0;
    std::uint32_t storage = 0;

    constexpr ValueWithStorage() = default;
    constexpr ValueWithStorage(std::uint32_t value, std::uint32_t storage) : value(value), storage(storage) {}
    /// Cuts fractions off, and saturates.
    explicit ValueWithStorage(Vector2 vector);
    /// Reads "3 / 10"; throws `FormatException`.
    static ValueWithStorage parse(std::string_view text);

    // `None` keeps the current field, while a given 0 is stored as 0.
    constexpr ValueWithStorage copy(Option<std::uint32_t> newValue = None,
                                    Option<std::uint32_t> newStorage = None) const {
        return {newValue.getOrElse(value), newStorage.getOrElse(storage)};
    }
    // Stores the number as given, without limiting it to `storage`.
    constexpr ValueWithStorage withValue(std::uint32_t newValue) const { return {newValue, storage}; }
    constexpr ValueWithStorage withStorage(std::uint32_t newStorage) const { return {value, newStorage}; }

    /// These stop at `storage` and at 0.
    constexpr ValueWithStorage operator+(std::uint32_t n) const {
        // Comparing with the free room first avoids overflow in the sum: 8 of 10 plus 5 has only 2
        // missing, so it becomes 10.
        return withValue(missing() < n ? storage : value + n);
    }
    // Compares before subtracting because unsigned numbers would wrap: 3 minus 5 gives 0.
    constexpr ValueWithStorage operator-(std::uint32_t n) const { return withValue(value > n ? value - n : 0); }

    // Requires `value` to be no greater than `storage`, as the difference is unsigned.
    constexpr std::uint32_t missing() const { return storage - value; }
    // With a storage of 0, a value of 0 is both full and empty.
    constexpr bool isFull() const { return value == storage; }
    constexpr bool isEmpty() const { return value == 0; }
    /// 1 when full.
    constexpr float percentage() const { return static_cast<float>(value) / static_cast<float>(storage); }
    // A float holds whole numbers exactly only up to 16777216; larger ones may be rounded.
    constexpr Vector2 AsVector2() const { return {static_cast<float>(value), static_cast<float>(storage)}; }

    constexpr bool operator==(const ValueWithStorage&) const = default;
    constexpr std::int32_t GetHashCode() const { return combineHash(hashOf(value), hashOf(storage)); }
    std::string AsString() const;
    std::string ToString() const;
};

} // namespace qel::lib
