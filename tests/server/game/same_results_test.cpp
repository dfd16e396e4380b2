#include <gtest/gtest.h>

#include "core/json/json.h"
#include "server/game/match_check.h"

namespace server::testing {
namespace {

// The results of a match as a client reports them: each team's score, and the figures of each player on its map.
constexpr std::string_view replayed =
    R"({"teamA": {"score": 2, "map": {"p1": {"teamPoints": 40, "kills": 3}}}, "teamB": {"score": 0, "map": {}}})";

TEST(SameResults, TakeOnlyTheSameMembersWithTheSameValues) {
    const struct {
        const char* report;
        bool same;
    } cases[] = {
        // The same, in another order and with a number written otherwise.
        {R"({"teamB": {"map": {}, "score": -0}, "teamA": {"map": {"p1": {"kills": 3, "teamPoints": 40}}, "score": 2}})",
         true},
        {R"({"teamA": {"score": 3, "map": {"p1": {"teamPoints": 40, "kills": 3}}}, "teamB": {"score": 0, "map": {}}})",
         false},
        // One member more than the replay's, at the top, in a team, for a player and as a player.
        {R"({"teamA": {"score": 2, "map": {"p1": {"teamPoints": 40, "kills": 3}}}, "teamB": {"score": 0, "map": {}},
            "teamC": {}})",
         false},
        {R"({"teamA": {"score": 2, "bonus": 5, "map": {"p1": {"teamPoints": 40, "kills": 3}}},
            "teamB": {"score": 0, "map": {}}})",
         false},
        {R"({"teamA": {"score": 2, "map": {"p1": {"teamPoints": 40, "kills": 3, "keys": 9}}},
            "teamB": {"score": 0, "map": {}}})",
         false},
        {R"({"teamA": {"score": 2, "map": {"p1": {"teamPoints": 40, "kills": 3}}},
            "teamB": {"score": 0, "map": {"p2": {"teamPoints": 1, "kills": 0}}}})",
         false},
        // One member fewer.
        {R"({"teamA": {"score": 2, "map": {"p1": {"teamPoints": 40}}}, "teamB": {"score": 0, "map": {}}})", false},
    };
    const JsonNode replay = Json::Deserialize(replayed);
    for (const auto& [report, same] : cases) {
        const JsonNode claimed = Json::Deserialize(report);
        EXPECT_EQ(sameResults(claimed, replay), same) << report;
        EXPECT_EQ(sameResults(replay, claimed), same) << "the other way round: " << report;
    }
}

} // namespace
} // namespace server::testing
