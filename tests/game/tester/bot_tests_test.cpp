/*
 * Runs real bot matches through the tester's ranking, benchmark and simulation functions and
 * checks what they return and what they log. The fixture swaps the shared randomLocalStart hook
 * for one that shortens matches, and its destructor puts the session's own function back, so the
 * hook must not be relied on outside a test. Results that a call doesn't return are read from the
 * recorded log, which ties these tests to the wording of its lines. The rating arithmetic and the
 * random draws are checked without the fixture.
 */
#include "game/tester/bot_tests.h"

#include <thread>

#include "game/support/game_test.h"
#include "reactive/support/recording_log.h"
#include "sim/bots/bot_system.h"
#include "sim/data/bots/move_to.h"
#include "sim/data/match/server_game_data.h"
#include "sim/maps/baked_map.h"
#include "sim/maps/game_content.h"

namespace game {
namespace {

using namespace BotTests;

MatchResults scores(std::int16_t a, std::int16_t b) {
    MatchResults results;
    results.teamA.score = a;
    results.teamB.score = b;
    return results;
}

/// The match session's random local match, cut to 20 seconds so that a ranking sees many.
StartParameters shortLocalMatch(const RandomLocalMatch& match) {
    StartParameters start = sessionRandomLocal(match);
    // The match has to be team based, since the result of asTeamBased is dereferenced unchecked.
    // The data is built anew with the same mode and teams, and the limit of 20 * 30 = 600 ticks is
    // what makes it short.
    const auto& teams = *start.serverGameData->asTeamBased();
    start.serverGameData = std::make_shared<ServerGameData::TeamBased>(
        teams.teamGameMode(), teams.teamA(), teams.teamB(), None, some(detrix::Duration(20 * 30)));
    return start;
}

class BotRuns : public DatabaseTest {
protected:
    // The last map that supports TeamDeathmatch wins. If none does, args.map stays unset, which
    // the first test asserts against before it plays.
    BotRuns() {
        randomLocalStart() = shortLocalMatch;
        for (const Handle<MapAsset>& map : KestrumDB::AllOf<MapAsset>()) {
            if (map->baked().supports(GameMode::TeamDeathmatch)) args.map = map;
        }
        args.gameMode = TeamGameMode::TeamDeathmatch;
        args.botsPerTeam = 2;
        args.gameEvents = std::make_shared<qel::replays::ThreadSafeGameEventsDispatcher>();
    }
    ~BotRuns() override { randomLocalStart() = sessionRandomLocal; }

    const BotData& bot(std::string_view name) const {
        return KestrumDB::content().catalog().get<BotData>(std::string(name));
    }

    // Finds the text anywhere within a single line, so a prefix that the log puts before the
    // message doesn't matter. The stopper thread below calls it while matches are still logging.
    bool logged(std::string_view text) const {
        return std::ranges::any_of(log.lines(), [&](const std::string& line) { return line.find(text) != line.npos; });
    }

    /// Ranks `bots` until a match has ended and logged its table, however long a match takes here.
    std::vector<std::pair<std::string, std::int32_t>> rankUntilAMatchEnds(const std::vector<BotWithName>& bots,
                                                                          std::uint64_t seed) {
        std::stop_source stop;
        // The stopper runs beside rankBots, which blocks this thread. It is declared after the
        // stop source, so on return it is joined before the source it uses is destroyed. The five
        // minutes bound a run in which no table is ever logged.
        std::jthread stopper([&] {
            const auto longest = std::chrono::steady_clock::now() + std::chrono::minutes(5);
            while (!logged("   0 - ") && std::chrono::steady_clock::now() < longest)
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            stop.request_stop();
        });
        return rankBots(stop.get_token(), args, bots, seed);
    }

