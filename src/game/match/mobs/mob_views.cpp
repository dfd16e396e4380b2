/*
 * Draws simulated mobs and turrets: place, facing, aim, health, status effects and the tint of
 * hits. A mob's view is told which mob to show by its caller, through `init` and then `update`,
 * while a turret's view looks up its own turret in the frame and is reached through the static set
 * of enabled views. In both, `update` writes health into `healthStatus_`, whose subscriber from
 * `awake` redraws the bar. Events arrive apart from the updates and start effects, sounds or
 * weapon actions.
 */
#include "game/match/mobs/mob_views.h"

#include <cmath>

#include "core/math/scalar.h"
#include "game/components/projectiles/projectiles_controller.h"
#include "platform/engine/loop/time.h"
#include "platform/engine/system/application.h"
#include "reactive/log/log.h"
#include "sim/data/assets.h"
#include "sim/data/map/body_data.h"
#include "sim/state/frame.h"
#include "sim/systems/physics_queries.h"
#include "sim/values/fp_exts.h"
#include "sim/values/layers.h"
#include "toolkit/components/dispose_tracker.h"

namespace game {
namespace {

void showHealth(Handle<Image> fill, BarGrades& grades, const HealthStatus& status) {
    // A view whose template has no health bar, such as a map's turret, shows none.
    if (grades.container) grades.update(status.hp, status.maxHp);
    if (fill) {
        // Dividing by the larger of the two keeps the fill at 1 or below: 120 of 100 gives 120 /
        // 120 = 1, and 30 of 100 gives 0.3. When both are 0 the bar is empty and nothing is
        // divided by zero.
        const int most = std::max(status.hp, status.maxHp);
        fill->setFillAmount(most > 0 ? static_cast<float>(status.hp) / static_cast<float>(most) : 0.f);
    }
}

/// Starts one that is wanted and not playing, and lets one that is no longer wanted stop emitting.
void keepPlaying(Handle<ParticleSystem> system, bool wanted) {
    // Called at every update, so `play` and `stop` are guarded by the current state. Stopping only
    // the emission lets the particles already in the air live out their time.
    if (!system) return;
    if (wanted && !system->isPlaying())
        system->play();
    else if (!wanted && system->isPlaying())
        system->stop(true, ParticleStopBehavior::StopEmitting);
}

// In radians, as passed to the weapon's action; 90 degrees gives about 1.571.
float zAngle(const Transform& transform) { return transform.eulerAngles().z * math::deg2Rad; }

} // namespace

namespace components {

void Mob::awake() {
    tr_ = &transform();
    // Subscribed without the first emit because `healthBarGrades` is not initialised until after
    // this call; the bar is first drawn when `update` sets a new status.
    healthStatus_.subscribeWithoutEmit(asDisposableTracker(&node()), [this](const HealthStatus& status) {
        showHealth(hpFill, healthBarGrades, status);
    });
    healthBarGrades.init();
    if (devText) {
        devText->node().setActive(Application::isEditor());
        devText->setText("");
    }
}

void Mob::init(const Frame& frame, const detrix::Mob& mob, const CharactersData& charactersData) {
    tr_ = &transform();
    // Must come before `update`, which starts the fire again if the new mob is already burning.
    // Clearing afterwards would wipe that out.
    clearFireParticles();
    setAssassinBeingTargetedIndicator(false);
    update(frame, mob, charactersData);
}

FP Mob::weaponRange(const RangedWeaponData& weapon) {
    const auto* attack = weapon.projectile_(ThreeAType::A);
    if (const auto* projectile = assetCast<ProjectileAttackData>(attack)) return projectile->range;
    if (const auto* ray = assetCast<InstantRayAttackData>(attack)) return ray->range;
    return 25;
}

float Mob::weaponAngle(FPVector2 barrel, FPVector2 end) {
    // The factor turns radians into degrees and flips the sign, so aiming up gives a negative
    // angle. From (0, 0), both (3, 3) and (-3, 3) give -45, because the absolute value drops the
    // side.
    const float dy = (end.y - barrel.y).asFloat();
    const float dx = std::abs((end.x - barrel.x).asFloat());
    return std::atan2(dy, dx) * -57.29578f;
}

void Mob::update(const Frame& frame, const detrix::Mob& mob, const CharactersData& charactersData) {
    healthStatus_.setValue({mob.health.hp, mob.maxHp().asInt()});
    const FPVector2 position = mob.transform2D.position;
    tr_->setPosition({position.x.asFloat(), position.y.asFloat(), 0});
    const Vector3 scale = visuals->localScale();
    // Takes the size without its sign and then sets the sign by facing, so repeated updates do not
    // flip it back and forth: -1.2 becomes 1.2 when facing right and stays -1.2 when facing left.
    visuals->setLocalScale({mob.isFacingRight ? std::abs(scale.x) : -std::abs(scale.x), scale.y, scale.z});

    const MobData& data = *mob.data.asset();
    // Both sides are needed: the template's weapon to turn and the mob data's weapon for barrel
    // and range.
    if (maybeWeapon.isSome() && data.weaponOption.isSome()) {
        const MobWeaponView& view = maybeWeapon.unsafeGet();
        const MobWeapon& weapon = data.weaponOption.unsafeGet();
        const FPVector2 barrel = mob.barrel(weapon);
        const FPVector2 direction = FPExts::rotationVector(mob.aim).a;
        // The furthest point the weapon reaches. The laser may be cut short of it below, but along
        // the same line, so the angle holds for both.
        FPVector2 end = barrel + direction * weaponRange(*weapon.weapon);
        view.weapon->transform().setLocalEulerAngles({0, 0, weaponAngle(barrel, end)});
        if (view.laserPointer) {
            const bool aiming = mob.isWaitingForShootingToStart();
            view.laserPointer->node().setActive(aiming);
            if (aiming) {
                // The two masks are joined with `&`, so a layer has to be in both of them to stop
                // the laser.
                constexpr auto obstacles =
                    detrix::Layers::MASK_NOT_PLAYER_AND_NOT_ONE_WAY_PLATFORM & detrix::Layers::MASK_NOT_ITEMS;
                // Ends the laser at the hit point; without a hit it keeps the full range.
                if (const auto hit = DynamicSceneExts::linecast(frame.Scene(), obstacles, barrel, end))
                    end = hit.get().point;
                ProjectilesController::positionLaser({barrel.x.asFloat(), barrel.y.asFloat(), 0},
                                                     {end.x.asFloat(), end.y.asFloat(), 0}, *view.laserPointer);
            }
        }
    }

    iceCube.apply(mob.isInIceCube(), Color::white);
    const auto& effects = data.effects();
    keepPlaying(particlesFireSmall, mob.fireEffectData.isOnFire);
    // Small fire follows the burning flag and big fire the meter, so the two can play together.
    keepPlaying(particlesFireBig, mob.fireEffectData.meter >= effects.fireData.bigFireThreshold);
    keepPlaying(speedBoostParticles, mob.speedMultiplier > 1);
    // Written anew at each update, so a tint ends by itself once its condition no longer holds.
    spriteRenderer->color = spriteColor(frame, mob, charactersData);
}

Color Mob::spriteColor(const Frame& frame, const detrix::Mob& mob, const CharactersData& charactersData) const {
    // The order of these returns is the priority: a hit hides the shock, and a shock hides the
    // cold.
    if (Time::time() < hitCooldown_) return charactersData.gettingHitData.color;
    const auto& shock = mob.shockEffectData;
    if (shock.longShock && frame.NumberGame() < shock.shockedUntilFrame) {
        // Counts 60 frames to a second. With a period of 0.2, a frame 6 after the last hit is 0.1
        // seconds, half a cycle, and the eased value is 0.5. Each cycle runs smoothly from the
        // start colour to the end colour and then jumps back to the start.
        const float seconds = static_cast<float>(frame.NumberGame() - shock.lastHitFrame) / 60.f;
        // A period of 0 or less holds the start colour instead of dividing by it.
        const float cycles = shockColorPeriod > 0 ? seconds / shockColorPeriod : 0.f;
        const float phase = cycles - std::floor(cycles);
        const float eased = (1 - std::cos(math::pi * phase)) / 2;
        return Color::lerp(shockColorStart, shockColorEnd, eased);
    }
    if (const auto cold = charactersData.coldTintColors.calculateColor(mob.coldEffectData.meter,
                                                                       mob.data.asset()->effects().coldData))
        return cold.get();
    return Color::white;
}

void Mob::effect(const EventMobEffect& event, const CharactersData&) {
    const Vector2 at = tr_->position().xy();
    const Effects* bundle = nullptr;
    switch (event.type) {
        case MobEffectType::Spawn: bundle = &spawn; break;
        case MobEffectType::Jump: bundle = &jump; break;
        case MobEffectType::Dash: bundle = &dash; break;
        case MobEffectType::Melee: bundle = &melee; break;
        case MobEffectType::FreezeIntoIceCube: bundle = &turnIntoIce; break;
        case MobEffectType::Defrost: bundle = &defrost; break;
        case MobEffectType::ColdHit: bundle = &coldHit; break;
        case MobEffectType::ShockLong: bundle = &shockLong; break;
        case MobEffectType::ShockShort: bundle = &shockShort; break;
        case MobEffectType::FireHit: bundle = &fireHit; break;
        case MobEffectType::Extinguish:
            // Removes the flames at once rather than letting them fade. If the frame still has the
            // mob burning, the next `update` lights them again.
            clearFireParticles();
            bundle = &fireExtinguishEffect;
            break;
        case MobEffectType::Healed: bundle = &healed; break;
        // Has to leave the function, since `bundle` is still null here and is dereferenced below.
        default: failUnknownValue("type", event.type);
    }
    bundle->play(0, at);
}

void Mob::damaged(const EventMobDamaged&, const CharactersData& charactersData) {
    // Stores an end time, so another hit restarts the tint rather than adding to it: with a
    // cooldown of 0.1, hits at 10 and 10.05 end it at 10.15.
    hitCooldown_ = Time::time() + charactersData.gettingHitData.cooldown.seconds();
    if (iceCube.shaker && iceCube.shaker->node().activeSelf()) iceCube.shaker->shake();
}

void Mob::shot() const {
    // Guards the `unsafeGet` below; a shot by a mob whose view has no weapon is logged and
    // dropped.
    if (maybeWeapon.isNone()) {
        vrk::Log::d().error("Mob is supposed to shoot, but weapon is not set for it!", LogContext::of(name()));
        return;
    }
    maybeWeapon.unsafeGet().weapon->action(RangedWeaponItem::WeaponAction::Shoot, zAngle(transform()));
}

void Mob::setAssassinBeingTargetedIndicator(bool shown) const {
    if (assassinBeingTargetedIndicator) assassinBeingTargetedIndicator->setActive(shown);
}

void Mob::clearFireParticles() const {
    // Also clears the live particles, unlike `keepPlaying`, so a reused view does not show the
    // flames of the mob before it.
    for (const auto& system : {particlesFireSmall, particlesFireBig})
        if (system) system->stop(true, ParticleStopBehavior::StopEmittingAndClear);
}

EnabledSet<Turret>& Turret::active() {
    // Allocated once and not deleted, so a view that is disabled while the program shuts down can
    // still remove itself from the set.
    static auto* set = new EnabledSet<Turret>;
    return *set;
}

void Turret::awake() {
    // Set before the subscription below, whose callback reads it and may run at once with the
    // initial value.
    t_ = &transform();
    auto& tracker = asDisposableTracker(&node());
    isHostile_.subscribe(tracker,
                         [this](bool hostile) { (hostile ? whenHostile : whenFriendly).play(0, t_->position().xy()); });
    healthBarGrades.init();
    healthStatus_.subscribeWithoutEmit(
        tracker, [this](const HealthStatus& status) { showHealth(hpFill, healthBarGrades, status); });
}

EntityRefTurret Turret::find(const Frame& frame) const {
    // A view on a body built during the match has no baked index, so it is matched through the
    // body above it in the scene; other views are matched by index.
    if (bakedInstanceId == DYNAMIC_BODY) {
        const auto body = getComponentInParent<AnchorableBody>();
        if (!body) return EntityRefTurret::None;
        const EntityRefAnchorableBody ref(body->entityRef());
        // The type is tested first because the dynamic data is only read for a dynamic turret; the
        // loop for static ones below keeps the same order.
        for (const auto& turret : frame.GetAllTurrets())
            if (turret.type == TurretType::Dynamic && turret.typeDynamicData().get().ab == ref)
                return turret.entityRef();
        return EntityRefTurret::None;
    }
    for (const auto& turret : frame.GetAllTurrets())
        if (turret.type == TurretType::Static && turret.typeData.staticData().index == bakedInstanceId)
            return turret.entityRef();
    return EntityRefTurret::None;
}

void Turret::update(const Frame& frame, const Character& viewerCharacter) {
    // Searches until a turret is found and then keeps the reference. A miss leaves it at `None`,
    // so the next update tries again.
    if (entityRef_ == EntityRefTurret::None) entityRef_ = find(frame);
    const auto* turret = frame.GetTurret(entityRef_);
    if (!turret) return;
    transform().setLocalEulerAngles({0, 0, (turret->state.angle * FP::rad2Deg).asFloat()});
    const TurretData* data = turret->data(frame);
    // Without data, the last known hostility stays.
    if (data) isHostile_.setValue(turret->isEnemyWith(frame, *data, viewerCharacter));
    // Health is that of the body carrying the turret, with the maximum worked out from the body's
    // own. A static turret's status is not touched here.
    if (turret->type == TurretType::Dynamic) {
        if (const auto* body = turret->anchorableBodyOut(frame))
            healthStatus_.setValue({body->health.hp, turret->calculateMaxHP(frame, body->staticData(frame).maxHP)});
    }
}

void Turret::updateAll(const Frame& frame, const Character& viewerCharacter) {
    // Walks a snapshot, so a view that is enabled or disabled during an update does not disturb
    // the loop.
    for (const auto& view : active().snapshot()) view->update(frame, viewerCharacter);
}

void Turret::act(RangedWeaponItem::WeaponAction action) const {
    if (weapon) weapon->action(action, zAngle(transform()));
}

void Turret::onShot(EntityRefTurret turret) {
    // A view can match only after its own `update` has found its turret.
    for (const auto& view : active().snapshot())
        if (view->entityRef_ == turret) return view->act(RangedWeaponItem::WeaponAction::Shoot);
}

void Turret::onReload(EntityRefTurret turret) {
    for (const auto& view : active().snapshot())
        if (view->entityRef_ == turret) return view->act(RangedWeaponItem::WeaponAction::Reload);
}

} // namespace components
} // namespace game
