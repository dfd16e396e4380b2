#pragma once

#include <concepts>

#include "platform/lockstep/math/fp_vector.h"
#include "sim/base.h"

namespace detrix {

template <class A = void>
struct Closest;

/// The best candidate of a scan so far.
template <class A>
struct Closest {
    A a{};
    /// Or any other score where less is better.
    FP distanceSquared;
};

template <>
struct Closest<> {
    template <class A>
    static constexpr Option<Closest<A>> initial() {
        return None;
    }

    /// Takes the candidate when it is strictly closer and `accepts(distanceSquared)`, which is not asked otherwise.
    template <class A, std::predicate<FP> Predicate>
    static bool update(Option<Closest<A>>& best, const std::type_identity_t<A>& candidate, FP distanceSquared,
                       Predicate&& accepts) {
        if (best && distanceSquared >= best.get().distanceSquared) return false;
        if (!accepts(distanceSquared)) return false;
        best = some(Closest<A>{candidate, distanceSquared});
        return true;
    }

    template <class A>
    static bool update(Option<Closest<A>>& best, const std::type_identity_t<A>& candidate, FP distanceSquared) {
        return update(best, candidate, distanceSquared, [](FP) { return true; });
    }

    /// By the distance between two points, with or without a predicate.
    template <class A, std::predicate<FP>... Predicate>
    static bool update(Option<Closest<A>>& best, const std::type_identity_t<A>& candidate, FPVector2 pointA,
                       FPVector2 pointB, Predicate&&... accepts) {
        return update(best, candidate, distanceSquared(pointA, pointB), accepts...);
    }

    static bool update(Option<Closest<FPVector2>>& best, FPVector2 point, FPVector2 reference) {
        return update(best, point, reference, point);
    }
};

} // namespace detrix
