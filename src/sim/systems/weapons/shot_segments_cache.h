#pragma once

#include <vector>

#include "platform/lockstep/math/fp_vector.h"
#include "sim/state/fwd.h"
#include "sim/state/records/shooter_ref.h"
#include "sim/values/layers.h"

namespace detrix {

/// One straight leg of a ray.
struct ShotSegment {
    FPVector2 start;
    FPVector2 end;
    Layer layer;
};

/// The legs of the rays that are being calculated, kept until the client is told of them.
class ShotSegmentsCache {
public:
    /// Lasts while one ray is calculated. A chained ray adds to the legs of the ray around it, if there is one;
    /// any other has legs of its own.
    class Scope {
    public:
        Scope(ShotSegmentsCache& cache, bool isChained);
        ~Scope();
        Scope(const Scope&) = delete;
        Scope& operator=(const Scope&) = delete;

    private:
        ShotSegmentsCache& cache_;
        Option<size_t> outerFirst_;
        bool ownsLegs_;
    };

    ShotSegmentsCache();

    void add(const InstantRayAttackData& ray, const ShotSegment& segment) { legs_.push_back({&ray, segment}); }

    /// Raises an event for each leg of the innermost shot, one kind of ray after the other.
    void dispatchShotSegmentsCache(Frame& f, const ShooterRef& shooter, Option<FP> hitRadius) const;

private:
    struct Leg {
        const InstantRayAttackData* ray;
        ShotSegment segment;
    };

    std::vector<Leg> legs_;
    /// Where the legs of the innermost shot begin; none outside any scope.
    Option<size_t> first_;
};

} // namespace detrix
