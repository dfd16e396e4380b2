/*
 * Computes what assets contribute to a running match: points for players, damage per frame and the
 * melee weapon in use. Scores and the damage pool are written in place, while the other methods
 * just compute an answer. The ability overrides fall back to the base method, which yields the
 * weapon from the character's data.
 */
#include "sim/data/assets/ability_data.h"
#include "sim/data/assets/character_data.h"
#include "sim/data/assets/game_config.h"
#include "sim/data/assets/item_data.h"
#include "sim/state/frame.h"

// The operations of assets that read or change a frame. The assets' other sources do not depend on the match state.

namespace detrix {

void GameConfig::PointsFor::apply(const detrix::Character& character, Frame& f) const {
    apply(character.stats(f), character.team, character.entityRef(), f);
}

void GameConfig::PointsFor::apply(PlayerStats& stats, NullableTeam actorTeam, EntityRef actor, Frame& f) const {
    stats.score += you;
    if (team == 0) return;
    for (const detrix::Character& other : f.GetAllCharacters()) {
        // Comparing entities keeps the actor, who already has its own points, from also getting
        // the team's share.
        if (other.team == actorTeam && EntityRef(other.entityRef()) != actor) other.stats(f).score += team;
    }
}

bool GameConfig::Harvest::isToken(const Item& item) const { return isToken(item.type.asset()); }

bool GameConfig::Conquest::shouldGivePointsThisFrame(const Frame& f) const {
    // With a period of 60 frames this holds on frames 60, 120 and so on.
    return safeRemainder(f.NumberGame(), givePointsEveryXFrames.roundedFrames()) == 0;
}

FP DamageOverTime::damage(const Frame& f, const BodyMaterialTypeData* maybeBodyMaterial) const {
    // One frame's share: 30 damage per second at 60 frames per second is 0.5, and a multiplier of
    // 2 makes it 1.
    return damagePerSecond / f.SimulationRate() * damageType->multiplierFor(maybeBodyMaterial);
}

void DamageOverTime::apply(const Frame& f, Health& health, const BodyMaterialTypeData* maybeBodyMaterial) const {
    // Each call adds one frame's damage to the pool, so a second call in the same frame would
    // double it.
    if (!health.invulnerable) health.damageOverTimePool += damage(f, maybeBodyMaterial);
}

const MeleeWeaponDataLink& CharacterAbility::meleeWeapon(const Frame&, const Character& character) const {
    return character.data->meleeWeapon;
}

const MeleeWeaponDataLink& CharacterAbilityDash::meleeWeapon(const Frame& f, const Character& character) const {
    return character.ability.active ? _meleeWeapon : CharacterAbility::meleeWeapon(f, character);
}

const MeleeWeaponDataLink& CharacterAbilityTeleport::meleeWeapon(const Frame& f, const Character& character) const {
    return character.ability.active ? _meleeWeapon : CharacterAbility::meleeWeapon(f, character);
}

const MeleeWeaponDataLink& CharacterAbilityGhost::meleeWeapon(const Frame& f, const Character& character) const {
    return character.isInGhostMode() ? ghostMeleeWeapon : CharacterAbility::meleeWeapon(f, character);
}

} // namespace detrix
