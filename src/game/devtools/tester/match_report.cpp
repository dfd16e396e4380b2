/*
 * Turns the final frame and the match results into a JSON string. It first copies what it needs
 * from each character into rows, sorts them, and then builds the player objects in that order, so
 * the output's order carries the ranking. Team scores come from the results, everything else from
 * the frame.
 */
#include "game/devtools/tester/match_report.h"

#include <algorithm>

#include "core/json/json.h"
#include "sim/data/assets/weapon_data.h"
#include "sim/data/match/server_game_data.h"
#include "sim/state/entities/character.h"
#include "sim/state/frame.h"

namespace game {

std::string matchReportJson(std::string_view map, const Frame& f, const MatchResults& results) {
    struct Row {
        std::string name;
        Option<Team> team;
        std::uint32_t points;
        std::int32_t kills, deaths;
        bool bot;
        std::string weapon;
        JsonList weaponsUsed;
    };
    std::vector<Row> rows;
    for (const Character& character : f.GetAllCharacters()) {
        const auto& stats = character.stats(f);
        // Null when the character holds no ranged weapon or its asset is not found; the row then
        // gets an empty name.
        const RangedWeaponData* held = character.inventory.ranged.weapon.asset();
        JsonList used;
        for (const WeaponXP& entry : stats.weaponXPs) {
            // Entries without experience are left out, as are those whose weapon does not resolve
            // to an asset.
            if (const RangedWeaponData* weapon = entry.weapon.asset(); weapon && entry.xp > 0)
                used.push_back(weapon->name);
        }
        rows.push_back({character.name(f), character.team.toOption(), stats.teamPointsUInt(), stats.kills, stats.deaths,
                        character.isBot(), held ? held->name : std::string(), std::move(used)});
    }
    // A stable sort keeps characters with equal points in the frame's order: points 5, 9, 5 become
    // 9, first 5, second 5.
    std::ranges::stable_sort(rows, [](const Row& a, const Row& b) { return a.points > b.points; });
    JsonList players;
    for (const Row& row : rows) {
        JsonObject player{{"name", row.name},
                          {"points", row.points},
                          {"kills", row.kills},
                          {"deaths", row.deaths},
                          {"bot", row.bot},
                          {"weapon", row.weapon},
                          {"weaponsUsed", row.weaponsUsed}};
        // A character without a team has no "team" key at all, rather than an empty one.
        if (row.team) player.set("team", toText(row.team.get()));
        players.push_back(std::move(player));
    }
    const std::int16_t a = results.teamA.score, b = results.teamB.score;
    JsonObject report{
        {"map", map}, {"mode", toText(f.serverGameData().gameMode())}, {"teamAScore", a}, {"teamBScore", b}};
    // Scores of 3 and 3 give "draw", 5 and 3 give "A", 3 and 5 give "B".
    if (f.serverGameData().isTeamBased()) report.set("winner", a == b ? "draw" : a > b ? "A" : "B");
    report.set("players", std::move(players));
    return Json::Serialize(report);
}

} // namespace game
