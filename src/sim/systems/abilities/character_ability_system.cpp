/*
 * Takes each character's ability through its start, its work in every step and its end.
 * `GameUpdate` sends an active ability to `handleActive`, which either ends it or does the step's
 * work, and starts an idle one when its button is down and the character may use it. A start goes
 * on into `handleActive`, so the first work is done in the same step. The caches are shared by all
 * characters of one update and are emptied before the first.
 */
#include "sim/systems/abilities/character_ability_system.h"

#include "sim/data/assets.h"
#include "sim/data/match/technologies.h"
#include "sim/state/events/events.h"
#include "sim/state/frame_exts.h"
#include "sim/systems/damage/invulnerability_system.h"
#include "sim/systems/weapons/weapon_system.h"
#include "sim/values/fp_exts.h"

namespace detrix {
namespace {

void steerRocketJump(Frame& f, Character& character, const CharacterAbilityRocketJump& rocket) {
    const Input& input = f.input(character);
    const int x = MovementType_::fold(input.movementType(), 0, -1, 0, 1, 0);
    // Up or jump wins over down when both are held.
    const int y = input.up.isDown() || input.jump.isDown() ? 1 : input.down.isDown() ? -1 : 0;
    // A diagonal such as (1, 1) is cut to length 1, about (0.71, 0.71), so that it is no faster
    // than a straight course. A zero direction is never normalized.
    const FPVector2 direction = x != 0 && y != 0 ? FPVector2{x, y}.normalized() : FPVector2{x, y};

    const Technologies& techs = character.techs(f);
    FPVector2 kick;
    // Also keeps the division below from dividing by zero.
    if (rocket.initialVelocityDuration != 0) {
        const int32_t elapsed = f.NumberGame() - character.ability.startingFrame(rocket, techs);
        // The kick fades in a straight line: with a duration of 20 frames, three quarters of it
        // are left after 5. `elapsed` becomes an `FP` first, since dividing integers would drop
        // the fraction.
        kick = lerp(rocket.initialVelocity, FPVector2::zero, FP(elapsed) / rocket.initialVelocityDuration.frames);
    }
    // Replaces the velocity instead of adding to it, so nothing from earlier steps builds up. The
    // strength multiplier scales the steering but not the kick.
    character.dynamicBody.velocity = kick + direction * (rocket.speed * techs.characterAbilityStrengthMultiplier);
}

// Throws one body, and first gives up the character's oldest one if the limit is reached.
void throwGameBody(Frame& f, const Character& character, const CharacterAbilityShootGameBody& ability) {
    AnchorableBody* oldest = nullptr;
    uint32_t owned = 0;
    for (AnchorableBody& body : f.GetAllAnchorableBodies()) {
        if (body.maybeOwner != character.entityRef()) continue;
        ++owned;
        // Of bodies with the same spawn time the first one visited stays the oldest.
        if (!oldest || body.spawnTime < oldest->spawnTime) oldest = &body;
    }
    // With a limit of 3 and three bodies owned, the oldest goes and the new one makes three again.
    // The test for `oldest` covers a limit of zero with nothing owned. The signal is handled
    // before the next line asks for the new body.
    if (oldest && owned >= ability.maxBodies)
        f.Signals().DestroyAnchorableBody(*oldest, DamageSourceWithType::environment());
    f.Signals().InstantiateGameBody(*ability.body, character.barrel(character.weaponRotation), character.entityRef(),
                                    true);
}

} // namespace

CharacterAbilitySystem::CharacterAbilitySystem(WeaponSystem& weapons) : weapons_(weapons) {
    // Room for the full count up front, so that filling the caches during a step need not
    // allocate.
    healedCharactersByGhostCache_.reserve(Character::MAX_COUNT);
    fireParticlesAffectedByPlayersCache_.reserve(FireParticle::MAX_COUNT);
}

void CharacterAbilitySystem::GameUpdate(Frame& f) {
    // The system outlives the step and serves other frames too, so entries left from an earlier
    // update would be taken for this one's.
    healedCharactersByGhostCache_.clear();
    fireParticlesAffectedByPlayersCache_.clear();
    for (Character& character : f.GetAllCharacters()) {
        const CharacterAbility& ability = *character.data->ability;
        if (character.ability.active) {
            // Comes first and without a test for life, so that a dead character's ability still
            // gets ended.
            handleActive(f, character, ability);
        } else if (f.input(character).ability.isDown() && character.canUseAbility(f)) {
            // Asks for a button that is down, not one just pressed: holding it starts the ability
            // as soon as it may be used.
            startAbility(f, character, ability);
        } else if (const auto& draw = f.gameConfig().debugDraw.character.abilityRange; draw.enabled) {
            draw.circleRadius(character.transform2D.position, ability.debugRange(character.techs(f)));
        }
    }
    // Has to wait for the end of the loop, since any character in it may still call
    // `claimParticles`.
    afterAllCharactersProcessed(f);
}

// Does the entry work of the kind, then marks the ability active. A ghost or teleport without a
// target, or a fire lizard without a particle, returns before the state is set, so the ability is
// not spent and a held button tries again in the next step.
void CharacterAbilitySystem::startAbility(Frame& f, Character& character, const CharacterAbility& ability) {
    EntityRefCharacter host;
    if (const auto* iceBlock = assetCast<CharacterAbilityIceBlock>(&ability)) {
        enterIceBlock(character, *iceBlock);
    } else if (const auto* shot = assetCast<CharacterAbilityFireWeapon>(&ability)) {
        fireWeapon(f, character, *shot);
    } else if (const auto* ghost = assetCast<CharacterAbilityGhost>(&ability)) {
        host = closestTargetForGhostAbilityEntityRef(f, character, *ghost);
        if (host == EntityRefCharacter::None) return;
        enterHost(f, character, host, *ghost);
    } else if (assetCast<CharacterAbilityDash>(&ability)) {
        if (!character.hasBrBomb(f))
            character.switchToDefaultWeapon(f, Character::SwitchToDefaultWeaponReason::AbilityStarted);
    } else if (const auto* jump = assetCast<CharacterAbilityTeleport>(&ability)) {
        if (!teleport(f, character, *jump)) return;
    } else if (const auto* lizard = assetCast<CharacterAbilityFireLizard>(&ability)) {
        if (!canUseFireLizardAbility(f, character, *lizard)) return;
    }

    // Started in game frame 100 with a duration of 30, the ability ends at 130. `host` is filled
    // for a ghost only.
    character.ability = CharacterAbilityState(true, f.NumberGame() + ability.duration(character.techs(f)), host);
    // Placed after the early returns, so a failed start does not cost the character its
    // invulnerability.
    InvulnerabilitySystem::setInvulnerabilityOff(character);
    f.Events().CharacterAbility(character.entityRef(), true);
    // An ability with a duration of zero is ended by this same call.
    handleActive(f, character, ability);
}

void CharacterAbilitySystem::handleActive(Frame& f, Character& character, const CharacterAbility& ability) {
    const int32_t elapsed = f.NumberGame() - character.ability.startingFrame(ability, character.techs(f));
    // The press that started the ability can't cancel it, even with a delay of zero, because
    // `elapsed` is still 0 then. With a delay of 10 frames, a press at 9 is ignored and one at 10
    // cancels.
    const bool cancelled = elapsed != 0 && f.input(character).ability.wasPressed() && ability.isCancelable &&
                           elapsed >= ability.isCancelable.get().delayBeforeCanCancel;
    // The end is tested before any work, so the ending step does none: an ability from frame 100
    // with its end at 130 works in frames 100 to 129.
    if (!character.isAlive() || f.NumberGame() >= character.ability.endMarkFrame || cancelled) {
        deactivate(f, character, ability);
    } else if (const auto* rocket = assetCast<CharacterAbilityRocketJump>(&ability)) {
        steerRocketJump(f, character, *rocket);
    } else if (const auto* aura = assetCast<CharacterAbilityPushAway>(&ability)) {
        pushAway(f, character, *aura);
    } else if (const auto* thrower = assetCast<CharacterAbilityShootGameBody>(&ability)) {
        // Throws in every active step, so the duration decides how many bodies are thrown.
        throwGameBody(f, character, *thrower);
    } else if (const auto* iceBlock = assetCast<CharacterAbilityIceBlock>(&ability)) {
        updateIceBlock(f, character, *iceBlock);
    } else if (const auto* ghost = assetCast<CharacterAbilityGhost>(&ability)) {
        updateGhost(f, character, *ghost);
    } else if (const auto* dash = assetCast<CharacterAbilityDash>(&ability)) {
        updateDash(f, character, *dash);
    } else if (const auto* lizard = assetCast<CharacterAbilityFireLizard>(&ability)) {
        claimParticles(f, character, *lizard);
    }
}

// Serves a normal end, a cancel and a death alike. `deactivateAbility` comes last, so the clean-up
// of each kind, and `isDashing`, run before the ability state is closed.
void CharacterAbilitySystem::deactivate(Frame& f, Character& character, const CharacterAbility& ability) {
    if (const auto* iceBlock = assetCast<CharacterAbilityIceBlock>(&ability)) {
        leaveIceBlock(f, character, *iceBlock);
    } else if (const auto* ghost = assetCast<CharacterAbilityGhost>(&ability)) {
        leaveHost(f, character, *ghost);
    } else if (const auto* dash = character.isDashing(f)) {
        onDashEnd(f, character, *dash);
    } else if (const auto* lizard = assetCast<CharacterAbilityFireLizard>(&ability)) {
        releaseParticles(f, character, *lizard);
    }
    character.deactivateAbility(f, ability);
}

void CharacterAbilitySystem::pushAway(Frame& f, const Character& character, const CharacterAbilityPushAway& aura) {
    // The scaling is done on a copy, as the asset must keep its own value. Copying afresh each
    // time also stops the multiplier from piling up: 10 per second at 1.5 gives 15 in every step,
    // not 22.5 in the second.
    auraDamage_ = aura.damageOverTime;
    auraDamage_.damagePerSecond *= character.techs(f).characterAbilityStrengthMultiplier;
    const AttractionForceEffectSource source{character.entityRef(), character.inventory.ranged.weapon,
                                             DamageType::AbilityPushAway};
    WeaponSystem::manageAttractionForceEffect(f,
                                              {.position = character.transform2D.position,
                                               .mask = Layers::layerMaskForEverythingButItems(character.layer()),
                                               .forceRange = aura.range,
                                               .damageRange = aura.range,
                                               .attract = false,
                                               .maybeSource = some(source),
                                               .affectTeammates = !aura.ignoreTeammates,
                                               .affectSelf = false},
                                              auraDamage_);
}

// Fires the ability's weapon through the ordinary ranged code: the character is lent a loaded
// weapon, an empty wait state and a pressed trigger for one call, then gets its own back.
void CharacterAbilitySystem::fireWeapon(Frame& f, Character& character, const CharacterAbilityFireWeapon& ability) {
    const RangedWeaponData& weapon = *ability.weapon;
    Button& trigger = f.input(character).ranged;
    // `trigger` refers to the frame's input itself, so its state has to be copied before the
    // forced press.
    const Button ownTrigger = trigger;
    const RangedWeaponState loaded{.weapon = &weapon, .ammoInClip = weapon.startingClipSize(character.techs(f))};
    // Set aside so that a wait belonging to the character's own weapon neither affects this shot
    // nor is lost through it.
    const WaitStateOption ownWait = std::exchange(character.waitState, {});
    const RangedWeaponState ownWeapon = std::exchange(character.inventory.ranged, loaded);
    trigger.forcePress(f.Number());

    weapons_.handleRangedOnUpdate(f, character, false);
    f.Events().CharacterAbilityFireWeapon(character.entityRef(), &weapon);

    // Drops whatever the shot wrote to these three, so it costs the character's own weapon no
    // ammunition and code that reads the input later does not see the forced press.
    character.waitState = ownWait;
    character.inventory.ranged = ownWeapon;
    trigger = ownTrigger;
}

} // namespace detrix
