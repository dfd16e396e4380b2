/*
 * Feeds hand-made tickets to a matchmaker and polls it at chosen times, so no test waits on a real
 * clock. The polls must stay in order, since a matched ticket has left the queue when the next
 * poll comes. The region test queues nothing.
 */
#include "server/matchmaking/matchmaker.h"

#include <gtest/gtest.h>

namespace server {
namespace {

using namespace std::chrono_literals;

// Each ticket made below carries this time, so whatever is added to it in a poll is how long the
// tickets have waited.
const MatchClock::time_point start{};

MatchTicket ticket(std::string owner, std::vector<std::string> users, std::vector<std::string> modes,
                   bool ranked = false, std::vector<std::map<std::string, std::int64_t>> pings = {}) {
    return {std::move(owner), std::move(users), std::move(modes), ranked, std::move(pings), start};
}

Matchmaker makeMatchmaker() { return Matchmaker({2, 3, 1000ms}, {"eu", "us"}); }

TEST(Matchmaker, TwoOfOneModeMeetOnlineAtOnceAndOthersWaitForBots) {
    Matchmaker matchmaker = makeMatchmaker();
    ASSERT_TRUE(matchmaker.enqueue(ticket("a", {"a"}, {"payload", "conquest"})));
    // An owner with a ticket in the queue is refused a second one, even for a mode the first
    // already lists.
    ASSERT_FALSE(matchmaker.enqueue(ticket("a", {"a"}, {"payload"})));
    ASSERT_TRUE(matchmaker.enqueue(ticket("b", {"b"}, {"harvest"})));
    ASSERT_TRUE(matchmaker.enqueue(ticket("c", {"c"}, {"conquest"})));
    // Ranked players meet only ranked ones.
    ASSERT_TRUE(matchmaker.enqueue(ticket("d", {"d"}, {"conquest"}, true)));

    auto matches = matchmaker.poll(start);
    ASSERT_EQ(matches.size(), 1u);
    // The only mode that both tickets list, although "a" names payload first.
    EXPECT_EQ(matches[0].mode, "conquest");
    EXPECT_TRUE(matches[0].online);
    EXPECT_EQ(matches[0].users(), 2u);
    EXPECT_EQ(matches[0].tickets[0].owner, "a");
    EXPECT_EQ(matches[0].tickets[1].owner, "c");
    EXPECT_EQ(matchmaker.queued(), 2u);

    EXPECT_TRUE(matchmaker.poll(start + 999ms).empty());
    // Takes "b" out before its wait is over, so that only "d" is due at 1000 ms.
    ASSERT_TRUE(matchmaker.cancel("b"));
    EXPECT_FALSE(matchmaker.cancel("b"));
    matches = matchmaker.poll(start + 1000ms);
    ASSERT_EQ(matches.size(), 1u);
    EXPECT_EQ(matches[0].tickets[0].owner, "d");
    EXPECT_FALSE(matches[0].online);
    EXPECT_EQ(matchmaker.queued(), 0u);
}

TEST(Matchmaker, PartiesFillTheSeatsAndPlayOnlineEvenAlone) {
    Matchmaker matchmaker = makeMatchmaker();
    ASSERT_TRUE(matchmaker.enqueue(ticket("p1", {"a", "b", "c", "d"}, {"payload"})));
    ASSERT_TRUE(matchmaker.enqueue(ticket("p2", {"e", "f", "g"}, {"payload"})));
    // Seven players do not fit six seats: each party waits, then plays alone with bots, online.
    EXPECT_TRUE(matchmaker.poll(start).empty());
    ASSERT_TRUE(matchmaker.enqueue(ticket("h", {"h"}, {"payload"})));
    auto matches = matchmaker.poll(start);
    ASSERT_EQ(matches.size(), 1u);
    // Four of p1 and h. With p2 it would have been 3 + 1 = 4, so the count shows which party got
    // h.
    EXPECT_EQ(matches[0].users(), 5u);
    matches = matchmaker.poll(start + 1s);
    ASSERT_EQ(matches.size(), 1u);
    EXPECT_EQ(matches[0].tickets[0].owner, "p2");
    EXPECT_TRUE(matches[0].online);
}

TEST(Matchmaker, ChoosesTheRegionWhoseWorstPingIsLowest) {
    const Matchmaker matchmaker = makeMatchmaker();
    const struct {
        std::vector<std::map<std::string, std::int64_t>> pings;
        std::string region;
    } cases[] = {
        {{{{"eu", 100}, {"us", 30}}, {{"eu", 40}, {"us", 50}}}, "us"},
        {{{{"eu", 20}, {"us", 30}}, {{"eu", 40}, {"us", 50}}}, "eu"},
        // A region that one player did not measure is not chosen; with none measured by all, the first.
        {{{{"eu", 200}, {"us", 10}}, {{"eu", 40}}}, "eu"},
        {{{{"us", 10}}, {{"eu", 40}}}, "eu"},
        {{}, "eu"},
    };
    for (const auto& [pings, region] : cases) {
        // In the first case eu's worst is max(100, 40) = 100 and us's is max(30, 50) = 50, so us
        // wins; in the second eu has 40 against 50.
        EXPECT_EQ(matchmaker.chooseRegion({ticket("x", {"x"}, {"payload"}, false, pings)}), region);
    }
}

} // namespace
} // namespace server
