#pragma once

#include "platform/lockstep/math/fp.h"

namespace lockstep {

/// A random sequence whose whole state is `seed`, so that it lives in a frame and is rolled back with it.
/// Every seed is a good one, zero included. Each `next` advances the state exactly once, even for an empty range.
struct RNGSession {
    int32_t seed = 0;

    constexpr RNGSession() = default;
    constexpr explicit RNGSession(int32_t seed) : seed(seed) {}

    /// In [0, 1).
    FP next();
    /// From the smaller bound up to, but without, the larger one; the bound itself where both are equal.
    int32_t next(int32_t from, int32_t to);
    FP next(FP from, FP to);

    bool operator==(const RNGSession&) const = default;
    std::string ToString() const;
    constexpr int32_t GetHashCode() const { return seed; }

private:
    uint32_t nextBits();
};

} // namespace lockstep
