/*
 * Turns a simulation frame into the figures the HUD shows, keeping no state between calls. The
 * functions up to `playersDataOf` return values: the score line, a player's points and place, the
 * respawn countdown and the scoreboard rows. The outpost and pick-up functions instead push what
 * they read into the icon or the input object they are given. `placeOf` ranks by `pointsOf`, so a
 * place and the points beside it agree when both are asked with the same `teamBased`.
 */
#include "game/match/hud/team_scores.h"

#include <algorithm>
#include <cmath>

#include "game/input/local_input.h"
#include "game/match/player/player_controller.h"
#include "game/match/session/detrix_stats.h"
#include "progression/data/assets/character_data_asset.h"
#include "progression/data/assets/weapon_data_asset.h"
#include "progression/data/database/wrappers.h"
#include "reactive/log/log.h"
#include "sim/data/match/server_game_data.h"
#include "sim/state/frame.h"
#include "sim/state/frame_exts.h"

namespace game {

Option<TeamScores> teamScoresOf(const Frame& f, const Character& local, GameMode mode) {
    TeamScores scores;
    scores.max = f.pointsLimit();
    scores.mode = mode;
    switch (mode) {
        case GameMode::Deathmatch: {
            const auto& stats = local.stats(f);
            scores.left = stats.kills;
            scores.right = stats.deaths;
            return some(scores);
        }
        case GameMode::Defender: {
            const auto& defender = f.Global().gameModeState.defender();
            scores.left = defender.coreHP;
            // The wave index counts from zero, so index 0 is shown as wave 1.
            scores.right = defender.waveIndex + 1;
            return some(scores);
        }
        case GameMode::Tutorial:
            scores.left = f.Global().teamAScore;
            scores.right = f.Global().teamBScore;
            // The tutorial takes the player to be on team A without reading `local.team`, so it
            // gives scores even to a character without a team.
            scores.yourTeam = some(Team::A);
            scores.yourTeamOnLeft = true;
            return some(scores);
        default:
            // Must come before the `value()` calls below. The left figure is team A's for both
            // teams; at 3 to 5 a team B player still gets left 3, right 5, and `yourTeamOnLeft` is
            // false.
            if (local.team.isNone()) return None;
            scores.left = f.Global().teamAScore;
            scores.right = f.Global().teamBScore;
            scores.yourTeam = some(local.team.value());
            scores.yourTeamOnLeft = local.team.value() == Team::A;
            return some(scores);
    }
}

std::int32_t pointsOf(const Frame& f, const Character& character, bool teamBased) {
    const auto& stats = character.stats(f);
    return teamBased ? FPMath::floorToInt(stats.score) : stats.kills;
}

std::uint8_t placeOf(const Frame& f, const Character& local, bool teamBased) {
    const std::int32_t mine = pointsOf(f, local, teamBased);
    std::int32_t better = 0;
    for (const Character& c : f.GetAllCharacters()) {
        // The comparison is strict, so ties share a place and `local` doesn't count itself: points
        // 5, 5 and 3 give places 1, 1 and 3.
        if (c.team == local.team && pointsOf(f, c, teamBased) > mine) ++better;
    }
    return static_cast<std::uint8_t>(1 + better);
}

Option<std::int32_t> respawnSecondsOf(const Frame& f, const Character& local) {
    const auto left = local.respawnTimeLeft(f);
    if (!left) return None;
    // Rounds to the nearest second instead of up: 150 / 60 = 2.5 gives 2, 210 / 60 = 3.5 gives 4,
    // and 29 or less gives 0 while the player is still waiting.
    return some(static_cast<std::int32_t>(std::nearbyint(static_cast<double>(left.get()) / 60.0)));
}

std::vector<MatchPlayerData> playersDataOf(const Frame& f, const PlayerController& players,
                                           const Option<MatchResultsForKestrum>& results, GameMode mode) {
    std::vector<MatchPlayerData> rows;
    DetrixCharacterInstance* localInstance = nullptr;
    const Character* localCharacter = nullptr;
    // The local character is needed first, because `isLocal` of each row is found by comparing
    // entities with it.
    if (!players.localPlayer().getCharacters(&f, localInstance, localCharacter)) {
        vrk::Log::d().error(format("Unable to get {0} from {1}", "Character", "localPlayer"));
        return rows;
    }
    std::vector<const PlayerData*> all;
    for (const auto& remote : players.getRemotePlayers()) all.push_back(remote.get());
    all.push_back(&players.localPlayer());
    for (const PlayerData* player : all) {
        DetrixCharacterInstance* instance = nullptr;
        const Character* c = nullptr;
        if (!player->getCharacters(&f, instance, c)) continue;
        const auto& stats = c->stats(f);
        const ServerCharacterData& server = c->serverData(f);
        MatchPlayerData row;
        row.teamPoints = stats.teamPointsUInt();
        if (results) {
            // Results are matched by `type.id`. A player they don't list keeps the frame's points
            // and gets no weapon from here.
            if (const auto* entry = results.get().players.find(c->type.id)) {
                row.teamPoints = entry->teamPoints;
                if (entry->maybeWeaponWithMaxXp) {
                    row.weapon = GetKestrumAsset(entry->maybeWeaponWithMaxXp.get());
                }
            }
        }
        row.kills = stats.kills;
        row.deaths = stats.deaths;
        row.isLocal = c->entityRef() == localCharacter->entityRef();
        row.isBot = dynamic_cast<const ServerBotData*>(&server) != nullptr;
        row.team = c->team;
        row.name = QELDetrixGame::playerName(c->type.id).getOrElse("???");
        // The clamp comes before the cast: a level of -1 would otherwise turn into 4294967295.
        row.level = Level(static_cast<std::uint32_t>(std::max(server.userVisibleLevel(), 0)));
        row.mmrOpt = some(server.mmr);
        row.characterData = GetKestrumAsset(c->data);
        row.skinItems = server.skinnedCharacter.skinItems;
        if (server.pastSeasonFrame) row.frameIndex = some(server.pastSeasonFrame.get());
        rows.push_back(std::move(row));
    }
    // Remote players were collected before the local one, but the order the caller sees is the one
    // this sort leaves.
    sortVictoryRows(rows, GameModeExts::isTeamBased(mode));
    return rows;
}

OutpostOwner outpostOwnerOf(NullableTeam team, Team yourTeam) {
    if (team.isNone()) return OutpostOwner::NoOne;
    return team.value() == yourTeam ? OutpostOwner::YourTeam : OutpostOwner::Enemy;
}

void updateOutpostIcon(ConquestOutpostIcon& icon, const ConquestOutpostState& state, Team yourTeam) {
    icon.update(outpostOwnerOf(state.owner, yourTeam), state.normalizedProgress().asFloat(),
                state.progressByTeam(yourTeam));
}

void HighlightPickUpWeapon::update(const Frame& f, const Character& character, ILocalInput& localInput) {
    const bool pickUp = character.inventory.pickingUpWeapon.shouldPickUp(f);
    // Both calls are made on each update, also when there is nothing to pick up, so that an
    // earlier highlight and progress are cleared. The progress is either full or none.
    localInput.setHighlightOnButton(UIElement::PickUp, pickUp);
    localInput.setAutoWeaponPickupProgress(pickUp ? some(1.f) : Option<float>());
}

} // namespace game
