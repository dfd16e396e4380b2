#pragma once

#include <algorithm>
#include <string>

#include "platform/lockstep/physics/scene.h"
#include "sim/state/fwd.h"

namespace detrix {

/// The filter that lets every hit through.
struct AnyHit {
    constexpr bool operator()(const DynamicHit&) const { return true; }
};

/// Null unless the collider links an asset of that class.
template <class Asset>
const Asset* colliderAsset(const StaticColliderData& collider) {
    return assetCast<Asset>(collider.asset.instance());
}

namespace DynamicHitExts {

struct ShapeData {
    FP rotation;
    FPVector2 position;
    DynamicShape shape;
};

/// The centre of the entity or map collider that was hit.
FPVector2 objectPosition(const DynamicHit& hit, const Frame& f);
ShapeData shapeData(const DynamicHit& hit, const Frame& f);
std::string debugStr(const DynamicHit& hit);

} // namespace DynamicHitExts

namespace DynamicHitsExts {

bool contains(const DynamicHits& hits, auto&& predicate) { return std::any_of(hits.begin(), hits.end(), predicate); }
bool forAll(const DynamicHits& hits, auto&& predicate) { return std::all_of(hits.begin(), hits.end(), predicate); }
bool hasNonTriggerHits(const DynamicHits& hits);
bool hasCharacter(const DynamicHits& hits);

/// The accepted hit whose point is nearest to `position`; of equally near ones, the first.
template <class Predicate = AnyHit>
Option<DynamicHit> closestHit(const DynamicHits& hits, FPVector2 position, bool useTriggers = false,
                              Predicate&& predicate = {}) {
    const DynamicHit* closest = nullptr;
    FP closestSqrDistance = FP::maxValue;
    for (const DynamicHit& hit : hits) {
        if ((hit.isTrigger() && !useTriggers) || !predicate(hit)) continue;
        const FP sqrDistance = distanceSquared(hit.point, position);
        if (sqrDistance >= closestSqrDistance) continue;
        closest = &hit;
        closestSqrDistance = sqrDistance;
    }
    return closest ? some(*closest) : None;
}

} // namespace DynamicHitsExts

namespace DynamicSceneExts {

/// Green for a cast that hit, red for one that missed.
void drawCast(FPVector2 from, FPVector2 end, bool hit);

/// The first accepted hit on the way, map triggers aside.
template <class Predicate = AnyHit>
Option<DynamicHit> linecast(const DynamicScene& scene, LayerMask layerMask, FPVector2 from, FPVector2 end,
                            bool drawDebugArrow = false, Predicate&& predicate = {}) {
    const Option<DynamicHit> hit =
        DynamicHitsExts::closestHit(scene.linecast(from, end, layerMask), from, false, predicate);
    if (drawDebugArrow) drawCast(from, end, hit.isSome());
    return hit;
}

/// The length of `direction` is the length of the ray.
template <class Predicate = AnyHit>
Option<DynamicHit> raycast(const DynamicScene& scene, LayerMask layerMask, FPVector2 from, FPVector2 direction,
                           bool drawDebugArrow = false, Predicate&& predicate = {}) {
    return linecast(scene, layerMask, from, from + direction, drawDebugArrow, predicate);
}

} // namespace DynamicSceneExts

} // namespace detrix
