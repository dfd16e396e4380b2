/*
 * Builds the JSON text for one match from a frame and its results. One row is gathered per
 * character, copies of the scoreboard part are sorted by the scoreboard's own function, and each
 * sorted entry is then joined to its row again to fetch the weapons.
 */
#include "game/tester/match_report.h"

#include <algorithm>

#include "core/json/json.h"
#include "game/screens/victory/match_player_data.h"
#include "sim/data/assets/weapon_data.h"
#include "sim/data/match/server_game_data.h"
#include "sim/state/entities/character.h"
#include "sim/state/frame.h"

namespace game {

std::string matchReportJson(std::string_view map, const Frame& f, const MatchResults& results, bool finished) {
    // The scoreboard's data with the weapon details beside it, which the sort does not know about.
    struct Row {
        VictoryMatchPlayerData shown;
        std::string weapon;
        JsonList weaponsUsed;
    };
    std::vector<Row> rows;
    for (const Character& character : f.GetAllCharacters()) {
        const auto& stats = character.stats(f);
        const RangedWeaponData* held = character.inventory.ranged.weapon.asset();
        JsonList used;
        for (const WeaponXP& entry : stats.weaponXPs) {
            // Weapons without an asset or without experience gained are left out of the list.
            if (const RangedWeaponData* weapon = entry.weapon.asset(); weapon && entry.xp > 0)
                used.push_back(weapon->name);
        }
        VictoryMatchPlayerData shown;
        shown.name = character.name(f);
        shown.team = character.team;
        shown.teamPoints = stats.teamPointsUInt();
        shown.kills = stats.kills;
        shown.deaths = stats.deaths;
        shown.isBot = character.isBot();
        // A character that holds no ranged weapon gets an empty name, so the "weapon" key is
        // present for everyone.
        rows.push_back({std::move(shown), held ? held->name : std::string(), std::move(used)});
    }
    const GameMode mode = f.serverGameData().gameMode();
    const bool teamBased = f.serverGameData().isTeamBased();
    // In the scoreboard's order, and with its columns: a Deathmatch has no points, only kills.
    std::vector<VictoryMatchPlayerData> order;
    for (const Row& row : rows) order.push_back(row.shown);
    sortVictoryRows(order, teamBased);
    const bool showsPoints = mode != GameMode::Deathmatch;
    JsonList players;
    for (const VictoryMatchPlayerData& shown : order) {
        // The sorted list holds the same names as the rows still left, so the search finds one
        // each time.
        const auto row = std::ranges::find_if(rows, [&](const Row& r) { return r.shown.name == shown.name; });
        JsonObject player{{"name", shown.name}};
        if (showsPoints) player.set("points", shown.teamPoints);
        player.set("kills", shown.kills);
        player.set("deaths", shown.deaths);
        player.set("bot", shown.isBot);
        player.set("weapon", row->weapon);
        player.set("weaponsUsed", row->weaponsUsed);
        if (shown.team.isSome()) player.set("team", toText(shown.team.value()));
        players.push_back(std::move(player));
        // A used row is removed, so a second character of the same name takes another row. It has
        // to come last, as it ends the use of the iterator.
        rows.erase(row);
    }
    JsonObject report{{"map", map}, {"mode", toText(mode)}, {"finished", finished}};
    if (teamBased) {
        const std::int16_t a = results.teamA.score, b = results.teamB.score;
        report.set("teamAScore", a);
        report.set("teamBScore", b);
        // Scores of 5 and 3 give "A", 3 and 3 give "draw". An unfinished match reports its scores
        // but no winner.
        if (finished) report.set("winner", a == b ? "draw" : a > b ? "A" : "B");
    }
    report.set("players", std::move(players));
    return Json::Serialize(report);
}

} // namespace game
