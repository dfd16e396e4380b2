/*
 * Turns the state of a character's ranged button into one outcome per step: a projectile set off,
 * a dash, a shot or nothing. Checks run in that order of precedence, and what remains goes to a
 * shared state machine, which calls back into a small adapter for the button, the reload speed and
 * the attack. Shots and detonations go through an interface of state changes, and a null pointer
 * in its place marks a dry run. The real implementation pays ammunition and heat, turns the
 * character, fires and then updates what a shot brings to an end.
 */
#include "sim/data/assets/ability_data.h"
#include "sim/data/assets/character_data.h"
#include "sim/data/assets/game_config.h"
#include "sim/data/assets/weapon_data.h"
#include "sim/data/match/technologies.h"
#include "sim/data/targeting/shooter.h"
#include "sim/state/events/events.h"
#include "sim/state/frame.h"
#include "sim/state/signals/signals.h"
#include "sim/systems/active_ability.h"
#include "sim/systems/damage/invulnerability_system.h"
#include "sim/systems/weapons/shots.h"

namespace detrix {
namespace {

enum class ActivateShooterProjectilesResult {
    NoProjectilesToActivate,
    ProjectileActivated,
    ThereAreActivatableProjectiles
};

// In a real run one click sets off all of the character's projectiles that are ready, while a dry
// run stops at the first, since the answer is then known. Once a projectile has been activated, a
// later one that is still delayed does not lower the result.
ActivateShooterProjectilesResult activateShooterProjectiles(Frame& f, const Character& character,
                                                            IHandleRangedOnUpdateStateChanges* maybeStateChanges) {
    using enum ActivateShooterProjectilesResult;
    auto result = NoProjectilesToActivate;
    for (Projectile& projectile : f.GetAllProjectiles()) {
        // A projectile spawned in this very frame is left out, so it cannot be set off in the
        // frame of its own shot.
        if (projectile.frameSpawned == f.NumberGame()) continue;
        if (projectile.shotData.shooter.entityRef() != character.entityRef()) continue;
        const ProjectileAttackData* attack = projectile.shotData.data.asset();
        if (!attack || !attack->activateOnClick) continue;

        if (result == NoProjectilesToActivate) result = ThereAreActivatableProjectiles;
        // The delay counts from the character's last shot, not from the projectile's spawn, so
        // firing again postpones older projectiles too. With a last shot in frame 100 and a delay
        // of 10, a click in frame 109 is too early and one in 110 works.
        if (f.NumberGame() < character.lastShootFrame + attack->activateOnClick.get().delay) continue;
        if (!maybeStateChanges) return ProjectileActivated;
        maybeStateChanges->activateShooterProjectiles(f, projectile);
        result = ProjectileActivated;
    }
    return result;
}

/// A character with its ranged weapon. Without `maybeStateChanges` it only goes through the motions.
class RangedOnUpdateData final : public AttackUser {
public:
    RangedOnUpdateData(Character& character, const Button& button, RangedWeaponState& state,
                       IHandleRangedOnUpdateStateChanges* maybeStateChanges)
        : character_(character), button_(button), state_(state), maybeStateChanges_(maybeStateChanges) {}

    const WeaponData& getCfg() const override { return *character_.inventory.ranged.weapon; }

    FP getReloadSpeedMultiplier(const Frame& f, const WeaponData&) const override {
        return character_.weaponReloadSpeedMultiplier(character_.techs(f));
    }

    // Shows the state machine a released button when the weapon is overheated or short of
    // ammunition, so a held button cannot start a shot then. The empty clip event needs a fresh
    // press, or holding the button would raise it in each step.
    ButtonState attackButton(Frame& f) override {
        if (!button_.isDown) return {};
        if (state_.hasAmmoForShot()) return state_.heat.isOverheated() ? ButtonState() : button_;
        if (button_.wasPressed && !dryRun()) f.Events().ShootingEmptyClip(character_.entityRef());
        return {};
    }

    void attack(Frame& f) override {
        if (!dryRun()) maybeStateChanges_->attack(f, character_, state_);
    }

    void onStateSwitch(Frame& f, WaitType type) override {
        if (!dryRun()) f.Events().CharacterWeaponWait(character_.entityRef(), type, &getCfg());
    }

private:
    bool dryRun() const { return !maybeStateChanges_; }

