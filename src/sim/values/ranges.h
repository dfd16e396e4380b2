#pragma once

#include "core/fields/fields.h"
#include "platform/lockstep/math/fp_vector.h"
#include "sim/values/duration.h"
#include "sim/values/percentage.h"
#include "sim/values/rotation.h"

// Each `random` draws exactly once, or not at all when the two ends are equal.
// In files a range is `[from, to]`, or one value for both ends.

namespace detrix {

struct FPRange {
    FP from, to;

    constexpr FPRange() = default;
    constexpr FPRange(FP from, FP to) : from(from), to(to) {}
    constexpr explicit FPRange(FP both) : from(both), to(both) {}

    constexpr bool isZero() const { return from == 0 && to == 0; }
    constexpr FP diff() const { return to - from; }
    /// The fraction is not clamped.
    constexpr FP at(FP fraction) const { return from + diff() * fraction; }
    constexpr bool contains(FP value) const { return from <= value && value <= to; }
    /// Never the larger end.
    FP random(RNGSession& rng) const { return from == to ? from : rng.next(from, to); }

    bool operator==(const FPRange&) const = default;
    std::string ToString() const { return format("[{0}, {1}]", from, to); }
    static FPRange fromFieldText(std::string_view text);
    QEL_FIELDS(from, to)
};

/// As `FPRange`, in radians.
struct RotationRange {
    Rotation from, to;

    constexpr RotationRange() = default;
    constexpr RotationRange(Rotation from, Rotation to) : from(from), to(to) {}
    constexpr explicit RotationRange(Rotation both) : from(both), to(both) {}

    constexpr FPRange radians() const { return {from.radians, to.radians}; }
    constexpr bool isZero() const { return radians().isZero(); }
    constexpr FP diff() const { return radians().diff(); }
    constexpr FP at(FP fraction) const { return radians().at(fraction); }
    constexpr bool contains(FP angle) const { return radians().contains(angle); }
    FP random(RNGSession& rng) const { return radians().random(rng); }

    bool operator==(const RotationRange&) const = default;
    static RotationRange fromFieldText(std::string_view text);
    QEL_FIELDS(from, to)
};

/// Both ends are included.
struct IntRange {
    std::int32_t from = 0, to = 0;

    constexpr IntRange() = default;
    constexpr IntRange(std::int32_t from, std::int32_t to) : from(from), to(to) {}
    constexpr explicit IntRange(std::int32_t both) : from(both), to(both) {}

    std::int32_t random(RNGSession& rng) const { return from == to ? from : rng.next(from, to + 1); }
    constexpr IntRange operator+(std::int32_t shift) const { return {from + shift, to + shift}; }

    bool operator==(const IntRange&) const = default;
    std::string ToString() const { return format("[{0} - {1}]", from, to); }
    static IntRange fromFieldText(std::string_view text);
    QEL_FIELDS(from, to)
};

/// Both ends are included.
struct UShortRange {
    std::uint16_t from = 0, to = 0;

    std::uint16_t random(RNGSession& rng) const { return static_cast<std::uint16_t>(IntRange(from, to).random(rng)); }

    bool operator==(const UShortRange&) const = default;
    std::string ToString() const { return IntRange(from, to).ToString(); }
    static UShortRange fromFieldText(std::string_view text);
    QEL_FIELDS(from, to)
};

struct DurationRange {
    Duration from, to;

    constexpr DurationRange() = default;
    constexpr DurationRange(Duration from, Duration to) : from(from), to(to) {}
    constexpr DurationRange(std::int32_t fromFrames, std::int32_t toFrames) : from(fromFrames), to(toFrames) {}
    constexpr explicit DurationRange(Duration both) : from(both), to(both) {}

    /// Unlike `IntRange`, never the larger end.
    Duration random(RNGSession& rng) const {
        return from.frames == to.frames ? from : Duration(rng.next(from.frames, to.frames));
    }
    /// With `at` clamped to 0..1, rounded down.
    constexpr Duration evaluate(Percentage at) const {
        return Duration(FPMath::lerp(from.frames, to.frames, at).asInt());
    }

    bool operator==(const DurationRange& other) const { return from == other.from && to == other.to; }
    std::string ToString() const { return format("{0} - {1}", from, to); }
    static DurationRange fromFieldText(std::string_view text);
    QEL_FIELDS(from, to)
};

} // namespace detrix
