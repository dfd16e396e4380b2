/*
 * Puts a character next to its weakest enemy in range, makes it strike at once and counts the
 * kills that follow straight away. Choosing the target, finding a free spot and moving all happen
 * in one call, which returns false and changes nothing if there is no target. The kill handlers
 * look back at the ability's starting frame to tell whether a kill belongs to the teleport.
 */
#include "platform/lockstep/physics/scene.h"
#include "sim/data/assets.h"
#include "sim/data/match/technologies.h"
#include "sim/data/targeting/closest.h"
#include "sim/state/events/events.h"
#include "sim/state/frame_exts.h"
#include "sim/systems/abilities/character_ability_system.h"
#include "sim/systems/active_ability.h"
#include "sim/values/fp_exts.h"

namespace detrix {
namespace {

/// Behind the target, else before it, else on it.
FPVector2 landingSpot(const Frame& f, const CharacterAbilityTeleport& teleport, FPVector2 target,
                      bool targetFacesRight) {
    // For a target at x 10 that faces right and a distance of 2, the spots tried are 8, then 12,
    // and 10 if both are blocked. Only static shapes block a spot, so other characters do not.
    const FPVector2 behind = targetFacesRight ? FPVector2::left : FPVector2::right;
    for (const FPVector2 side : {behind, -behind}) {
        const FPVector2 spot = target + side * teleport.rangeFromOtherPlayer;
        if (f.Scene()
                .overlapShape(spot, 0, teleport.shape(), Layers::MASK_ENV_FRONT, QueryOptions::SkipDynamics)
                .empty())
            return spot;
    }
    return target;
}

/// The killer's teleport ability during the step in which it started; else null.
const CharacterAbilityTeleport* justTeleported(const Frame& f, const Character& killer) {
    const auto* teleport = activeAbility<CharacterAbilityTeleport>(killer);
    if (!teleport) return nullptr;
    // With a frameRateFactor of 2, elapsed values 0 and 1 count. A start that lies ahead of the
    // current frame gives a negative value and is ruled out.
    const int32_t elapsed = f.NumberGame() - killer.ability.startingFrame(*teleport, killer.techs(f));
    return elapsed >= 0 && elapsed < Duration::frameRateFactor ? teleport : nullptr;
}

} // namespace

Option<AbilityTarget> CharacterAbilitySystem::leastHealthEnemyTargetForTeleportAbility(
    const Frame& f, const Character& character, const CharacterAbilityTeleport& teleport) {
    const FP sqrReach = FPExts::square(teleport.range * character.techs(f).teleportDistanceMultiplier);
    // Closest is keyed by health here, not distance. The limit is on the share of health but the
    // choice is by points: with a limit of one half, 40 of 100 wins over 60 of 200, though its
    // share is higher.
    auto weakest = Closest<>::initial<AbilityTarget>();
    const auto consider = [&](const auto& target, FP healthShare) {
        if (teleport.requiresTargetHpUnder && healthShare > teleport.requiresTargetHpUnder.get()) return;
        if (distanceSquared(target.transform2D.position, character.transform2D.position) > sqrReach) return;
        Closest<>::update(weakest, AbilityTarget(target), FP(target.health.hp));
    };
    for (const Character& other : f.GetAllCharacters()) {
        if (&other != &character && other.canBeTargeted() && character.isEnemyWith(other))
            consider(other, other.healthPercentage(f));
    }
    if (FrameExts::isDefender(f)) {
        for (const Mob& mob : f.GetAllMobs()) {
            if (mob.health.isAlive()) consider(mob, mob.healthPercentage());
        }
    }
    return weakest ? some(weakest.get().a) : None;
}

bool CharacterAbilitySystem::teleport(Frame& f, Character& character, const CharacterAbilityTeleport& teleport) {
    const auto target = leastHealthEnemyTargetForTeleportAbility(f, character, teleport);
    if (!target) return false;
    // Null means that the target is a mob, and only then is mobOut dereferenced below.
    const Character* victim = target.get().characterOut(f);
    const FPVector2 at = FrameExts::getTransform2D(f, target.get().toEntityRef())->position;
    const FPVector2 spot =
        landingSpot(f, teleport, at, victim ? victim->isFacingRight : target.get().mobOut(f)->isFacingRight);

    // The event needs the old position and the signal's handlers still find the character there,
    // so both go out before the move.
    f.Events().ItemTeleported(character.transform2D.position, spot, true);
    f.Signals().AssassinTeleported(character, teleport);
    character.transform2D.position = spot;
    if (teleport.teleportInstantly) ++character.incarnationNumber.number;
    // Turns toward the target: from 8 to a target at 10 it faces right, from 12 left. Landing on
    // the target itself also gives left.
    character.isFacingRight = at.x > spot.x;
    // The press is written into the character's input for this frame, so the swing needs none from
    // the player.
    f.input(character).melee.forcePress(f.Number());
    character.waitStateMelee = None;
    return true;
}

void CharacterAbilitySystem::CharacterKilled(Frame& f, Character& killer, Character& victim) {
    if (justTeleported(f, killer) && killer.isEnemyWith(victim)) killer.ability.addAssassinKill();
}

void CharacterAbilitySystem::MobKilled(Frame& f, Character& killer, Mob&) {
    const auto* teleport = justTeleported(f, killer);
    // Mob kills go to the same counter as character kills, but only if the ability's data ask for
    // it.
    if (teleport && teleport->mobKillsReducesCooldown) killer.ability.addAssassinKill();
}

} // namespace detrix
