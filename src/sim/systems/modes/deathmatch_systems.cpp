/*
 * Both deathmatch modes run the shared spawn and respawn step on each update and adjust kills or
 * team score when a kill is signalled.
 */
#include "sim/systems/modes/deathmatch_systems.h"

#include "platform/lockstep/session/log.h"
#include "sim/state/frame_exts.h"

namespace detrix {

void GameModeDeathMatchSystem::UpdateGameMode(Frame& f, const DeathmatchSettings& settings) {
    simpleUpdate(f, settings.playerRespawnTime);
}

void GameModeDeathMatchSystem::CharacterKilled(Frame& f, Character& killer, Character& victim) {
    if (killer.isFriendWith(victim)) --killer.stats(f).kills;
}

void GameModeTDMSystem::UpdateGameMode(Frame& f, const TeamDeathMatchSettings& settings) {
    simpleUpdate(f, settings.playerRespawnTime);
}

void GameModeTDMSystem::CharacterKilled(Frame& f, Character& killer, Character& victim) {
    if (killer.team.isNone()) return gameLog().error("Character has no team, but is playing team based game!");
    const bool isEnemy = killer.isEnemyWith(victim);
    // Two enemies and one friend killed give the team 1 + 1 - 1 = 1; the early return above
    // guarantees that there is a team to credit.
    FrameExts::increaseTeamScore(f, killer.team.value(), isEnemy ? 1 : -1);
    if (!isEnemy) --killer.stats(f).kills;
}

} // namespace detrix