    Args args;
    support::RecordingLog log;
};

TEST(BotTests, EloMovesRatingsByTheOutcome) {
    EXPECT_EQ(outcomeValue(scores(3, 2)), 1);
    EXPECT_EQ(outcomeValue(scores(2, 3)), 0);
    EXPECT_EQ(outcomeValue(scores(4, 4)), 0.5f);
    EXPECT_DOUBLE_EQ(expectationToWin(1500, 1500), 0.5);
    // A lead of 400 points makes the odds ten to one: 1 / (1 + 10^-1) = 1 / 1.1, about 0.91.
    EXPECT_DOUBLE_EQ(expectationToWin(1900, 1500), 1 / 1.1);

    const struct {
        std::int32_t r1, r2;
        float outcome;
        std::int32_t after1, after2;
    } cases[] = {
        {1500, 1500, 1, 1516, 1484}, {1500, 1500, 0.5f, 1500, 1500}, {1500, 1500, 0, 1484, 1516},
        {1600, 1500, 1, 1611, 1489}, {1600, 1500, 0.5f, 1596, 1504}, {1600, 1500, 0, 1580, 1520},
    };
    // The binding copies each row, as calculateELO writes the new ratings into its first two
    // arguments. Up to 32 points move, times outcome minus expectation, with the fraction dropped:
    // 1600 against 1500 expects about 0.64, so a win gives 32 * 0.36 = 11.5, and 11 points pass
    // from one to the other.
    for (auto [r1, r2, outcome, after1, after2] : cases) {
        calculateELO(r1, r2, outcome);
        EXPECT_EQ(std::pair(r1, r2), std::pair(after1, after2)) << outcome;
    }
}

TEST_F(BotRuns, AMatchIsPlayedToItsEndOrUntilTheCallerStopsIt) {
    ASSERT_TRUE(args.map);
    testBots(args, 1, 1, 5);
    EXPECT_TRUE(logged("Result "));
    EXPECT_TRUE(logged("simulation end"));
    EXPECT_TRUE(logged("frames/s"));

    StartParameters start =
        shortLocalMatch({QGuid::random(), args.map, GameMode::TeamDeathmatch, 2, Rng(Rng::Seed(3))});
    // Emptied here so that the guid checked at the end can only have come from runSimulation,
    // which fills in the caller's config.
    start.runtimeConfig.SimulationConfig = {};
    int updates = 0;
    // The callback returns true on its first call, and that ends the run: one update, and results
    // without scores or a map name. An empty map thus tells a stopped match from one that was
    // played out.
    const MatchResults stopped = runSimulation(start.runtimeConfig, start.serverGameData, start.deterministicConfig,
                                               *args.gameEvents, {}, 1, [&](const Frame&) { return ++updates > 0; });
    EXPECT_EQ(updates, 1);
    EXPECT_EQ(stopped.teamA.score, 0);
    EXPECT_EQ(stopped.teamB.score, 0);
    EXPECT_TRUE(stopped.teamA.map.empty());
    EXPECT_FALSE(start.runtimeConfig.SimulationConfig.guid.empty());

    EXPECT_GT(benchmark(args.map, args.gameMode), 1);
}

TEST_F(BotRuns, NewMoveWeightsPlaySixMatchesForTeamB) {
    const float rank = rankNewSystemBot(args, MoveTo());
    EXPECT_GE(rank, 0);
    EXPECT_LE(rank, 6);
    // Doubling a sum of halves gives a whole number, so the cast to int must lose nothing: 3.5
    // becomes 7, while 3.3 would become 6.6 and fail.
    EXPECT_EQ(static_cast<int>(rank * 2), rank * 2) << "each match scores 0, 0.5 or 1";
    EXPECT_TRUE(logged("Test 15 outcome"));
    EXPECT_TRUE(logged("Test 20 outcome"));
    // Each match scores what team B won of it: 1 for a win, 0.5 for a draw; the rank is their sum.
    int a = -1, b = -1, matches = 0;
    float sum = 0;
    for (const std::string& line : log.lines()) {
        int difficulty = 0;
        float score = 0;
        if (const auto at = line.find("> Result "); at != line.npos) {
            ASSERT_EQ(std::sscanf(line.c_str() + at, "> Result %d %d", &a, &b), 2) << line;
        } else if (const auto test = line.find("> Test "); test != line.npos) {
            ASSERT_EQ(std::sscanf(line.c_str() + test, "> Test %d outcome %f", &difficulty, &score), 2) << line;
            EXPECT_EQ(score, a > b ? 0 : a < b ? 1 : 0.5f) << line << " after " << a << ":" << b;
            sum += score;
            ++matches;
        }
    }
    EXPECT_EQ(matches, 6);
    // Exact comparison of floats is fine here, because sums of 0, 0.5 and 1 have no rounding
    // error.
    EXPECT_EQ(rank, sum);
}

TEST_F(BotRuns, AFailedMatchReachesTheCaller) {
    // The failure arises while the match is being set up. Both calls must let the exception
    // through instead of returning a rank or a speed.
    randomLocalStart() = [](const RandomLocalMatch&) -> StartParameters { fail("no match today"); };
    EXPECT_THROW(rankNewSystemBot(args, MoveTo()), Exception);
    EXPECT_THROW(benchmark(args.map, args.gameMode), Exception);
}

TEST_F(BotRuns, BotsAreRankedOnWorkerThreads) {
    const std::vector<BotWithName> bots{{&bot("easy"), "easy"}, {&bot("hard"), "hard"}, {&bot("expert"), "expert"}};
    // The same bot listed twice is refused. The default stop token can never be stopped, so the
    // refusal has to come without waiting for a stop.
    EXPECT_THROW(rankBots({}, args, {bots[0], bots[0]}, 1), ArgumentException);

    // Each finished match logs the table: the ranking stops once one has.
    const auto ranked = rankUntilAMatchEnds(bots, 7);
    ASSERT_EQ(ranked.size(), 3u);
    // Ascending by rating, so the weakest bot comes first.
    EXPECT_TRUE(std::ranges::is_sorted(ranked, {}, &std::pair<std::string, std::int32_t>::second));
    EXPECT_TRUE(logged("ordered\n"));
    EXPECT_TRUE(logged("   0 - ")) << "no match ended within the run";
}

TEST_F(BotRuns, TwoBotsTradeThePointsTheyStartedWith) {
    // Two bots meet only each other: every match moves as many points to one as it takes from the other.
    const auto ranked = rankUntilAMatchEnds({{&bot("easy"), "easy"}, {&bot("hard"), "hard"}}, 11);
    // Without a finished match both ratings would still be 1500 and the sum below would hold
    // without proving anything.
    ASSERT_TRUE(logged("   0 - ")) << "no match ended within the run";
    ASSERT_EQ(ranked.size(), 2u);
    EXPECT_EQ(ranked[0].second + ranked[1].second, 2 * 1500);
}

TEST_F(BotRuns, TheBenchmarkPlaysFourBotsATeamWithItsOwnSeed) {
    std::vector<RandomLocalMatch> asked;
    // The hook refers to the local vector until the fixture's destructor replaces it, so no match
    // may start after this body ends.
    randomLocalStart() = [&](const RandomLocalMatch& match) {
        asked.push_back(match);
        return shortLocalMatch(match);
    };
    EXPECT_GT(benchmark(args.map, args.gameMode), 0);
    ASSERT_EQ(asked.size(), 1u);
    // Four bots on each of two teams, although args.botsPerTeam is 2: benchmark is given just the
    // map and the mode.
    EXPECT_EQ(asked[0].bots, 8);
    EXPECT_EQ(asked[0].rng.seed(), Rng::Seed(1337));
    EXPECT_EQ(asked[0].teamABotDifficulty, None);
    EXPECT_EQ(asked[0].teamBBotDifficulty, None);
}

TEST(BotTests, RandomIdsAndRatingsMayBeDrawnOnManyThreads) {
    std::vector<std::jthread> threads;
    std::atomic<int> outOfRange = 0;
    for (int thread = 0; thread < 8; ++thread) {
        threads.emplace_back([&] {
            for (int draw = 0; draw < 200; ++draw) {
                QGuid::random();
                const MMR rating = MMR::random();
                if (rating.mmr < 1250 || rating.mmr > 1749) ++outOfRange;
            }
        });
    }
    // Destroying a jthread joins it, so the count is final when it is read. The join can't be left
    // to the end of the scope either: outOfRange is declared after the threads and would be
    // destroyed before them.
    threads.clear();
    EXPECT_EQ(outOfRange, 0);
}

} // namespace
} // namespace game
