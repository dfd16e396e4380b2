#include "game/devtools/tester/match_report.h"

#include "core/json/json.h"

namespace game {

std::string matchReportJson(const IServerGameData& match, const MatchResults& results) {
    JsonList users;
    for (const auto& [team, side] : {std::pair{"A", &results.teamA}, std::pair{"B", &results.teamB}}) {
        for (const auto& [id, stats] : side->map) {
            const ServerPlayerData* user = match.tryUser(id);
            users.push_back(
                JsonObject{{"name", user ? user->name : toText(id)}, {"team", team}, {"points", stats.teamPoints}});
        }
    }
    const std::int16_t a = results.teamA.score, b = results.teamB.score;
    const char* winner = a == b ? "draw" : a > b ? "A" : "B";
    return Json::Serialize(JsonObject{{"mode", toText(match.gameMode())},
                                      {"teamAScore", a},
                                      {"teamBScore", b},
                                      {"winner", winner},
                                      {"users", std::move(users)}});
}

} // namespace game
