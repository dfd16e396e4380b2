#pragma once

#include "platform/lockstep/math/rng_session.h"
#include "sim/base.h"

namespace detrix {

/// A fraction: 1 is 100 %. Not clamped.
struct Percentage {
    FP percentage;

    constexpr Percentage() = default;
    constexpr explicit Percentage(FP percentage) : percentage(percentage) {}
    constexpr operator FP() const { return percentage; }

    constexpr Percentage operator+(Percentage other) const { return Percentage(percentage + other.percentage); }
    constexpr Percentage operator-() const { return Percentage(-percentage); }

    /// True with this chance. Always draws once.
    bool test(RNGSession& rng) const { return rng.next() < percentage; }

    /// In files: `0.25` or `25%`.
    static Percentage fromFieldText(std::string_view text);

    bool operator==(const Percentage&) const = default;
    std::int32_t GetHashCode() const { return hashOf(percentage); }
    std::string ToString() const { return format("Percentage({0})", percentage); }
};

} // namespace detrix
