#include <set>

#include <gtest/gtest.h>

#include "core/json/json.h"
#include "server/content/game_content.h"
#include "server/game/rules.h"
#include "server/local_server.h"
#include "server/matchmaking/match_assembly.h"
#include "server/playback/match_playback.h"
#include "server/support/recorded_match.h"
#include "server/support/server_fixture.h"

namespace server::testing {
namespace {

const GameContent& content() {
    static const auto loaded = GameContent::load(defaultContentDir(), defaultContentDir().parent_path());
    return *loaded;
}

/// A new player's match of `mode` against bots, as the matchmaker makes it, half a minute long.
std::pair<std::string, JsonNode> soloMatch(const std::string& mode) {
    Random random(7);
    const std::string id = "00000000-0000-4000-8000-000000000001";
    PlannedMatch match{mode, false, "eu", {}};
    match.tickets.push_back({id, {id}, {mode}});
    const std::map<std::string, PlayerState> players = {{id, newPlayerState(content(), 1'800'000'000, random)}};
    return assembleMatch(content(), match, players, MatchmakingOptions{.teamSize = 4, .timeLimitFrames = 30 * 60},
                         random)
        .front();
}

/// Every kind of quest in its JSON form, with the new player's character and weapon and another of each.
std::vector<std::string> everyKind(const std::string& mode) {
    const std::string rook = assetGuid("characters/rook"), pistol = assetGuid("weapons/pistol");
    std::vector<std::string> kinds;
    for (int code = 0; code <= 25; ++code) {
        if (code != 3 && code != 4 && code != 7 && code != 11 && code != 13) kinds.push_back(std::to_string(code));
    }
    for (const std::string& played : {mode, std::string(mode == "payload" ? "harvest" : "payload")}) {
        kinds.push_back(R"([3, ")" + played + R"("])");
        kinds.push_back(R"([13, ")" + played + R"("])");
    }
    for (const std::string& guid : {rook, assetGuid("characters/floe")}) kinds.push_back(R"([4, ")" + guid + R"("])");
    for (const std::string& guid : {pistol, assetGuid("weapons/flamethrower")}) {
        kinds.push_back(R"([7, ")" + guid + R"("])");
        kinds.push_back(R"([11, ")" + guid + R"("])");
    }
    return kinds;
}

TEST(QuestDeeds, TheServerCountsEachQuestOfAPlayedMatchAsItsClientCounts) {
    // A stored progress of 0, and one that the match's amounts are added to.
    constexpr std::uint32_t storedValues[] = {0, 7};
    std::set<std::string> moved;
    for (const std::string mode : {"capture-the-flag", "payload", "bombing-run", "conquest"}) {
        const auto [user, matched] = soloMatch(mode);
        const std::vector<std::string> kinds = everyKind(mode);
        std::vector<DailyQuests> sets;
        std::vector<std::array<std::pair<std::string, std::uint32_t>, 3>> asked;
        for (const std::uint32_t stored : storedValues) {
            for (std::size_t i = 0; i < kinds.size(); i += 3) {
                std::array<std::pair<std::string, std::uint32_t>, 3> three;
                std::string json = "{";
                for (std::size_t k = 0; k < 3; ++k) {
                    three[k] = {kinds[(i + k) % kinds.size()], stored};
                    json += format(R"({0}"{1}": [{2}, 100000, {3}])", k ? "," : "", "emh"[k], stored, three[k].first);
                }
                sets.push_back(questsOfJson(json + "}"));
                asked.push_back(three);
            }
        }
        const RecordedMatch recorded = recordMatch(std::vector<Joined>{{user, matched}}, 1, sets);
        const PlayedMatch played = playMatch(describeMatch(matched), readReportedInputs(recorded.inputs, 1'000'000),
                                             detrix::QGuid::fromStringAllocatingThrowing(user));
        ASSERT_TRUE(played.deeds.ended) << mode;

        for (std::size_t set = 0; set < sets.size(); ++set) {
            for (std::size_t k = 0; k < 3; ++k) {
                const auto& [kind, stored] = asked[set][k];
                const std::int64_t counted =
                    integerAt(recorded.questProgress[set], std::array{"easy", "medium", "hard"}[k]);
                const std::uint32_t given = questProgressAfter(Json::Deserialize(kind), stored, played.deeds);
                // Score quests are not counted by the client; the server allows the match's team points for them.
                if (kind == "1") {
                    EXPECT_EQ(counted, stored) << mode;
                    EXPECT_EQ(given, stored + played.deeds.teamPoints) << mode;
                    continue;
                }
                EXPECT_EQ(given, counted) << mode << ", quest " << kind << " from " << stored;
                if (given > stored) moved.insert(kind);
            }
        }
        EXPECT_TRUE(moved.contains(R"([3, ")" + mode + R"("])")) << mode;
    }
    // What the simulation tells and what the end of the match decides, over the matches.
    const std::string pistol = assetGuid("weapons/pistol");
    for (const std::string& kind :
         {std::string("0"), std::string("2"), std::string("6"), R"([7, ")" + pistol + R"("])",
          R"([11, ")" + pistol + R"("])", R"([4, ")" + assetGuid("characters/rook") + R"("])"})
        EXPECT_TRUE(moved.contains(kind)) << kind;
}

TEST(QuestDeeds, StepsAfterTheMatchHasShutDownAreNotPlayed) {
    const auto [user, matched] = soloMatch("payload");
    RecordedMatch recorded = recordMatch(std::vector<Joined>{{user, matched}});
    const auto player = detrix::QGuid::fromStringAllocatingThrowing(user);
    const PlayedMatch shown = playMatch(describeMatch(matched), readReportedInputs(recorded.inputs, 1'000'000), player);
    ASSERT_TRUE(shown.ended);
    // Ten minutes more of the last twenty seconds' moves, as a report padded to cost the server its longest match.
    constexpr std::size_t repeated = 20 * 30, added = 10 * 60 * 30;
    const std::size_t recordedTicks = recorded.ticks.size();
    for (std::size_t i = 0; i < added; ++i) {
        lockstep::DeterministicTickInputSet set = recorded.ticks[recordedTicks - repeated + i % repeated];
        set.tick = recorded.ticks.back().tick + 1;
        recorded.ticks.push_back(std::move(set));
    }
    const PlayedMatch padded =
        playMatch(describeMatch(matched), readReportedInputs(recorded.inputsFrom(0), 1'000'000), player);
    EXPECT_EQ(padded.steps, shown.steps);
    EXPECT_EQ(Json::Serialize(padded.results.toJsonObj()), Json::Serialize(shown.results.toJsonObj()));
    EXPECT_EQ(padded.deeds.deeds.size(), shown.deeds.deeds.size());
    // The client shuts the match down once its time has slowed to a stop, some seconds after the end.
    EXPECT_LT(padded.lastStep, shown.steps + 30 * 30) << "of " << recorded.ticks.back().tick;
}

} // namespace
} // namespace server::testing
