#include <gtest/gtest.h>

#include "core/json/json.h"
#include "server/game/match_limits.h"
#include "server/game/rules.h"

namespace server {
namespace {

/// The shipped limits: per minute 3,000 team points, 30,000 weapon experience, 30,000 of an amount, 80 kills and
/// 360 other events.
constexpr MatchLimits limits{210, 120, 4, 3000, 30000, 30000, 80, 360};
constexpr std::uint32_t minute = 60 * 60;
constexpr std::uint32_t stored = 10;

/// A claim that raises the one quest of `type`, stored at 10, to `progress`.
struct Case {
    JsonNode type;
    std::uint32_t frames;
    std::size_t outcome;
    std::uint32_t teamPoints;
    std::uint32_t progress;
    bool plausible;
};

bool plausible(const Case& c) {
    PlayerState state;
    state.dailyQuests[0] = {some(stored), 1000000, c.type};
    // The other two are done and claimed: whatever is claimed of them counts for nothing.
    state.dailyQuests[1] = {None, 5, JsonNode(0u)};
    state.dailyQuests[2] = {None, 5, JsonNode(0u)};
    MatchClaim claim;
    claim.frames = c.frames;
    claim.outcome = c.outcome;
    claim.teamPoints = c.teamPoints;
    claim.questProgress = {c.progress, 1000000, 1000000};
    try {
        requirePlausibleQuests(limits, claim, state);
        return true;
    } catch (const RefusedException& refused) {
        EXPECT_EQ(refused.code, "implausible-result");
        return false;
    }
}

TEST(LateJoinersQuests, GrowNoMoreThanTheMinutesInTheMatchAllow) {
    const JsonNode kills(0u), win(6u), amount(2u), score(1u), played(3u), events(8u);
    const JsonNode killsOfAKind(JsonList{JsonNode(7u), JsonNode(std::string("rifle"))});
    const Case cases[] = {
        // Kills: 80 in each minute begun, and one minute at least.
        {kills, minute, 2, 0, stored + 80, true},
        {kills, minute, 2, 0, stored + 81, false},
        {kills, minute + 1, 2, 0, stored + 160, true},
        {kills, minute + 1, 2, 0, stored + 161, false},
        {kills, 0, 2, 0, stored + 80, true},
        {kills, 0, 2, 0, stored + 81, false},
        {killsOfAKind, 2 * minute, 2, 0, stored + 161, false},
        // Less than is stored claims nothing.
        {kills, minute, 2, 0, 0, true},
        // A win only when won: in a mode without teams, when the standings put the player first.
        {win, minute, 0, 0, stored + 1, true},
        {win, minute, 1, 0, stored + 1, false},
        {win, minute, 2, 0, stored + 1, false},
        {win, minute, 0, 0, stored + 2, false},
        {amount, 3 * minute, 2, 0, stored + 90000, true},
        {amount, 3 * minute, 2, 0, stored + 90001, false},
        // The team points claimed.
        {score, minute, 2, 500, stored + 500, true},
        {score, minute, 2, 500, stored + 501, false},
        {played, minute, 2, 0, stored + 1, true},
        {played, minute, 2, 0, stored + 2, false},
        {events, minute, 2, 0, stored + 360, true},
        {events, minute, 2, 0, stored + 361, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(plausible(c), c.plausible) << Json::Serialize(c.type) << " over " << c.frames << " frames, outcome "
                                             << c.outcome << ": " << c.progress;
    }
}

TEST(LateJoinersQuests, AreEachBoundByWhatTheirCodeCounts) {
    // A drawn minute with 500 team points, so that a win counts nothing and each bound differs from the others.
    enum : std::uint32_t { once = 1, noWin = 0, score = 500, kills = 80, events = 360, amount = 30000 };
    const std::uint32_t most[] = {
        kills,  score,  amount, once,  once,   amount, noWin,  kills,  events, events, // 0-9
        events, amount, events, noWin, events, events, events, amount, amount, amount, // 10-19
        events, kills,  kills,  kills, kills,  amount,                                 // 20-25
        events,                                                                        // a number that names no kind
    };
    for (std::uint32_t code = 0; code < std::size(most); ++code) {
        const bool withParameter = code == 3 || code == 4 || code == 7 || code == 11 || code == 13;
        const JsonNode type =
            withParameter ? JsonNode(JsonList{JsonNode(code), JsonNode(std::string("harvest"))}) : JsonNode(code);
        EXPECT_TRUE(plausible({type, minute, 1, score, stored + most[code], true})) << code;
        EXPECT_FALSE(plausible({type, minute, 1, score, stored + most[code] + 1, false})) << code;
    }
}

} // namespace
} // namespace server
