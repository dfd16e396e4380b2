/*
 * Decides for a touching pair of entity and one-way platform whether the collision is ignored, and
 * remembers the answer from step to step. PrePhysics loads the last step's pairs from the frame,
 * collision callbacks and direct calls confirm pairs into the current list, and EndOfFrame writes
 * that list back. A pair that nothing confirms during a step is thereby forgotten. Anchorable
 * bodies and moving platforms that meet static colliders bypass the pairs and follow the
 * platform's own data.
 */
#include "sim/systems/movement/one_way_platforms_system.h"

#include "platform/lockstep/session/log.h"
#include "sim/data/assets/game_config.h"
#include "sim/data/assets/mob_data.h"
#include "sim/data/map/collider_data.h"
#include "sim/state/frame_exts.h"
#include "sim/systems/damage/contact_tests.h"
#include "sim/systems/flow/checksum_systems.h"
#include "sim/systems/physics_queries.h"
#include "sim/values/fp_exts.h"

namespace detrix {
namespace {

using Contacts = std::vector<OneWayPlatformContactState>;

/// More than the frame can keep, so that even a step with too many does not allocate.
constexpr size_t reservedContacts = 256;

OneWayPlatformContactState* findContact(Contacts& contacts, EntityRef entity, const OneWayPlatformIds& id) {
    for (OneWayPlatformContactState& contact : contacts) {
        if (contact.ent == entity && contact.oneWayId == id) return &contact;
    }
    return nullptr;
}

void onEnvironmentCollision(Frame& f, const StaticCollisionInfo& info, ChecksumStep step) {
    if (!Layers::isLayerOneWayPlatform(info.StaticData->layer)) return;
    // Without a data asset the ignore flag isn't touched, yet the checksum below is still
    // recorded.
    if (const auto* data = colliderAsset<OneWayPlatformData>(*info.StaticData))
        info.setIgnoreCollision(!data->existsForEnvironment);
    ChecksumSystemExts::recordChecksum(f, step, ChecksumType::PhysicsCallback);
}

} // namespace

Option<OneWayPlatformIds> OneWayPlatforms::allowJumpingDown(const DynamicHit& hit) {
    if (const Entity* entity = hit.entityAs<Entity>()) {
        if (!Layers::isLayerOneWayPlatform(GetDynamicBody(entity)->layer)) return None;
        return some(OneWayPlatformIds::dynamicEntity(entity->entityRef()));
    }
    if (!Layers::isLayerOneWayPlatform(hit.staticData->layer)) return None;
    const auto* data = colliderAsset<OneWayPlatformData>(*hit.staticData);
    // A static platform without data allows the drop; only data that forbids it refuses. Entity
    // platforms above are judged by their layer alone.
    if (data && !data->allowsJumpingDown) return None;
    return some(OneWayPlatformIds::staticCollider(hit.colliderId()));
}

OneWayPlatformsSystem::OneWayPlatformsSystem() {
    previousFrameContacts_.reserve(reservedContacts);
    currentFrameContacts_.reserve(reservedContacts);
}

// Finds or creates this step's entry for the pair: an entry already confirmed wins, then the state
// from the previous step, then the fallback. For a pair that was PassFromBottom in the last step,
// a fallback of Blocked therefore has no effect. The returned reference points into
// currentFrameContacts_, so use it before another pair is confirmed, as push_back may move the
// elements.
OneWayContactType& OneWayPlatformsSystem::confirm(EntityRef entity, const OneWayPlatformIds& id,
                                                  OneWayContactType fallback) {
    if (auto* current = findContact(currentFrameContacts_, entity, id)) return current->goingThrough;
    const auto* previous = findContact(previousFrameContacts_, entity, id);
    currentFrameContacts_.push_back({entity, id, previous ? previous->goingThrough : fallback});
    return currentFrameContacts_.back().goingThrough;
}

void OneWayPlatformsSystem::contactSetState(EntityRef entity, const OneWayPlatformIds& id, OneWayContactType state) {
    // Confirming first makes sure that the entry exists. Its fallback doesn't matter, since the
    // state is overwritten at once.
    confirm(entity, id, state) = state;
}

void OneWayPlatformsSystem::contactUpdateFromTop(EntityRef entity, const OneWayPlatformIds& id) {
    OneWayContactType& state = confirm(entity, id, OneWayContactType::Blocked);
    // Only PassFromBottom is reset; a different state is kept although the entity is above.
    if (state == OneWayContactType::PassFromBottom) state = OneWayContactType::Blocked;
}

OneWayContactType OneWayPlatformsSystem::contactUpdate(EntityRef entity, const OneWayPlatformIds& id,
                                                       OneWayContactType fallback) {
    return confirm(entity, id, fallback);
}

void OneWayPlatformsSystem::PrePhysics(Frame& f) {
    // The last step may have been of another frame, and may have failed before its end.
    previousFrameContacts_.clear();
    currentFrameContacts_.clear();
    const Globals& globals = f.Global();
    // Copies only the slots in use. Those past the count may hold old pairs, since EndOfFrame
    // doesn't clear them.
    for (int32_t slot = 0; slot < globals.oneWayContactsCount; ++slot)
        previousFrameContacts_.push_back(globals.oneWayContacts[slot]);
}

void OneWayPlatformsSystem::EndOfFrame(Frame& f) {
    Globals& globals = f.Global();
    const auto count = static_cast<int32_t>(currentFrameContacts_.size());
    // If the frame had room for 64 and 70 pairs were confirmed, the first 64 would be kept in
    // order of arrival and the last 6 would start afresh at their next contact.
    globals.oneWayContactsCount = std::min(count, globals.oneWayContacts.size());
    std::copy_n(currentFrameContacts_.begin(), globals.oneWayContactsCount, globals.oneWayContacts.begin());
    if (count > globals.oneWayContactsCount) gameLog().error("Too many one way contacts");
}

bool OneWayPlatformsSystem::handleOneWayPlatforms(const Frame& f, const Entity& entity, FPVector2 platformPosition,
                                                  FP platformRotation, const OneWayPlatformIds& id) {
    const FPVector2 up = FPExts::normal(platformRotation);
    const FPVector2 position = GetTransform2D(&entity)->position;
    const bool onTop = Functions::isOnTop(f.DeltaTime(), up, platformPosition, position, FPVector2::zero,
                                          GetDynamicBody(&entity)->velocity);
    // This matters only for a pair without a state. A character that jumps up from below starts
    // with PassFromBottom and keeps it while contact lasts, even once isOnTop turns true, so the
    // platform doesn't stop it halfway.
    const OneWayContactType fallback = onTop ? OneWayContactType::Blocked : OneWayContactType::PassFromBottom;
    const bool ignore = contactUpdate(entity.entityRef(), id, fallback) != OneWayContactType::Blocked;

    const DebuggingSettings::OneWayPlatform& debug = f.gameConfig().debugDraw.oneWayPlatform;
    debug.normal.arrow(platformPosition, up);
    if (ignore) debug.ignoreCollision.line(position, platformPosition);
    return ignore;
}

void OneWayPlatformsSystem::onCollision(Frame& f, const StaticCollisionInfo& info, bool forceIgnoreCollision) {
    if (!Layers::isLayerOneWayPlatform(info.StaticData->layer)) return;
    const int32_t colliderId = info.StaticData->colliderId;
    const MapStaticCollider& collider = f.map().staticCollider(colliderId);
    if (collider.shape.type == DynamicShapeType::Box) {
        // The forced case short-circuits, so the pair isn't confirmed here and its earlier state
        // can lapse.
        info.setIgnoreCollision(forceIgnoreCollision ||
                                handleOneWayPlatforms(f, *info.entity, collider.position, collider.rotation,
                                                      OneWayPlatformIds::staticCollider(colliderId)));
    }
    ChecksumSystemExts::recordChecksum(f, ChecksumStep::OneWayPlatformsSystemCollisionCharacter,
                                       ChecksumType::PhysicsCallback);
}

void OneWayPlatformsSystem::onBodyCollision(const Frame& f, const Entity& platform, const Entity& toucher,
                                            const CollisionInfo& info) {
    const DynamicBody& body = *GetDynamicBody(&platform);
    if (!Layers::isLayerOneWayPlatform(body.layer)) return;

    const AnchorableBody* anchorable = CastToAnchorableBody(&platform);
    // A body that can't collide as a platform is passed by whoever touches it, and no pair is
    // recorded for it.
    if (anchorable && !Functions::canCollideOWP(f, *anchorable)) {
        info.setIgnoreCollision(true);
    } else if (body.shape.type == DynamicShapeType::Box) {
        const Transform2D& pose = *GetTransform2D(&platform);
        info.setIgnoreCollision(handleOneWayPlatforms(f, toucher, pose.position, pose.rotation,
                                                      OneWayPlatformIds::dynamicEntity(platform.entityRef())));
    }
}

void OneWayPlatformsSystem::OnCollisionStaticCharacter(Frame& f, Character&, StaticCollisionInfo info) {
    onCollision(f, info, false);
}

void OneWayPlatformsSystem::OnCollisionStaticMob(Frame& f, Mob& mob, StaticCollisionInfo info) {
    // A flyer that can move passes through static one-way boxes. Once it can't move, it is handled
    // like a character.
    onCollision(f, info, assetCast<MobDataFlyer>(mob.data.asset()) && mob.canMove(f));
}

void OneWayPlatformsSystem::OnCollisionStaticAnchorableBody(Frame& f, AnchorableBody&, StaticCollisionInfo info) {
    onEnvironmentCollision(f, info, ChecksumStep::OneWayPlatformsSystemCollisionAnchorableBody);
}

void OneWayPlatformsSystem::OnCollisionStaticMovingPlatform(Frame& f, MovingPlatform&, StaticCollisionInfo info) {
    onEnvironmentCollision(f, info, ChecksumStep::OneWayPlatformsSystemCollisionMovingPlatform);
}

void OneWayPlatformsSystem::OnCollisionDynamic(Frame& f, DynamicCollisionInfo info) {
    // Either entity may be the platform, so both roles are tried. A call whose first entity isn't
    // on a one-way layer returns at once.
    onBodyCollision(f, *info.EntityA, *info.EntityB, info);
    onBodyCollision(f, *info.EntityB, *info.EntityA, info);
}

} // namespace detrix
