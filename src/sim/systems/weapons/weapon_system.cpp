/*
 * Advances the fight by one step: the projectiles fly first, then each living character handles
 * its melee and ranged weapons. A weapon that did not fire in the step cools down instead.
 * Everything that shoots shares one ShotContext, which lends out this system's caches and the
 * step's damage record by reference. The checksum comes last, so that it follows both the flights
 * and the attacks.
 */
#include "sim/systems/weapons/weapon_system.h"

#include "sim/data/assets/game_config.h"
#include "sim/data/assets/weapon_data.h"
#include "sim/data/targeting/shooter.h"
#include "sim/state/frame.h"
#include "sim/systems/flow/checksum_systems.h"
#include "sim/systems/system_dependencies.h"
#include "sim/systems/weapons/shots.h"
#include "sim/values/fp_exts.h"

namespace detrix {
namespace {

// The arrow points against the barrel's direction and its length is the recoil force. The early
// return spares building a Shooter while drawing is off.
void drawKnockback(const Frame& f, Character& character) {
    const DebuggingSettings::Draw& draw = f.gameConfig().debugDraw.character.knockback;
    if (!draw.enabled) return;
    const Shooter shooter(character, character.inventory.ranged.weapon);
    const FP force = character.inventory.ranged.weapon->knockback(character.knockbackState(), character.techs(f));
    draw.arrow(shooter.barrel, -FPExts::rotationVector(shooter.weaponRotation).a * force);
}

void handleBackToDefaultWeapon(Frame& f, Character& character) {
    // Without the test for the default weapon, an empty default weapon would ask for the switch
    // again in every step.
    if (character.inventory.ranged.ammoInClip > 0 || character.isInGhostMode() || character.hasDefaultWeapon(f)) return;
    character.switchToDefaultWeapon(f, Character::SwitchToDefaultWeaponReason::OutOfAmmo);
}

void handleRangedWeaponSwitchOnUpdate(const Frame& f, Character& character) {
    WaitStateOption& wait = character.waitState;
    // Clears nothing but a weapon switch, since other waits share this field. With `endsAt` 120
    // the wait still holds at 119 and is gone at 120.
    if (wait.isSome() && wait->type == WaitType::WeaponSwitch && f.NumberGame() >= wait->endsAt) wait = None;
}

void coolDown(RangedWeaponState& held) {
    const RangedWeaponData& weapon = *held.weapon;
    const FP perFrame =
        held.heat.isOverheated() ? weapon.heatCooldownPerFrameOverheated : weapon.heatCooldownPerFrameNormal;
    held.heat.reduceHeat(perFrame * Duration::frameRateFactor);
}

} // namespace

WeaponSystem::WeaponSystem(SystemDependencies& dependencies) : dependencies_(dependencies) {
    cache_handleMelee_.reserve(64);
}

void WeaponSystem::GameUpdate(Frame& f) {
    const ShotContext context = shotContext(f);
    for (Projectile& projectile : f.GetAllProjectiles()) updateProjectile(context, projectile);
    updateCharacters(f);
    ChecksumSystemExts::recordChecksum(f, ChecksumStep::WeaponSystem, ChecksumType::Update);
}

ShotContext WeaponSystem::shotContext(Frame& f) {
    return {f, rngCache_, dependencies_.damageDoneThisFrame, shotSegmentsCache_};
}

void WeaponSystem::updateCharacters(Frame& f) {
    for (Character& character : f.GetAllCharacters()) {
        if (!character.isAlive()) continue;
        // With controls disabled the weapons are not handled at all, yet the held one still cools.
        const bool fired = character.controlsEnabled(f) && handleWeapons(f, character);
        if (!fired) coolDown(character.inventory.ranged);
    }
}

bool WeaponSystem::handleWeapons(Frame& f, Character& character) {
    drawKnockback(f, character);
    handleBackToDefaultWeapon(f, character);
    handleRangedWeaponSwitchOnUpdate(f, character);
    handleMeleeOnUpdate(f, character);
    // Only the ranged result is passed on, so a melee swing does not keep the ranged weapon from
    // cooling.
    return handleRangedOnUpdate(f, character, true);
}

} // namespace detrix
