#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "sim/base.h"

/// Lists the fields of a frame record once, in the order of its stream form, its hash and its dump.
/// The members themselves go from the widest to the narrowest, with a `Padding` named `padding` to fill the last word:
/// the frame's checksum reads raw bytes, so the compiler must not add any. layout_checks.cpp proves both.
#define DETRIX_FIELDS(...)                                  \
    static constexpr const char* fieldNames = #__VA_ARGS__; \
    template <class Visitor>                                \
    decltype(auto) visitFields(Visitor&& visit) {           \
        return visit(__VA_ARGS__);                          \
    }                                                       \
    template <class Visitor>                                \
    decltype(auto) visitFields(Visitor&& visit) const {     \
        return visit(__VA_ARGS__);                          \
    }

/// As `DETRIX_FIELDS`, for a record that `GetHashCode` can hash, starting from `seed`.
#define DETRIX_HASHED_FIELDS(seed, ...)       \
    static constexpr int32_t hashSeed = seed; \
    DETRIX_FIELDS(__VA_ARGS__)

namespace detrix {

/// Bytes that are always zero.
template <size_t Size>
struct Padding {
    uint8_t zeros[Size] = {};

    bool operator==(const Padding&) const = default;
};

/// A run of records or numbers inside the frame. Indices come from map data and from peers, so each is checked.
template <class T, int32_t Size>
struct FixedArray {
    T elements[Size] = {};

    static constexpr int32_t size() { return Size; }

    /// Throws `IndexOutOfRangeException`.
    T& operator[](int32_t index) { return elements[checkIndex(index, Size)]; }
    const T& operator[](int32_t index) const { return elements[checkIndex(index, Size)]; }

    T* begin() { return elements; }
    T* end() { return elements + Size; }
    const T* begin() const { return elements; }
    const T* end() const { return elements + Size; }

    bool operator==(const FixedArray&) const = default;
};

} // namespace detrix
