/*
 * Has a client launch a campaign stage, records a match of it, and moves the test's clock on by
 * the match's length. Both `playStage` overloads end in `playStageWith`, which plays either one
 * given seed or searches for a recording that meets a condition. The other functions shorten the
 * matches and read the outcome or the credit from the JSON.
 */
#include "server/support/played_stage.h"

#include "server/support/server_fixture.h"

namespace server::testing {

LocalServerOptions shortMatches(LocalServerOptions options) {
    // 1800 frames, half a minute at 60 a second.
    options.matchmaking.timeLimitFrames = 30 * 60;
    return options;
}

// The player's team is the one whose map holds the id. With teamA at 3 and teamB at 1, a player of
// teamB gets 2. An id in neither map also gives 2.
std::size_t PlayedStage::outcome(const std::string& userId) const {
    for (const auto& [own, other] : {std::pair{"teamA", "teamB"}, std::pair{"teamB", "teamA"}}) {
        if (!at(played.results, own + std::string(".map")).asObject()->find(userId)) continue;
        const std::int64_t mine = integerAt(played.results, own + std::string(".score"));
        const std::int64_t theirs = integerAt(played.results, other + std::string(".score"));
        return mine > theirs ? 0 : mine == theirs ? 1 : 2;
    }
    return 2;
}

std::string creditIn(const JsonNode& login) {
    std::int64_t xp = 0;
    for (const JsonNode& upgradable : *at(login, "state.upgradables").asList()) xp += integerAt(upgradable, "xp");
    return format("tokens {0}, xp {1}, rating {2}", integerAt(login, "state.user.researchTokens"), xp,
                  integerAt(login, "mmr"));
}

namespace {

/// The moves of `seed`, or with `wanted` those of the first seed whose recording it takes.
PlayedStage playStageWith(ServerFixture& fixture, GameClient& client, std::int64_t& now, std::uint32_t stage,
                          std::uint32_t seed, const std::function<bool(const RecordedMatch&)>& wanted) {
    const std::string& user = client.userId;
    // Each launch draws its match, and in some no seed of the player's moves gives what is wanted: the stage is
    // launched again.
    for (int launch = 0; launch < (wanted ? 8 : 1); ++launch) {
        // Each try starts from the same `now`, which moves only once a recording is kept.
        fixture.server->setNow(now);
        const Reply launched = client.action("launch-campaign", {{"stage", stage}});
        if (launched.status != 200) throw std::runtime_error("launch-campaign: " + launched.body);
        // The quests that the client counts from, as its state holds them.
        const std::vector<DailyQuests> quests = {questsOf(client.login())};
        // With `wanted`, a `std::runtime_error` from the recording leads to the next launch: 8
        // launches of 12 seeds, so 96 matches at most. A launch that the server refuses throws
        // outside this block and ends the search at once.
        try {
            PlayedStage played{launched.json(), wanted ? recordMatchThat(user, launched.json(), wanted, quests)
                                                       : recordMatch(user, launched.json(), seed, quests)};
            now += played.played.seconds();
            fixture.server->setNow(now);
            return played;
        } catch (const std::runtime_error&) {
            if (!wanted) throw;
        }
    }
    throw std::runtime_error("no launch of the stage gave the match wanted");
}

} // namespace

PlayedStage playStage(ServerFixture& fixture, GameClient& client, std::int64_t& now, std::uint32_t stage,
                      std::uint32_t seed, bool won) {
    // With `won`, `seed` is not used: the search starts from the first seed.
    if (!won) return playStageWith(fixture, client, now, stage, seed, {});
    const std::string& user = client.userId;
    return playStage(fixture, client, now, stage, [&](const RecordedMatch& match) { return wonAndShot(match, user); });
}

PlayedStage playStage(ServerFixture& fixture, GameClient& client, std::int64_t& now, std::uint32_t stage,
                      const std::function<bool(const RecordedMatch&)>& wanted) {
    // The 1 is read only if `wanted` is empty, and then that seed is played once.
    return playStageWith(fixture, client, now, stage, 1, wanted);
}

} // namespace server::testing