    Character& character_;
    ButtonState button_;
    RangedWeaponState& state_;
    IHandleRangedOnUpdateStateChanges* maybeStateChanges_;
};

void turnToTheShot(const Frame& f, Character& character) {
    if (!character.isTargetingOppositeDirection(f.input(character))) return;
    // The new facing is also forced until the timeout ends, counted from the current frame.
    character.isFacingRight = !character.isFacingRight;
    character.directionForcedRight = character.isFacingRight;
    character.forceDirectionEndsAt =
        f.NumberGame() + f.gameConfig().character.lastOppositeTargetingDirectionShotTimeout;
}

} // namespace

class WeaponSystem::HandleRangedOnUpdateStateChangesLocal final : public IHandleRangedOnUpdateStateChanges {
public:
    HandleRangedOnUpdateStateChangesLocal(WeaponSystem& system, bool emitEvent)
        : system_(system), emitEvent_(emitEvent) {}

    void activateShooterProjectiles(Frame& f, Projectile& projectile) override {
        // A projectile at rest has no heading, so its direction is zero here. The mask leaves
        // items out, unlike the one used when a projectile goes off by itself.
        activateProjectile(system_.shotContext(f), projectile, projectile.velocity.normalized(),
                           Layers::layerMaskForEverythingButItems(layer));
    }

    void attack(Frame& f, Character& character, RangedWeaponState& state) override {
        const RangedWeaponData& weapon = *state.weapon;
        // Relies on attackButton having checked that the clip holds enough for a shot; there is no
        // second test here.
        state.ammoInClip -= weapon.ammoPerShot;
        state.heat.addHeat(weapon.heatPerShot * character.techs(f, state.weapon).heatPerShotMultiplier,
                           weapon.overheatAt);
        // Comes before the shooter is built, so that the shot starts from a character already
        // facing its target.
        turnToTheShot(f, character);
        system_.shootWithRangedWeapon(f, Shooter(character, state.weapon), weapon, emitEvent_);

        // Starts the delay that activateShooterProjectiles measures for clicks.
        character.lastShootFrame = f.NumberGame();
        InvulnerabilitySystem::setInvulnerabilityOff(character);
        if (activeAbility<CharacterAbilityInvisibility>(character)) character.deactivateAbility(f);
    }

private:
    WeaponSystem& system_;
    bool emitEvent_;
};

// True only for a shot: setting off a projectile or starting a dash also gives false.
bool WeaponSystem::handleRangedOnUpdate(Frame& f, Character& character, bool emitEvent) {
    HandleRangedOnUpdateStateChangesLocal stateChanges(*this, emitEvent);
    return handleRangedOnUpdate(f, character, f.input(character).ranged, character.inventory.ranged,
                                character.waitState, &stateChanges) == HandleRangedOnUpdateResult::Attacked;
}

HandleRangedOnUpdateResult WeaponSystem::handleRangedOnUpdate(Frame& f, Character& character, const Button& button,
                                                              RangedWeaponState& state, WaitStateOption& waitState,
                                                              IHandleRangedOnUpdateStateChanges* maybeStateChanges) {
    using Result = HandleRangedOnUpdateResult;
    if (!character.canInteract()) return Result::NoEffect;

    if (button.wasPressed()) {
        switch (activateShooterProjectiles(f, character, maybeStateChanges)) {
            case ActivateShooterProjectilesResult::NoProjectilesToActivate: break;
            // The click is used up although nothing goes off yet, so that an impatient press does
            // not fire a new shot instead.
            case ActivateShooterProjectilesResult::ThereAreActivatableProjectiles: return Result::NoEffect;
            case ActivateShooterProjectilesResult::ProjectileActivated:
                if (maybeStateChanges) character.projectileWasActivated = true;
                return Result::ProjectileActivated;
        }
    }
    // Keeps the press that set off a projectile from also firing. If it came in frame 50 and the
    // button is let go in frame 55, frames 51 to 54 end here, and frame 55 clears the flag and
    // carries on.
    if (character.projectileWasActivated) {
        if (!button.wasReleased()) return Result::NoEffect;
        if (maybeStateChanges) character.projectileWasActivated = false;
    }

    if (const CharacterAbilityDash* dash = button.wasPressed() ? character.canDash(f) : nullptr) {
        f.Signals().StartedDashing(character, *dash);
        return Result::Dashed;
    }
    if (character.isDashing(f)) return Result::NoEffect;

    RangedOnUpdateData user(character, button, state, maybeStateChanges);
    return stateMachine(f, user, waitState, WeaponType::Ranged) ? Result::Attacked : Result::NoEffect;
}

} // namespace detrix
