/*
 * Turns single events in a character's life, such as a jump, a hit, a death or a shot, into
 * sounds, particles, camera shakes and animations. The handlers take their sounds and particles
 * from `backing_` and reach the services they share with other views through `shared_`. Where a
 * handler has an `audioAndVisuals` flag, false silences what it would play. A few leave state
 * behind for later calls: `damage` sets the time until which `updateColors` tints the body, and
 * `abilityFireWeapon` records the weapon that fired.
 */
#include "game/character/animations/character_animator.h"
#include "game/character/appearance.h"
#include "game/character/character_view.h"
#include "game/components/projectiles/pooled_particles_controller.h"
#include "game/match/player/camera_shake_controller.h"
#include "game/sounds/sound_system.h"
#include "platform/engine/loop/time.h"
#include "progression/data/assets/game_config_asset.h"
#include "sim/data/assets.h"

namespace game {

// Each action is a sound with optional particles. The particles come from a shared pool and take
// the character's current layer. The switch has no default, so a value outside the cases does
// nothing.
void CharacterView::simpleCharacterAction(const Character& c, CharacterAction action) const {
    const auto react = [&](Handle<GameplaySoundSimple> sound, Handle<ObjectHitParticles> particles) {
        play(sound);
        if (!particles) return;
        // The simulated position is the middle of the body, so the vertical extent is taken off to
        // reach the ground: a position at y 5 with an extent of 1 spawns the particles at y 4.
        const Vector2 feet = toVector2(c.transform2D.position - FPVector2(0, c.extents().y));
        shared_.pooledParticlesController.spawnParticles(particles, feet, {}, 1, layer_.value());
    };
    const auto& b = *backing_;
    switch (action) {
        case CharacterAction::JumpUp: return react(b.jumpUp, b.particlesJump);
        case CharacterAction::AirJump: return react(b.airJump, b.particlesAirJump);
        case CharacterAction::JumpDown: return react(b.jumpDown, nullptr);
        case CharacterAction::Land: return react(b.land, b.particlesLand);
        case CharacterAction::WallJump: return react(b.wallJump, b.particlesWallJump);
    }
}

void CharacterView::landed(float force) const {
    const auto& shake = backing_->cameraShakeParams;
    // The comparison is strict: a landing exactly at the threshold does not shake.
    if (force > shake.landingForceThreshold) shared_.cameraShakeController.shakeForPlayer(shake.landingParams, *this);
}

// True means that the timeout still runs and the effect should be skipped. A false answer also
// restarts the timeout, so ask only when ready to show the effect. With a timeout of 0.5 s and a
// false answer at 10.0, a call at 10.3 gets true and one at 10.6 gets false and starts the next
// wait.
bool CharacterView::isDamageDOTTimeOuted() {
    if (Time::time() - lastTimeDOTHappened_ <= shared_.gameConfig->charactersData.timeoutDOT.seconds()) return true;
    lastTimeDOTHappened_ = Time::time();
    return false;
}

void CharacterView::damage(bool audioAndVisuals) {
    // Set before the flag is looked at, so the hit tint shows even when the sound and the shaking
    // ice are turned off. A new hit overwrites the time and so starts the tint's period again.
    hitCooldown_ = Time::time() + shared_.gameConfig->charactersData.gettingHitData.cooldown.seconds();
    if (!audioAndVisuals) return;
    play(backing_->damage);
    backing_->iceCube.shake();
    backing_->iceBlock.shake();
}

void CharacterView::hitWhileInvincible(bool audioAndVisuals) const {
    if (audioAndVisuals) play(backing_->gotHitWhileInvincible);
}

void CharacterView::damagedByOtherPlayer(bool audioAndVisuals) const {
    if (audioAndVisuals) shared_.cameraShakeController.shakeForPlayer(backing_->cameraShakeParams.hitParams, *this);
}

void CharacterView::anotherCharacterHit(bool /*headshot*/, bool audioAndVisuals) const {
    if (audioAndVisuals) play(backing_->anotherPlayerHit);
}

void CharacterView::died(bool isCurrentPlayerVictim, bool diedHoldingHarvestTokens, bool isCurrentPlayerKiller) const {
    const auto& b = *backing_;
    // The sound depends on who died: another character gives the common one, the local player
    // killed by someone else gives `youDied`, and a player who killed themselves gets neither
    // here, as `killedYourself` has a sound of its own.
    if (!isCurrentPlayerVictim) {
        play(b.othersDied);
    } else if (!isCurrentPlayerKiller) {
        SoundSystem::instance().playForCharacter(b.youDied, *this);
    }
    if (diedHoldingHarvestTokens) play(b.diedWhileHoldingHarvestTokens);
    // The shock systems are cleared here because `updateStatusParticles` does not touch them;
    // without this they could play on over the dead body.
    b.particlesShockLong->stop(true, ParticleStopBehavior::StopEmittingAndClear);
    b.particlesShockShort->stop(true, ParticleStopBehavior::StopEmittingAndClear);
}

void CharacterView::anotherCharacterKilled() const {
    SoundSystem::instance().playForCharacter(backing_->anotherPlayerKilled, *this);
}

void CharacterView::anotherCharacterKilledTeammate() const {
    SoundSystem::instance().playForCharacter(backing_->killedTeammate, *this);
}

void CharacterView::killedYourself() const {
    SoundSystem::instance().playForCharacter(backing_->killedYourself, *this);
}

void CharacterView::itemTaken(const ItemTypeData& itemTypeData) const {
    // A health item ends here with its particles; the token check is for the rest, and is skipped
    // when there is no harvest config.
    if (assetCast<ItemTypeDataHealth>(&itemTypeData)) return backing_->particlesHeal->play();
    if (harvestConfig_ && harvestConfig_->harvest.isToken(&itemTypeData)) play(backing_->harvestCoinPickedUp);
}

// Every case returns, so control gets past the switch only for a value that no case names, and
// that is reported as a failure.
void CharacterView::onEffect(CharacterEffectType type) const {
    const auto react = [this](Handle<GameplaySoundSimple> sound, Handle<ParticleSystem> particles = nullptr) {
        play(sound);
        if (particles) particles->play();
    };
    const auto& b = *backing_;
    switch (type) {
        using enum CharacterEffectType;
        case LongShock: return react(b.soundShockLong, b.particlesShockLong);
        case ShortShock: return react(b.soundShockShort, b.particlesShockShort);
        case ColdHit: return react(b.soundColdHit);
        case FrozeIntoCube: return react(b.soundFreezeIntoIceCube, b.particlesTurnIntoIceCube);
        case Defrost: return react(b.soundDefrost, b.particlesDefrost);
        case FireHit: return react(b.soundFireHit);
        // The flames are cleared at once instead of waiting for the next `updateStatusParticles`
        // to see that the fire is out.
        case FireExtinguished: clearFireParticles(); return play(b.fireExtinguishEffect);
        case IceBlockExploded: return play(b.iceBlockExplosion);
        case GhostHeal: return play(b.healedByGhost);
        case DashHit: return play(b.dashHit);
        case FireLizardHeal: return play(b.fireLizardHeal);
        case FireLizardDamage: return play(b.fireLizardDamage);
    }
    failUnknownValue("type", type);
}

void CharacterView::onAbility(const Character& c, bool started) const {
    // An ice block begun inside an ice cube replaces the cube, which `updateAbility` hides while
    // the block is active; this sound covers that break.
    if (started && c.frozenInIceCube() && assetCast<CharacterAbilityIceBlock>(c.data->ability.instance())) {
        play(backing_->iceBlockBreakPreviousIce);
    }
    animations_->onAbility(position().xy(), started);
}

void CharacterView::abilityFireWeapon(const RangedWeaponData& weaponData) {
    animations_->abilityFireWeapon();
    const auto weapon = weaponOf(weaponData);
    // Recorded even when the weapon has no item on the view; just the item's own shot effect needs
    // the null check.
    lastWeapon_.setValue(weapon);
    if (weapon.item) weapon.item->action(RangedWeaponItem::WeaponAction::Shoot, 0);
}

void CharacterView::weaponWait(WaitType waitType, const WeaponData& cfg, const Character& c,
                               const Technologies& techs) const {
    const auto period = cfg.periodFor(waitType, c.weaponReloadSpeedMultiplier(techs));
    // The wait is counted in simulation frames and the animator takes seconds: 30 frames at a rate
    // of 60 give 0.5. The cast keeps the fraction.
    animations_->weaponWait(waitType, cfg, static_cast<float>(period.frames) / simulationRate_);
    if (waitType == WaitType::AfterAttacks && cfg.isMelee() && c.isInGhostMode()) play(backing_->ghostMelee);
}

void CharacterView::rangedWeaponAction(const Character& c, RangedWeaponItem::WeaponAction action) {
    // Comes before `held_` is read, so that the action goes to the weapon held now and not to one
    // just put away.
    checkForWeaponChange(c);
    if (held_.item) held_.item->action(action, c.weaponRotation.asFloat());
}

} // namespace game
