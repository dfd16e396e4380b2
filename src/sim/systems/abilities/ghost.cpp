/*
 * Lets a character enter another one, heal that host from inside and leave with a spell of
 * invulnerability. Each update checks the host first and then runs one of two phases, told apart
 * by moveInsideAnimationDone: flying toward the host, or staying at its position and healing it at
 * intervals. A cache shared by all ghosts keeps those inside the same host from adding up their
 * heals.
 */
#include <algorithm>

#include "sim/data/assets.h"
#include "sim/data/match/technologies.h"
#include "sim/data/targeting/closest.h"
#include "sim/state/events/events.h"
#include "sim/state/frame_exts.h"
#include "sim/systems/abilities/character_ability_system.h"
#include "sim/systems/clock.h"
#include "sim/systems/damage/healing.h"
#include "sim/systems/damage/invulnerability_system.h"
#include "sim/values/fp_exts.h"

namespace detrix {

const Character* CharacterAbilitySystem::closestTargetForGhostAbility(const Frame& f, const Character& character,
                                                                      const CharacterAbilityGhost& ghost) {
    const FP sqrReach = FPExts::square(ghost.range * character.techs(f).ghostAbilityRangeMultiplier);
    auto nearest = Closest<>::initial<const Character*>();
    for (const Character& other : f.GetAllCharacters()) {
        // Enemies are left out only if the character has a team; without one, this test rules
        // nobody out but itself and those that cannot interact.
        if (&other == &character || !other.canInteract() || (character.team.isSome() && character.isEnemyWith(other)))
            continue;
        Closest<>::update(nearest, &other, other.transform2D.position, character.transform2D.position,
                          [&](FP sqrDistance) { return sqrDistance <= sqrReach; });
    }
    return nearest.unsafeGet().a;
}

EntityRefCharacter CharacterAbilitySystem::closestTargetForGhostAbilityEntityRef(const Frame& f,
                                                                                 const Character& character,
                                                                                 const CharacterAbilityGhost& ghost) {
    const Character* host = closestTargetForGhostAbility(f, character, ghost);
    return host ? host->entityRef() : EntityRefCharacter::None;
}

void CharacterAbilitySystem::enterHost(Frame& f, Character& character, EntityRefCharacter host,
                                       const CharacterAbilityGhost& ghost) {
    const Technologies& techs = character.techs(f);
    // The share is of the character's own maximum, not the host's: 0.25 with a maximum of 200
    // heals 50.
    if (const FP share = techs.ghostHealPercentOfOwnHealthOnAbilityActivate; share > 0) {
        Functions::heal(f, character, FPMath::roundToInt(share * character.maxHp(false, techs)), true, HealType::Ghost);
    }
    character.setNewHostForGhostsInside(f, host);
    character.resetWeaponEffects();
    // Handlers of this signal run after the host is set and before the switch to the default
    // weapon.
    f.Signals().GhostModeEntered(character, ghost);
    character.switchToDefaultWeapon(f, Character::SwitchToDefaultWeaponReason::AbilityStarted);
}

void CharacterAbilitySystem::updateGhost(Frame& f, Character& character, const CharacterAbilityGhost& ghost) {
    Character* host = f.GetCharacter(character.ability.insideOfCharacter);
    // A host that is gone or dead ends the ability before its position or health is used.
    if (!host || !host->isAlive()) return deactivate(f, character, ghost);

    FPVector2& position = character.transform2D.position;
    const FPVector2 hostPosition = host->transform2D.position;
    if (character.ability.moveInsideAnimationDone) {
        position = hostPosition;
        // Ghosts with the same period come due on the same frame, as the game clock sets the
        // ticks. The first one processed heals the host and records it; the others stop here. Two
        // ghosts in one host thus heal it once, and an entry still present at the next tick would
        // block that heal as well.
        if (!isEvery(f, ghost.healEveryXFrames) ||
            std::ranges::count(healedCharactersByGhostCache_, host->entityRef()) > 0)
            return;
        healedCharactersByGhostCache_.push_back(host->entityRef());
        // A host at exactly its maximum gets the overheal amount; one point below, it gets the
        // normal amount.
        const bool belowMaximum = character.health.hp < host->maxHp(false, host->techs(f));
        Functions::heal(f, *host, belowMaximum ? ghost.healAmountNormal : ghost.healAmountOverheal, true,
                        HealType::Ghost);
    } else if (distanceSquared(position, hostPosition) <= FPExts::square(ghost.rangeSetAnimationFinished)) {
        // Close enough, the ghost snaps to the host. Healing can start with the next update at the
        // earliest, since this one only sets the flag.
        position = hostPosition;
        character.ability.moveInsideAnimationDone = true;
    } else {
        const int32_t elapsed = f.NumberGame() - character.ability.startingFrame(ghost, character.techs(f));
        // The speed is read from a curve by the time since the ability started, so it can change
        // during the flight. The host's current position is the goal each time, as the host may
        // move.
        const FP speed = ghost.goInsideRate.at(safeDivide(elapsed, ghost.goInsideRateSpeedup.frames));
        position = moveTowards(position, hostPosition, speed * f.DeltaTime());
    }
}

void CharacterAbilitySystem::leaveHost(Frame& f, Character& character, const CharacterAbilityGhost& ghost) {
    InvulnerabilitySystem::makeCharacterInvulnerable(character, f.NumberGame(), ghost.invincibilityAfterBodyLeave);
    character.waitStateMelee = None;
}

} // namespace detrix
