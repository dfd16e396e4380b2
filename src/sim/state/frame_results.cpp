/*
 * Gathers two sets of match results in one pass over the frame's characters, without changing the
 * frame. Each character's weapon XP is condensed once by `summarizeWeapons`, and both sets draw on
 * that summary. The per-team set takes only characters with player data and a team, keyed by user
 * id, while the set for showing takes each character, keyed by its type.
 */
#include "platform/lockstep/session/log.h"
#include "sim/data/assets/character_data.h"
#include "sim/data/assets/weapon_data.h"
#include "sim/data/match/match_results.h"
#include "sim/data/match/runtime_player.h"
#include "sim/state/frame.h"

namespace detrix {
namespace {

// `best` stays empty when no known weapon has XP above zero.
struct WeaponSummary {
    MatchResults::WeaponXps xps;
    Option<RangedWeaponDataLink> best;
};

WeaponSummary summarizeWeapons(const Character& character, const PlayerStats& stats) {
    WeaponSummary summary;
    // A whole number, so a later weapon with the same whole part and any fraction takes the lead.
    int32_t bestXp = 0;
    for (const WeaponXP& entry : stats.weaponXPs) {
        // Skipped before the lookup, so an entry without XP may lack a weapon and logs no error.
        if (entry.xp == 0) continue;
        const RangedWeaponData* weapon = entry.weapon.asset();
        if (!weapon) {
            gameLog().error(format("Got weapon XP but we don't know for what weapon! xp={0}, character={1}, char={2}",
                                   entry.xp, character.EntityIndex(), character.type));
            continue;
        }
        summary.xps.map.set(weapon, entry.xpU());
        // XP of 7.8 sets `bestXp` to 7, so a later 7.2 still takes the lead, while a later 7 does
        // not.
        if (entry.xp <= bestXp) continue;
        bestXp = entry.xp.asInt();
        summary.best = some(RangedWeaponDataLink(weapon));
    }
    return summary;
}

} // namespace

std::pair<MatchResults, MatchResultsForKestrum> Frame::createMatchResults() const {
    MatchResults results{.teamA = {.score = Global().teamAScore}, .teamB = {.score = Global().teamBScore}};
    MatchResultsForKestrum shown;
    for (const Character& character : GetAllCharacters()) {
        const PlayerStats& characterStats = character.stats(*this);
        const uint32_t points = characterStats.teamPointsUInt();
        const CharacterDataLink played(character.data.asset());
        const WeaponSummary weapons = summarizeWeapons(character, characterStats);

        const RuntimePlayer* player = character.getPlayerData(*this);
        if (player && character.team.isSome()) {
            MatchResults::TeamResults& team = character.team == Team::A ? results.teamA : results.teamB;
            // A character created in frame 300 and read at 3900 is credited with 3600 frames.
            team.map.add(player->userId,
                         {points, played, Duration(NumberGame() - character.createdInFrame), weapons.xps});
        }
        shown.players.add(character.type.id, {points, played, weapons.best, character.isBot()});
    }
    return {std::move(results), std::move(shown)};
}

} // namespace detrix
