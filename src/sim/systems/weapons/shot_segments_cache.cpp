/*
 * Collects the legs of rays while they are calculated and reports them as events, with nested
 * scopes sharing one vector as a stack. Scopes must end in the reverse order of their creation.
 */
#include "sim/systems/weapons/shot_segments_cache.h"

#include <algorithm>

#include "sim/data/assets/attack_data.h"
#include "sim/state/events/events.h"
#include "sim/state/frame.h"

namespace detrix {

ShotSegmentsCache::Scope::Scope(ShotSegmentsCache& cache, bool isChained)
    : cache_(cache), outerFirst_(cache.first_), ownsLegs_(!isChained || outerFirst_.isNone()) {
    if (ownsLegs_) cache_.first_ = some(cache_.legs_.size());
}

ShotSegmentsCache::Scope::~Scope() {
    // Drops only this scope's legs: if the outer ones fill 0 to 2 and this scope began at 3, three
    // remain. It must precede restoring first_.
    if (ownsLegs_) cache_.legs_.resize(cache_.first_.get());
    cache_.first_ = outerFirst_;
}

ShotSegmentsCache::ShotSegmentsCache() { legs_.reserve(128); }

// Needs an open scope, as first_ is read without a test.
void ShotSegmentsCache::dispatchShotSegmentsCache(Frame& f, const ShooterRef& shooter, Option<FP> hitRadius) const {
    const auto begin = legs_.begin() + static_cast<ptrdiff_t>(first_.get());
    for (auto first = begin; first != legs_.end(); ++first) {
        const auto isOfThisKind = [&](const Leg& leg) { return leg.ray == first->ray; };
        // This kind was already reported from its first leg. Legs of kinds A, B, A go out as A, A,
        // B, and the hit radius comes with the last leg of each kind.
        if (std::any_of(begin, first, isOfThisKind)) continue;

        for (auto leg = first; leg != legs_.end();) {
            const auto next = std::find_if(leg + 1, legs_.end(), isOfThisKind);
            const ShotSegment& segment = leg->segment;
            f.Events().InstantProjectileShot(shooter, segment.layer, segment.start, segment.end, leg->ray, leg == first,
                                             next == legs_.end() ? hitRadius : None);
            leg = next;
        }
    }
}

} // namespace detrix
