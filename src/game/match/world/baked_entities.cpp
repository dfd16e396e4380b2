/*
 * Ties map objects in the scene to the simulated entities they show, and plays effects as
 * simulated state changes. Enabled scene objects register in a static map by kind and index;
 * `initMap` looks them up there, binds them and unbinds the leftovers. After that, `updateAll`
 * moves the bound views and creates views for bodies added during the match, while the destroy
 * handlers drop a view from the controller's list before unbinding it. Platform effects, triggers
 * and collider effects each remember the last state seen and play on a change. `Rope` stands apart
 * and only stretches a node between two points.
 */
#include "game/match/world/baked_entities.h"

#include <cmath>

#include "game/binding/detrix_bind.h"
#include "game/match/session/detrix_runner.h"
#include "game/match/world/mode_objects.h"
#include "game/sounds/sound_system.h"
#include "progression/data/assets/world_assets.h"
#include "reactive/log/log.h"
#include "sim/data/map/body_data.h"
#include "sim/state/events/event_types.h"
#include "sim/state/frame.h"
#include "sim/systems/detrix_game.h"

namespace game {
namespace {

Vector2 position2D(const Transform& transform) { return transform.position().xy(); }

} // namespace

std::map<BakedDetrixEntity::Key, Handle<BakedDetrixEntity>>& BakedDetrixEntity::activeEntities() {
    // Allocated once and never freed, so objects disabled during program shutdown still find the
    // map alive.
    static auto* entities = new std::map<Key, Handle<BakedDetrixEntity>>;
    return *entities;
}

void BakedDetrixEntity::onEnable() {
    if (!isBakedEntity) return;
    // If two objects share a kind and index, the one enabled last takes the entry.
    activeEntities()[dictKey()] = this;
    // The payload's cart keeps its place under the track; everything else moves in world space.
    if (!getComponent<Payload>()) transform().setParent(nullptr);
}

void BakedDetrixEntity::onDisable() {
    if (!isBakedEntity) return;
    const auto found = activeEntities().find(dictKey());
    // The entry may belong to another object enabled later under the same key; comparing handles
    // keeps that one registered.
    if (found != activeEntities().end() && found->second == Handle<BakedDetrixEntity>(this))
        activeEntities().erase(found);
}

void BakedDetrixEntity::update(const DetrixGame& game) {
    const Frame* current = game.Frames().Current;
    if (!current) return;
    const auto* entity = current->GetEntity(entityRef_);
    if (!entity) return;
    const Transform2D* entityTransform = nullptr;
    // Stays empty for platforms, which therefore never take the jump below and always move with
    // interpolation.
    Option<std::uint16_t> incarnation;
    if (entityRef_.type == EntityTypes::AnchorableBody) {
        const auto* body = current->GetAnchorableBody(EntityRefAnchorableBody(entityRef_));
        entityTransform = &body->transform2D;
        incarnation = some(body->incarnationNumber.number);
    } else if (entityRef_.type == EntityTypes::MovingPlatform) {
        entityTransform = &current->GetMovingPlatform(EntityRefMovingPlatform(entityRef_))->transform2D;
    }
    if (!entityTransform) return;
    // The flag makes the first sighting count as new even when its number is 0, the field's
    // initial value. With 3 remembered and 4 in the frame, the view jumps; on the next update 4
    // equals 4 and it interpolates again.
    if (incarnation.isSome() && (!hasIncarnation_ || incarnation.unsafeGet() != incarnationNumber_)) {
        // Made again in the same slot: it jumps there.
        incarnationNumber_ = incarnation.unsafeGet();
        hasIncarnation_ = true;
        DetrixBind::applyTransform2D(*entityTransform, transform(), true);
        return;
    }
    DetrixBind::applyTransform2DInterpolatedWithLerp(game, entityRef_, transform(), true);
}

void BakedDetrixEntity::onDestroy() {
    // Virtual: the base version destroys the node, while `AnchorableBody` overrides it to do
    // nothing and only loses its reference.
    destroyed();
    entityRef_ = EntityRef::None;
}

void BakedDetrixEntity::destroyed() { destroy(&node()); }

namespace components {

// The first entry at or above the current health decides, and it plays only if the health was
// above it before, so one call plays at most one entry. Entries must therefore run from low to
// high `atHp`. With 0.25 and 0.5, a drop from 0.6 to 0.4 skips the first and plays the second; a
// drop from 0.6 to 0.2 plays only the first. In the reverse order, 0.5 would hide 0.25.
void AnchorableBody::Damageable::playConditionChanged(const Transform& transform, float hpNow, float hpBefore,
                                                      FP angle) const {
    for (const auto& entry : conditionChanged) {
        if (hpNow > entry.atHp) continue;
        if (hpBefore > entry.atHp) entry.effects.play(angle, position2D(transform));
        return;
    }
}

void AnchorableBody::Damageable::onDestroy(const AnchorableBody& body, const EventDestroyAnchorableBody& event,
                                           const AreaEffectHook& areaEffect) const {
    const Vector2 at = position2D(body.transform());
    destroyed.play(event.lastImpactAngle, at);
    // The explosion's data comes from the body's settings but its radius from the event. An empty
    // hook, the controller's default, means no explosion.
    if (aoeOnDestroy.isSome() && areaEffect)
        areaEffect(aoeOnDestroy.unsafeGet(), at, body.node().layer(), event.aoeRadius);
}

// Unset particle handles count as finished, so a body without particles doesn't hold up its
// removal.
bool AnchorableBody::Damageable::anyParticlesAlive() const {
    for (const auto& entry : conditionChanged)
        if (entry.effects.particles && entry.effects.particles->isAlive(true)) return true;
    return (destroyed.particles && destroyed.particles->isAlive(true)) ||
           (destroyed.particlesWORotation && destroyed.particlesWORotation->isAlive(true));
}

void AnchorableBody::start() {
    // Puts the nodes in the closed layout that `doorOpen_` starts with, because `update` touches
    // them only when the state changes.
    if (door.isSome()) setDoorState(false, door.unsafeGet());
}

void AnchorableBody::update(const DetrixGame& game) {
    // Moves the body first, so the effects below play at its new position.
    BakedDetrixEntity::update(game);
    const Frame* current = game.Frames().Current;
    if (!current) return;
    const auto* body = current->GetAnchorableBody(EntityRefAnchorableBody(entityRef()));
    if (damageable.isSome() && body) {
        const auto& damage = damageable.unsafeGet();
        // Health as a share of the simulation's own maximum, not of `damageable.maxHP`: 125 of 500
        // gives 0.25. A maximum of zero gives 0 instead of a division by zero.
        const auto hpShare = [current](const detrix::AnchorableBody& b) {
            const std::int32_t maxHP = b.staticData(*current).maxHP;
            return maxHP > 0 ? static_cast<float>(b.health.hp) / static_cast<float>(maxHP) : 0.f;
        };
        const Frame* previous = game.Frames().PredictedPrevious;
        const auto* before = previous ? previous->GetAnchorableBody(EntityRefAnchorableBody(entityRef())) : nullptr;
        const float hpNow = hpShare(*body);
        // Without an earlier state the share is 0, which lies above no threshold from 0 to 1, so a
        // body first seen already damaged plays nothing.
        const float hpBefore = before ? hpShare(*before) : 0.f;
        damage.playConditionChanged(transform(), hpNow, hpBefore, body->health.lastImpactAngle);
        // Needs no threshold to be crossed: a loss of 1 point is enough, while healing gives a
        // negative difference and doesn't shake.
        if (damage.shakeOnDamage && before && before->health.hp - body->health.hp >= 1) damage.shakeOnDamage->shake();
    }
    if (door.isSome() && body) {
        const bool opened = body->doorState.type == DoorStateType::Opened;
        if (opened != doorOpen_) {
            doorOpen_ = opened;
            setDoorState(opened, door.unsafeGet());
        }
    }
}

void AnchorableBody::setDoorState(bool opened, const Door& which) const {
    for (const auto& node : which.onOpenDisable)
        if (node) node->setActive(!opened);
    for (const auto& node : which.onOpenEnable)
        if (node) node->setActive(opened);
    // Closing is silent, which also keeps the call from `start` silent.
    if (opened) SoundSystem::instance().play(which.openSound, position2D(transform()));
}

void AnchorableBody::onDestroyAnchorableBody(const EventDestroyAnchorableBody& event,
                                             const AreaEffectHook& areaEffect) {
    // Clears the reference but leaves the node in place, so its position and layer can still be
    // read for the effects below.
    BakedDetrixEntity::onDestroy();
    if (damageable.isSome())
        damageable.unsafeGet().onDestroy(*this, event, areaEffect);
    else
        vrk::Log::d().error("Not damageable anchorable body was destroyed!");
    wasDestroyed_ = true;
}

// Separate from the overload that takes the game: this one needs no entity, so it can still finish
// the removal after the body was unbound. A destroyed body that isn't damageable goes on the next
// call.
void AnchorableBody::update() {
    if (!wasDestroyed_) return;
    if (damageable.isSome() && damageable.unsafeGet().anyParticlesAlive()) return;
    destroy(&node());
}

} // namespace components

BakedDetrixEntityController::BakedDetrixEntityController(AreaEffectHook areaEffect)
    : areaEffect_(std::move(areaEffect)) {}

void BakedDetrixEntityController::initMap(const Frame& verifiedFrame) {
    // Bodies and platforms must both be bound before the sweep below, which takes any view still
    // without a reference as a leftover.
    for (const auto& body : verifiedFrame.GetAllAnchorableBodies()) spawnBakedEntity(body.idx, body.entityRef());
    for (const auto& platform : verifiedFrame.GetAllMovingPlatforms())
        spawnBakedEntity(platform.idx, platform.entityRef());
    // A copy: destroying a platform's node takes it out of the set.
    std::vector<Handle<BakedDetrixEntity>> unbound;
    for (const auto& [key, view] : BakedDetrixEntity::activeEntities())
        if (view && view->entityRef() == EntityRef::None) unbound.push_back(view);
    for (const auto& view : unbound) view->onDestroy();
}

void BakedDetrixEntityController::spawnBakedEntity(std::int32_t idx, EntityRef entityRef) {
    const auto& active = BakedDetrixEntity::activeEntities();
    const auto found = active.find({entityRef.type, idx});
    // An entity with no enabled scene object is passed over here; dynamically initialized bodies
    // get their view in `updateAll`.
    if (found == active.end() || !found->second) return;
    found->second->onSpawn(entityRef);
    add(entityRef, found->second);
}

void BakedDetrixEntityController::updateAll(const DetrixGame& game) {
    // A copy, since an update may destroy a view.
    const Spawned views = spawned_;
    for (const auto& [ref, view] : views)
        if (view && view->isBakedEntity && view->entityRef() != EntityRef::None) view->update(game);
    const Frame* current = game.Frames().Current;
    if (!current) return;
    for (const auto& body : current->GetAllAnchorableBodies()) {
        if (!body.isDynamicallyInitialized()) continue;
        const EntityRef ref = body.entityRef();
        auto view = viewOf(ref);
        if (!view) {
            const auto* gameBody = body.gameBodyOut();
            // The body stays without a view, so the lookup and this message repeat on each update
            // while that lasts.
            if (!gameBody) {
                vrk::Log::d().error(format("anchorable body is dynamically initialized, but game body is null on {0}!",
                                           ref.ToString()));
                continue;
            }
            const auto asset = KestrumDB2::FindAssetOrThrow<GameBodyReferenceAsset>(gameBody->guid);
            const Handle<components::AnchorableBody> prototype = asset->anchorableBody.get();
            if (!prototype) continue;
            // Made inactive so that the copy is bound before it wakes.
            auto& prototypeNode = prototype->node();
            const bool wasActive = prototypeNode.activeSelf();
            prototypeNode.setActive(false);
            const auto copy = instantiate(prototype);
            // The prototype is shared by later copies, so its own active flag is put back.
            prototypeNode.setActive(wasActive);
            // Must be cleared while the copy is inactive, since `onEnable` reads it. Otherwise the
            // copy would register under the prototype's index and could replace a scene object's
            // entry.
            copy->isBakedEntity = false;
            copy->node().setActive(true);
            copy->onSpawn(ref);
            add(ref, copy);
            view = copy;
        }
        // A new copy has no incarnation yet, so its first update puts it straight at the entity's
        // place.
        view->update(game);
    }
}

void BakedDetrixEntityController::onDestroyBakedEntity(const EventDestroyBakedEntity& event) {
    destroyEntity(event.destroyedEntity);
}

// A reference without a view is ignored, so a repeated event does nothing. An `AnchorableBody` is
// only unbound this way; its destruction effects and removal go through `onDestroyAnchorableBody`.
void BakedDetrixEntityController::destroyEntity(EntityRef entityRef) {
    const auto view = viewOf(entityRef);
    if (!view) return;
    remove(entityRef);
    view->onDestroy();
}

void BakedDetrixEntityController::onDestroyAnchorableBody(const EventDestroyAnchorableBody& event) {
    const EntityRef ref = event.destroyedEntity;
    // This conversion checks nothing, so the type test on the next line has to pass before `body`
    // is used.
    const Handle<components::AnchorableBody> body = Handle<components::AnchorableBody>::unchecked(viewOf(ref));
    if (!body || !isInstance<components::AnchorableBody>(*viewOf(ref))) return;
    remove(ref);
    body->onDestroyAnchorableBody(event, areaEffect_);
}

Handle<BakedDetrixEntity> BakedDetrixEntityController::viewOf(EntityRef entityRef) const {
    for (const auto& [ref, view] : spawned_)
        if (ref == entityRef) return view;
    return nullptr;
}

void BakedDetrixEntityController::add(EntityRef entityRef, Handle<BakedDetrixEntity> view) {
    // `viewOf` returns null both for a missing entry and for one whose handle is null, so the keys
    // are searched as well.
    if (viewOf(entityRef) || std::ranges::any_of(spawned_, [&](const auto& entry) { return entry.first == entityRef; }))
        fail<ArgumentException>("An item with the same key has already been added. Key: {0}", entityRef.ToString());
    spawned_.emplace_back(entityRef, view);
}

void BakedDetrixEntityController::remove(EntityRef entityRef) {
    std::erase_if(spawned_, [&](const auto& entry) { return entry.first == entityRef; });
}

// Plays the effect even if the state is unchanged; `follow` filters repeats. An unknown value
// throws before `currentState_` is written.
void MovingPlatformEffects::setState(MovingPlatformState state) {
    if (!tr_) tr_ = &targetPlatform->transform();
    const Vector2 at = position2D(*tr_);
    switch (state) {
        case MovingPlatformState::Waiting: startedWaiting.play(0, at); break;
        case MovingPlatformState::MovingForwards: startedMovingForwards.play(0, at); break;
        case MovingPlatformState::MovingBackwards: startedMovingBackwards.play(0, at); break;
        default: failUnknownValue("state", state);
    }
    currentState_ = state;
}

void MovingPlatformEffects::start() { tr_ = &targetPlatform->transform(); }

void MovingPlatformEffects::step(const Frame& current) {
    const auto* platform = current.GetMovingPlatform(EntityRefMovingPlatform(targetPlatform->entityRef()));
    follow(platform ? some(platform->state) : None);
}

void MovingPlatformEffects::follow(Option<MovingPlatformState> platformState) {
    if (!tr_) tr_ = &targetPlatform->transform();
    if (!inited_) {
        inited_ = true;
        // `currentState_` already is Waiting, so the comparison below would never play this first
        // effect. A platform already moving then plays its moving effect in the same call.
        setState(MovingPlatformState::Waiting);
    }
    if (platformState) {
        const MovingPlatformState state = platformState.get();
        // Tested before `setState` overwrites the old state. Arriving after a forward move plays
        // `onEnd` and then `startedWaiting`; returning from a backward move plays only the latter.
        if (currentState_ == MovingPlatformState::MovingForwards && state == MovingPlatformState::Waiting)
            onEnd.play(0, position2D(*tr_));
        if (state != currentState_) setState(state);
    }
    const Handle<GameplaySoundContinuous>* sound = nullptr;
    switch (currentState_) {
        case MovingPlatformState::Waiting: sound = &waitingSound; break;
        case MovingPlatformState::MovingForwards: sound = &movingForwardsSound; break;
        case MovingPlatformState::MovingBackwards: sound = &movingBackwardsSound; break;
    }
    // Requested on every call for the state held, and thus also while the platform is gone, when
    // the last state is kept.
    if (sound && *sound) SoundSystem::instance().play(*sound, *tr_);
}

void MovingPlatformEffects::update() {
    const auto runner = DetrixRunner::Default();
    if (!runner || !runner->hasSession()) return;
    if (const Frame* current = runner->Game().Frames().Current) step(*current);
}

EnabledSet<StaticTrigger>& StaticTrigger::active() {
    static auto* set = new EnabledSet<StaticTrigger>;
    return *set;
}

void StaticTrigger::updateAll(const Frame& frame) {
    for (const auto& trigger : active().snapshot()) trigger->update(frame);
}

void StaticTrigger::update(const Frame& frame) {
    const auto& states = frame.Global().staticTriggerState;
    if (bakedInstanceId < 0 || bakedInstanceId >= static_cast<std::int32_t>(states.size())) return;
    // Only crossings between 0 and 1 matter: going from 0 to 1 plays `onEnter`, from 1 to 2
    // nothing, and from 2 to 0 `onExit`.
    const bool triggered = states[bakedInstanceId] >= 1;
    if (triggered == triggeredState_) return;
    triggeredState_ = triggered;
    (triggered ? onEnter : onExit).play(0, position2D(transform()));
}

EnabledSet<StaticColliderEffects>& StaticColliderEffects::active() {
    static auto* set = new EnabledSet<StaticColliderEffects>;
    return *set;
}

void StaticColliderEffects::awake() {
    // Read once, so a later change of the component's id isn't picked up.
    if (const auto collider = getComponent<GameStaticBoxCollider2D>()) colliderId_ = collider->colliderId;
}

void StaticColliderEffects::updateAll(const Frame& frame) {
    for (const auto& effects : active().snapshot()) effects->update(frame);
}

void StaticColliderEffects::update(const Frame& frame) {
    const bool enabled = frame.Global().staticColliderEnabled.IsSet(colliderId_);
    // Only the state at each call counts: a collider switched off and on again between two calls
    // plays nothing.
    if (enabled == currentState_) return;
    currentState_ = enabled;
    (enabled ? whenEnabled : whenDisabled).play(0, position2D(transform()));
}

// Depth and the other two scales are kept. From (0, 0) to (0, 4), the middle is (0, 2) and the y
// scale 4; `d` is (0, -4), whose angle of -90 degrees plus 90 gives 0, an upright node.
void Rope::updateTransform(Transform& tr, Vector2 from, Vector2 to) {
    const Vector2 middle = (from + to) * 0.5f;
    tr.setPosition({middle.x, middle.y, tr.position().z});
    const Vector2 d = from - to;
    const Vector3 scale = tr.localScale();
    tr.setLocalScale({scale.x, d.magnitude(), scale.z});
    // `atan2` gives radians from the x axis; the factor turns them into degrees, and 90 is added
    // because the node's length runs along y.
    tr.setLocalEulerAngles({0, 0, std::atan2(d.y, d.x) * 57.29578f + 90});
}

void Rope::lateUpdate() { updateTransform(transform(), position2D(*start), position2D(*end)); }

} // namespace game
