#pragma once

#include "game/match/hud/game_window.h"
#include "game/match/hud/match_player_data.h"
#include "sim/data/match/match_results.h"
#include "sim/state/records/game_mode_state.h"

namespace game {

class ILocalInput;
class PlayerController;

// What the HUD shows of the frame; the game controller calls these on every view update.

/// The score line's figures for `local` in a match of `mode`; none in a team mode for a character without a team.
Option<TeamScores> teamScoresOf(const Frame& f, const Character& local, GameMode mode);

/// Whole points in the team modes (the score, rounded down), kills in the others.
std::int32_t pointsOf(const Frame& f, const Character& character, bool teamBased);
/// 1 + the characters of `local`'s team (both without a team count as one) with strictly more points.
std::uint8_t placeOf(const Frame& f, const Character& local, bool teamBased);

/// The respawn countdown in whole seconds (halves to even), while `local` waits to respawn.
Option<std::int32_t> respawnSecondsOf(const Frame& f, const Character& local);

/// The rows of every player with a character, remote players first; `results` supplies the final team points and
/// weapons. Empty, with an error logged, while the local player has no character.
std::vector<MatchPlayerData> playersDataOf(const Frame& f, const PlayerController& players,
                                           const Option<MatchResultsForKestrum>& results, GameMode mode);

/// Your team, the enemy, or no one.
OutpostOwner outpostOwnerOf(NullableTeam team, Team yourTeam);
/// The outpost's HUD icon: its owner and its capture progress as `yourTeam` sees them.
void updateOutpostIcon(ConquestOutpostIcon& icon, const ConquestOutpostState& state, Team yourTeam);

/// Lights the pick-up button while the character is about to pick a weapon up.
namespace HighlightPickUpWeapon {
void update(const Frame& f, const Character& character, ILocalInput& localInput);
}

} // namespace game
