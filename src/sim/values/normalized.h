#pragma once

#include "platform/lockstep/math/fp_vector.h"
#include "sim/base.h"

namespace detrix {

/// A vector whose maker guarantees that its length is 1, or 0.
template <class A>
struct Normalized {
    A a;

    bool operator==(const Normalized&) const = default;
    std::int32_t GetHashCode() const { return hashOf(a); }
    std::string ToString() const { return format("Normalized({0})", a); }
};

namespace NormalizedExts {
inline Normalized<FPVector2> normalizedSafe(FPVector2 v) { return {v.normalized()}; }
} // namespace NormalizedExts

} // namespace detrix
