/*
 * Answers common questions about physics hits, which come either from a simulated entity or from a
 * map collider. The lookups try the entity first and, when there is none, use the hit's collider
 * id to find the static collider in the map.
 */
#include "sim/systems/physics_queries.h"

#include "sim/state/frame_exts.h"
#include "sim/values/draw2.h"

namespace detrix {

FPVector2 DynamicHitExts::objectPosition(const DynamicHit& hit, const Frame& f) {
    if (const Entity* entity = hit.entityAs<Entity>()) return GetTransform2D(entity)->position;
    return f.map().staticCollider(hit.colliderId()).position;
}

DynamicHitExts::ShapeData DynamicHitExts::shapeData(const DynamicHit& hit, const Frame& f) {
    if (const Entity* entity = hit.entityAs<Entity>()) {
        const Transform2D& transform = *GetTransform2D(entity);
        return {transform.rotation, transform.position, GetDynamicBody(entity)->shape};
    }
    const MapStaticCollider& collider = f.map().staticCollider(hit.colliderId());
    // A map collider stores its own kind of shape, so a `DynamicShape` is built from it for each
    // call.
    return {collider.rotation, collider.position, collider.shape.createShape()};
}

std::string DynamicHitExts::debugStr(const DynamicHit& hit) {
    if (const Entity* entity = hit.entityAs<Entity>()) return format("Hit[{0}]", entity->entityRef());
    return format("Hit[static: {0}]", hit.colliderId());
}

bool DynamicHitsExts::hasNonTriggerHits(const DynamicHits& hits) {
    return contains(hits, [](const DynamicHit& hit) { return !hit.isTrigger(); });
}

bool DynamicHitsExts::hasCharacter(const DynamicHits& hits) {
    // Map hits are not filtered out first, so the cast receives null for them.
    return contains(hits, [](const DynamicHit& hit) { return CastToCharacter(hit.entityAs<Entity>()) != nullptr; });
}

void DynamicSceneExts::drawCast(FPVector2 from, FPVector2 end, bool hit) {
    // The arrow takes an offset, not an end point: from (1, 1) to (4, 1) it gets (3, 0).
    Draw2::Arrow(from, end - from, hit ? Colors::green : Colors::red);
}

} // namespace detrix
