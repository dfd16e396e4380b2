/*
 * Three systems that act only when physics reports contact with a static collider; their own
 * updates are empty. The class of the asset on the collider decides which of them responds, and a
 * collider without a matching asset is passed over. Belts set a surface speed, areas add gravity
 * and drag, and fans push along the axis of their box.
 */
#include "sim/systems/world/force_zone_systems.h"

#include "platform/lockstep/session/log.h"
#include "sim/data/map/collider_data.h"
#include "sim/state/frame_exts.h"
#include "sim/state/helpers/body_exts.h"
#include "sim/systems/physics_queries.h"
#include "sim/values/fp_exts.h"

namespace detrix {

namespace {

// Out of line, so that a contact with another collider, as most are, costs the receiver only its test.
[[gnu::noinline]] void driveOnBelt(const StaticCollisionInfo& info, const ConveyorBeltData& belt) {
    DynamicBody& body = *GetDynamicBody(info.entity);
    const FPVector2 local = FPMath2::worldToLocalPos(*GetTransform2D(info.entity), info.ContactPoint);
    // Only the difference is added, so a body already at belt speed gets nothing. At belt speed 3,
    // a contact point moving at 1 gains 2; the vertical speed is not addressed.
    const FP missingSpeed = belt.speed - DynamicBodyExts::velocityAtPoint(body, local).x;
    DynamicBodyExts::addLinearImpulseIgnoreMass(body, {missingSpeed, 0}, local);
}

[[gnu::noinline]] void affectInArea(Frame& f, const StaticCollisionInfo& info, const AreaEffectorData& area) {
    if (!(CastToCharacter(info.entity) ? area.affectsCharacters : area.affectsBodies)) return;
    DynamicBody& body = *GetDynamicBody(info.entity);
    if (body.isKinematic()) return;

    // Dividing by the inverse mass multiplies by the mass, so bodies of every weight gain the same
    // acceleration. An addition of 0.5 adds half of the global gravity.
    body.addForce(area.gravityAddition / body.inverseMass * f.Global().physicsSettings.gravity);
    // A drag of 2 with a step of 0.02 keeps 96 percent of the speed. The product must stay below
    // 1, or the motion would turn round.
    body.velocity *= 1 - f.DeltaTime() * area.linearDrag;
    body.angularVelocity *= 1 - f.DeltaTime() * area.angularDrag;
}

[[gnu::noinline]] void pushInFanZone(Frame& f, const StaticCollisionInfo& info, const FanZoneData& fan) {
    DynamicBody& body = *GetDynamicBody(info.entity);
    if (body.isKinematic()) return;
    const MapStaticCollider& zone = f.map().staticCollider(info.StaticData->colliderId);
    // The height below is measured with the box's extents, which would not describe another shape.
    if (zone.shape.type != DynamicShapeType::Box) {
        gameLog().error("Fan Zone collider must be a box");
        return;
    }

    const FPVector2 up = FPExts::normal(zone.rotation);
    const FPVector2 bottom = zone.position - up * zone.shape.extents.y;
    // The share of the box's height at which the entity's position lies: 0 at the bottom, 1 at the
    // top. With a half height of 2, a position 1 above the bottom gives 0.25.
    const FP height = dot(up, GetTransform2D(info.entity)->position - bottom) / (2 * zone.shape.extents.y);
    const FP force = FPMath::lerp(fan.forceAtStart, fan.forceAtEnd, height);
    if (fan.ignoreMass) {
        // Here the force serves directly as an acceleration; in the other branch a heavier body
        // gains less speed.
        body.velocity += up * (force * f.DeltaTime());
    } else {
        body.addForce(up * force);
    }
}

} // namespace

void ConveyorBeltSystem::OnCollisionStatic(Frame&, StaticCollisionInfo info) {
    // The entity's kind first: it is cheaper to test than the collider's class, whose names a cast may compare.
    if (CastToCharacter(info.entity)) return;
    if (const auto* belt = colliderAsset<ConveyorBeltData>(*info.StaticData)) driveOnBelt(info, *belt);
}

void AreaEffectorSystem::OnTriggerStatic(Frame& f, StaticCollisionInfo info) {
    if (const auto* area = colliderAsset<AreaEffectorData>(*info.StaticData)) affectInArea(f, info, *area);
}

void FanZoneSystem::OnTriggerStatic(Frame& f, StaticCollisionInfo info) {
    if (const auto* fan = colliderAsset<FanZoneData>(*info.StaticData)) pushInFanZone(f, info, *fan);
}

} // namespace detrix
