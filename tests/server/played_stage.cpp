/*
 * Launches a campaign stage on the test server, records the match it answers with, and moves the
 * server's clock on by that match's length.
 */
#include "played_stage.h"

#include "server_fixture.h"

namespace server::testing {

LocalServerOptions shortMatches(LocalServerOptions options) {
    options.matchmaking.timeLimitFrames = 30 * 60;
    return options;
}

// 0 is a win, 1 a draw and 2 a loss, also for a user in neither map. For one in teamB's map with
// scores 3 and 5, the first pair is skipped and the second gives 5 > 3, so 0.
std::size_t PlayedStage::outcome(const std::string& userId) const {
    for (const auto& [own, other] : {std::pair{"teamA", "teamB"}, std::pair{"teamB", "teamA"}}) {
        if (!at(played.results, own + std::string(".map")).asObject()->find(userId)) continue;
        const std::int64_t mine = integerAt(played.results, own + std::string(".score"));
        const std::int64_t theirs = integerAt(played.results, other + std::string(".score"));
        return mine > theirs ? 0 : mine == theirs ? 1 : 2;
    }
    return 2;
}

PlayedStage playStage(ServerFixture& fixture, GameClient& client, std::int64_t& now, std::uint32_t stage,
                      std::uint32_t seed, bool won) {
    fixture.server->setNow(now);
    const Reply launched = client.action("launch-campaign", {{"stage", stage}});
    if (launched.status != 200) throw std::runtime_error("launch-campaign: " + launched.body);
    const std::string& user = client.userId;
    // The quests that the client counts from, as its state holds them.
    const std::vector<DailyQuests> quests = {questsOf(client.login())};
    PlayedStage played{
        launched.json(),
        won ? recordMatchThat(
                  user, launched.json(), [&](const RecordedMatch& match) { return wonAndShot(match, user); }, quests)
            : recordMatch(user, launched.json(), seed, quests)};
    // 900 steps give 900 / 30 + 1 = 31 seconds. `now` is the caller's own variable, so a later
    // call starts after this match.
    now += played.played.seconds();
    fixture.server->setNow(now);
    return played;
}

} // namespace server::testing
