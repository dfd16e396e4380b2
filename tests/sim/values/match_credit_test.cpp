// The credit's rules where the two sides' former forms parted: single precision, halves, the widths of sums.
#include "sim/values/match_credit.h"

#include <cmath>

#include <gtest/gtest.h>

namespace detrix::credit {
namespace {

// The largest 32-bit value, used where a sum or product kept in 32 bits would wrap round to
// something small.
constexpr std::uint32_t most = std::numeric_limits<std::uint32_t>::max();

TEST(MatchCredit, ScoresAreMultipliedInSinglePrecisionWithHalvesToEven) {
    // The float product lands exactly on 16.5, and the half goes to the even 16. The same product
    // in double is a hair above the half and would give 17.
    EXPECT_EQ(timesMultiplier(15, 1.1f), 16u) << "16.5 in single precision, not 16.500000000000004";
    // 4.5 goes down to 4 here and 7.5 goes up to 8 below. Rounding halves up would break the
    // first, rounding them down the second.
    EXPECT_EQ(timesMultiplier(3, 1.5f), 4u);
    EXPECT_EQ(timesMultiplier(5, 1.5f), 8u);
    EXPECT_EQ(timesMultiplier(10, -1.0f), 0u);
    EXPECT_EQ(timesMultiplier(most, 2.0f), most);
    EXPECT_EQ(totalScore(10, true, 0.5f), 5u);
    EXPECT_EQ(totalScore(10, false, 0.5f), 10u) << "a lost match multiplies by 1";
    // 16'777'217 is 2^24 + 1, which a float can't hold: a lost match passed through a
    // multiplication by 1.0f would come back as 16'777'216.
    EXPECT_EQ(totalScore(16'777'217, false, 1.5f), 16'777'217u) << "exactly, past single precision's integers";
}

TEST(MatchCredit, KeysCountEveryThresholdReachedWithinThePool) {
    const std::vector<std::pair<std::uint32_t, std::uint32_t>> table = {{100, 1}, {200, 1}, {300, 2},
                                                                        {400, 1}, {500, 3}, {600, 1}};
    const auto keys = [&](std::uint32_t score, std::uint32_t pool) {
        return keysForScore(
            1, table, [](const auto& e) { return e.first; }, [](const auto& e) { return e.second; }, score, pool);
    };
    // The leading 1 is granted whatever the score, and each threshold reached adds its own keys: 1
    // + 1 + 1 + 2 = 5 for 350. The pool is applied to the sum, so with 3 in it the result is 3.
    EXPECT_EQ(keys(350, 10), 5u);
    EXPECT_EQ(keys(350, 3), 3u);
    EXPECT_EQ(keys(300, 100), 5u) << "a threshold reached exactly counts";
    EXPECT_EQ(keys(0, 100), 1u);
    const std::vector<std::pair<std::uint32_t, std::uint32_t>> huge = {{0, most}, {0, most}};
    EXPECT_EQ(keysForScore(
                  1, huge, [](const auto& e) { return e.first; }, [](const auto& e) { return e.second; }, 0, most),
              most)
        << "no sum wraps";
}

TEST(MatchCredit, ADoublerDoublesWithoutWrappingAndIsUsedOnce) {
    EXPECT_EQ(doubled(7, true), 14u);
    EXPECT_EQ(doubled(7, false), 7u);
    // The expected value is built in 64 bits because `doubled` widens its result. `doubledClamped`
    // stays within 32 bits and stops at `most` instead.
    EXPECT_EQ(doubled(most, true), 2ull * most);
    EXPECT_EQ(doubledClamped(most, true), most);
    EXPECT_EQ(doublersAfter(std::int32_t{2}, true), 1);
    EXPECT_EQ(doublersAfter(std::int32_t{2}, false), 2);
    EXPECT_EQ(doublersAfter(std::int32_t{0}, true), 0) << "never below none";
}

TEST(MatchCredit, ThePoolGainsThroughSinglePrecisionWithinItsCap) {
    // The period is in milliseconds, while `poolKeysAt` takes elapsed seconds: 6 keys in 3'600'000
    // ms is one key every 600 seconds.
    const double rate = keysPerSecond(6, 3'600'000);
    EXPECT_DOUBLE_EQ(rate, 6.0 / 3600);
    EXPECT_TRUE(std::isinf(keysPerSecond(6, 0))) << "no period: the pool fills at once";
    EXPECT_EQ(poolKeysAt(3, 1, keysPerSecond(6, 0), 20), 20u);
    // 8700 / 600 is 14.5 and goes to the even 14; 9300 / 600 is 15.5 and goes to 16.
    EXPECT_EQ(poolKeysAt(0, 8700, rate, 100), 14u) << "14.500000000000002 is 14.5 in single precision: to even";
    EXPECT_EQ(poolKeysAt(0, 9300, rate, 100), 16u);
    EXPECT_EQ(poolKeysAt(3, 3600, rate, 5), 5u) << "the cap";
    EXPECT_EQ(poolKeysAt(3, -3600, rate, 100), 0u) << "a clock gone back takes keys, never below none";
}

TEST(MatchCredit, ALevelUpsTokensAreTheLevelTimesTheMultiplierRoundedDownPlusTheAddition) {
    // The arguments are multiplier, addition, level. 1.5 × 1 is cut to 1 before 2 is added, giving
    // 3. A sum below zero, -5 + 2, gives 0.
    EXPECT_EQ(levelUpResearchTokens(1.5f, 2, 1), 3u);
    EXPECT_EQ(levelUpResearchTokens(1.5f, 2, 3), 6u);
    EXPECT_EQ(levelUpResearchTokens(-1.0f, 2, 5), 0u);
}

TEST(MatchCredit, ThePoolsCapAddsTheExtensionsBoughtWithoutWrapping) {
    const std::vector<std::uint32_t> extensions = {10, 5, 20};
    const auto cap = [&](std::uint32_t base, std::uint64_t bought) {
        return poolCap(
            base, extensions, [](std::uint32_t keys) { return keys; }, bought);
    };
    // `bought` is how many extensions count, taken from the front of the list: two give 10 + 10 +
    // 5 = 25.
    EXPECT_EQ(cap(10, 0), 10u);
    EXPECT_EQ(cap(10, 2), 25u);
    EXPECT_EQ(cap(10, 3), 45u);
    EXPECT_EQ(cap(10, most), 45u) << "more bought than listed: all of them";
    EXPECT_EQ(cap(most - 12, 2), most) << "clamped, where a 32-bit sum wraps to 2";
}

TEST(MatchCredit, LevelsFollowTheTableAndThenTheGrowingStep) {
    struct Case {
        std::vector<std::uint32_t> table;
        std::uint32_t step, xp, level, xpInLevel;
        std::uint64_t levelCost;
    };
    // Each table entry is the cost of one level. Past the table the cost starts at `step` and
    // grows by `step` per level: with no table and a step of 100, level 0 costs 100 and level 1
    // costs 200, so 299 XP is level 1 with 199 of 200. A cost of 0 is passed at once, so {0, 10}
    // starts at level 1.
    const Case cases[] = {
        {{}, 100, 0, 0, 0, 100},          {{}, 100, 299, 1, 199, 200}, {{}, 100, 300, 2, 0, 300},
        {{50, 80}, 100, 130, 2, 0, 100},  {{0, 10}, 100, 0, 1, 0, 10}, {{}, 1, most, 92681, 37074, 92682},
        {{most}, most, most, 1, 0, most},
    };
    for (const Case& c : cases) {
        const auto reached = levelOf(c.table, c.step, c.xp);
        ASSERT_TRUE(reached) << c.xp;
        EXPECT_EQ(reached.get().level, c.level) << c.xp;
        EXPECT_EQ(reached.get().xpInLevel, c.xpInLevel) << c.xp;
        EXPECT_EQ(reached.get().levelCost, c.levelCost) << c.xp;
    }
    EXPECT_EQ(levelOf(std::vector<std::uint16_t>{7}, most, most).get().levelCost, most) << "one step past the table";
    // The step is refused even though 3 XP still lies inside the table's first level, which costs
    // 5.
    EXPECT_TRUE(levelOf(std::vector<std::uint32_t>{5}, 0, 3).isNone()) << "a step of 0 is no curve";
}

TEST(MatchCredit, AClimbReachesEachLevelAboveItsStartOnce) {
    const auto reached = [](std::uint32_t from, std::uint32_t to) {
        std::vector<std::uint64_t> levels;
        for (const std::uint64_t level : levelsReached(from, to)) levels.push_back(level);
        return levels;
    };
    EXPECT_EQ(reached(1, 4), (std::vector<std::uint64_t>{2, 3, 4}));
    EXPECT_EQ(reached(3, 3), std::vector<std::uint64_t>{});
    EXPECT_EQ(reached(5, 2), std::vector<std::uint64_t>{}) << "no level is reached going down";
    // The end is included, so a 32-bit counter stepping past `most` would wrap to 0 and never
    // finish.
    EXPECT_EQ(reached(most - 1, most), std::vector<std::uint64_t>{most});
}

} // namespace
} // namespace detrix::credit
