/*
 * Plays matches between bots in a plain loop, for speed measurements and for ratings. The
 * harnesses build their start parameters through `randomStart` and hand them to `runSimulation`,
 * which steps a local session until its match-ended event or a caller's predicate stops it.
 * `rankBots` runs many such matches on worker threads that share one `Ranking` under its lock. The
 * map and the session configuration are made ready on the calling thread before any worker starts,
 * because they are loaded on first use.
 */
#include "game/tester/bot_tests.h"

#include <chrono>
#include <cmath>
#include <mutex>
#include <thread>

#include "core/data/global_random.h"
#include "core/exts/collection_exts.h"
#include "core/functional/shared_function.h"
#include "game/match/session/session_config.h"
#include "platform/lockstep/session/session.h"
#include "progression/data/assets/simulation_config_asset.h"
#include "reactive/log/log.h"
#include "sim/bots/bot_system.h"
#include "sim/data/bots/move_to.h"
#include "sim/state/frame.h"
#include "sim/systems/detrix_game.h"

namespace game::BotTests {
namespace {

using qel::replays::ThreadSafeGameEvents;
using qel::replays::ThreadSafeGameEventsDispatcher;
using Clock = std::chrono::steady_clock;

// Simulated time, not waiting time: the loop passes it to each update and goes straight on to the
// next.
constexpr float secondsPerUpdate = 1;
constexpr int warmUpUpdates = 4;
constexpr std::uint64_t testSeed = 123456;
constexpr std::uint16_t noDifficulty = 65535;
constexpr std::int32_t benchmarkBotsPerTeam = 4;
constexpr std::uint64_t benchmarkSeed = 1337;
// Tested once per update, so a run overshoots this by up to the length of one update.
constexpr auto benchmarkLength = std::chrono::milliseconds(999);
constexpr std::int32_t startingRating = 1500;
constexpr double eloScale = 400;
constexpr double eloFactor = 32;
/// A match is started while this many or fewer run.
constexpr int mostActiveMatches = 10;
constexpr auto fullWait = std::chrono::milliseconds(10);

double secondsSince(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

// Zero stands for no frame yet, which lets frame counts be subtracted without a null check.
std::int32_t frameNumber(const FrameBase* frame) { return frame ? frame->Number() : 0; }

/// The map's loaded hook before a run and its disposed hook after it. The collision data of a map is built by its
/// `loaded`, which the asset database runs; it frees nothing of its own, so the disposed hook has nothing to do.
class PreparedMap {
public:
    explicit PreparedMap(const MapAsset& map) {
        KestrumDB::Init();
        // The result is dropped: the call is made here for its effect, ahead of the first match.
        map.Settings().staticIndex();
    }
};

// `botsPerTeam` counts one side, so 4 asks for 8 bots. The seed fixes the match's generator, while
// the user id is new on each call. A difficulty of None is passed through as None, which differs
// from passing `noDifficulty` as a number.
StartParameters randomStart(const Args& args, Option<std::uint16_t> teamA, Option<std::uint16_t> teamB,
                            std::uint64_t seed) {
    const auto difficulty = [](Option<std::uint16_t> value) {
        return value.map([](std::uint16_t number) { return BotDifficulty(number); });
    };
    return randomLocalStart()({QGuid::random(), args.map, TeamGameModeExts::toGameMode(args.gameMode),
                               2 * args.botsPerTeam, Rng(Rng::Seed(seed)), difficulty(teamA), difficulty(teamB)});
}

// The caller must hold a `PreparedMap` first, as `testBots` and `rankBots` do. Without a
// `finished` predicate the match runs to its end. `start` is a local of each call, so matches on
// several threads do not share the runtime configuration that `runSimulation` may write to.
MatchResults play(const Args& args, std::uint16_t teamADifficulty, std::uint16_t teamBDifficulty, std::uint64_t seed,
                  std::shared_ptr<EditorTestingArgs> editorTestingArgs, DeveloperSwitches switches) {
    StartParameters start = randomStart(args, some(teamADifficulty), some(teamBDifficulty), seed);
    start.runtimeConfig.Switches = std::move(switches);
    return runSimulation(start.runtimeConfig, start.serverGameData, start.deterministicConfig, *args.gameEvents,
                         std::move(editorTestingArgs), secondsPerUpdate);
}

/// What a ranking run shares with its workers.
struct Ranking {
    // Guards the generator, the ratings and `activeMatches` once workers run. `bots` is filled
    // before that and then only read.
    std::mutex lock;
    std::vector<BotWithName> bots;
    std::vector<std::pair<const BotData*, std::int32_t>> ratings;
    Rng rng;
    int activeMatches = 0;
    // A copy of `activeMatches`, written under the lock but readable without it, so that the
    // waiting loop in `rankBots` does not contend with the workers.
    std::atomic<int> activeSeen = 0;

    // The bot must be in the list, since the search result is used unchecked. The reference stays
    // valid because `ratings` stops growing before the first match. Once workers run, call it
    // under the lock.
    std::int32_t& ratingOf(const BotData* bot) {
        return std::ranges::find(ratings, bot, &std::pair<const BotData*, std::int32_t>::first)->second;
    }

    /// Bots by rating, equal ones in list order. Call it under the lock.
    std::vector<std::pair<std::string, std::int32_t>> ordered() {
        std::vector<std::pair<std::string, std::int32_t>> lines;
        for (const BotWithName& bot : bots) lines.emplace_back(bot.name, ratingOf(bot.data));
        std::ranges::stable_sort(lines, {}, &std::pair<std::string, std::int32_t>::second);
        return lines;
    }

    /// Each bot's rating above the lowest, in list order. Call it under the lock.
    std::string table() {
        // The list must not be empty, which `rankBots` makes sure of. Ratings of 1516 and 1484 are
        // shown as 32 and 0.
        const std::int32_t lowest =
            std::ranges::min(ratings, {}, &std::pair<const BotData*, std::int32_t>::second).second;
        std::string text;
        for (const BotWithName& bot : bots) {
            text += format("\n{0,4} - {1}", ratingOf(bot.data) - lowest, bot.name);
        }
        return text;
    }

    // The body of a worker. It takes the lock for a seed, plays without it so that matches
    // overlap, and takes it again to book the result.
    void playMatch(std::stop_token token, const Args& args, const BotData* botA, const BotData* botB) {
        std::uint64_t seed = 0;
        {
            const std::scoped_lock guard(lock);
            seed = rng.nextULong(rng);
        }
        // `botA` plays for team A and `botB` for team B, the order in which `outcomeValue` is read
        // below.
        const auto overrides = std::make_shared<EditorTestingArgs>(EditorTestingArgs{botA, botB});
        Option<MatchResults> result;
        try {
            result = some(play(args, 0, 0, seed, overrides, {}));
        } catch (const std::exception& error) {
            vrk::Log::d().error(format("A ranking match failed: {0}", error));
        }
        const std::scoped_lock guard(lock);
        // Lowered before the early return, so that a failed or cancelled match gives its place
        // back too; otherwise `rankBots` would wait for it until cancelled.
        --activeMatches;
        activeSeen = activeMatches;
        if (result.isNone() || token.stop_requested()) return;

        // Read only now, not when the match began: other matches may have moved both ratings in
        // the meantime, and writing back older values would undo them.
        std::int32_t r1 = ratingOf(botA), r2 = ratingOf(botB);
        calculateELO(r1, r2, outcomeValue(result.get()));
        ratingOf(botA) = r1;
        ratingOf(botB) = r2;
        if (vrk::Log::d().isInfo()) vrk::Log::d().info(table());
    }
};

} // namespace

StartParameters sessionRandomLocal(const RandomLocalMatch& match) {
    const auto local =
        Local::createRandomLocal(match.userId, match.map, match.gameMode, match.bots, None, None, None, match.rng,
                                 false, true, match.teamABotDifficulty, match.teamBBotDifficulty);
    const DetrixRunner::StartParameters start = local->detrixStartParameters();
    // A copy, because the player count below is this match's own and must not reach the shared
    // configuration.
    DeterministicSessionConfig config = *start.DeterministicConfig;
    // Counts users, not bots. `runSimulation` joins the session with this many players.
    config.PlayerCount = local->serverData()->userCount();
    return {start.RuntimeConfig, start.serverGameData, config};
}

std::function<StartParameters(const RandomLocalMatch&)>& randomLocalStart() {
    // Never freed, so the function can still be called while other statics are being destroyed.
    // The caller gets a reference and may assign another function through it.
    static auto* start = new std::function<StartParameters(const RandomLocalMatch&)>(sessionRandomLocal);
    return *start;
}

// Sets up the game and the session, listens for the end of the match, warms up and then updates in
// a tight loop. When `finished` stops it early, the results returned are still the default ones,
// because only the match-ended handler fills them.
MatchResults runSimulation(RuntimeConfig& runtimeConfig, std::shared_ptr<const IServerGameData> serverGameData,
                           const DeterministicSessionConfig& deterministicConfig,
                           ThreadSafeGameEventsDispatcher& gameEvents,
                           std::shared_ptr<EditorTestingArgs> editorTestingArgs, float secondsPerUpdate,
                           std::function<bool(const Frame&)> finished) {
    const auto callbacks = std::make_shared<DetrixGameCallbacks>();
    // No player input reaches the match; the bots play through the bot system.
    callbacks->PollInput = [](std::int32_t, std::int32_t) { return PolledInput{Input{}, InputFlags::None}; };
    // Has to come before the game and the session arguments below, which take the configuration
    // over as it is at that point. The choice is written into the caller's object.
    if (runtimeConfig.SimulationConfig.guid.empty()) {
        const auto configs = KestrumDB::AllOf<SimulationConfigAsset>();
        if (configs.empty()) fail<InvalidOperationException>("The asset database has no simulation configuration.");
        runtimeConfig.SimulationConfig = AssetLink<lockstep::SimulationConfig>(configs.front()->AssetObject().guid);
    }
    // Throws for a layer table that names unknown layers.
    (void)runtimeConfig.SimulationConfig->physicsSettings();

    DetrixGame game(callbacks, std::move(serverGameData), some(runtimeConfig), std::move(editorTestingArgs));
    SessionArgs sessionArgs;
    sessionArgs.mode = DeterministicGameMode::Local;
    sessionArgs.config = deterministicConfig;
    sessionArgs.runtimeConfig = RuntimeConfig::ToByteArray(runtimeConfig);
    DeterministicSession session(game, std::move(sessionArgs));
    session.join("server", deterministicConfig.PlayerCount);

    bool ended = false;
    MatchResults results;
    Clock::time_point started;
    std::int32_t startFrame = 0;
    // The handler refers to the session and to locals of this call, so it must be unregistered on
    // both ways out, before they go.
    const auto handlers = std::make_shared<ThreadSafeGameEvents>();
    handlers->OnMatchEnded = [&](const EventMatchEnded& event) {
        const double seconds = secondsSince(started);
        // `startFrame` is taken after the warm-up, so the logged frame rate leaves those updates
        // out.
        const std::int32_t frames = frameNumber(session.predictedFrame()) - startFrame;
        results = event.matchResults;
        if (vrk::Log::d().isInfo())
            vrk::Log::d().info(format("Result {0} {1}", results.teamA.score, results.teamB.score));
        ended = true;
        if (vrk::Log::d().isInfo()) {
            vrk::Log::d().info(format("Duration {0}, frames {1}, frames/s {2}", TimeSpan::fromSeconds(seconds), frames,
                                      frames / seconds));
        }
    };
    gameEvents.register_(game, handlers);

    try {
        // Stays None when the session has no frame before the warm-up; a first frame that appears
        // later is then not mistaken for a standstill.
        Option<std::int32_t> previous;
        if (const FrameBase* frame = session.predictedFrame()) previous = some(frame->Number());
        if (vrk::Log::d().isInfo()) vrk::Log::d().info("simulation start");
        // These updates pass no time; the clock and the frame count start after them.
        for (int update = 0; update < warmUpUpdates; ++update) session.update(0.0);
        startFrame = frameNumber(session.predictedFrame());
        started = Clock::now();

        while (!ended) {
            session.update(static_cast<double>(secondsPerUpdate));
            const FrameBase* frame = session.predictedFrame();
            // An update of a whole second has to move the frame number. Without this test a
            // stalled simulation would never raise the event, and the loop would not end.
            if (previous && (!frame || frame->Number() == previous.get())) fail<InvalidOperationException>("");
            if (!frame) fail<InvalidOperationException>("no frames");
            previous = some(frame->Number());
            // Asked after each update, even the one in which the match ended, so the predicate
            // sees the last frame as well.
            if (finished && finished(static_cast<const Frame&>(*frame))) break;
        }
        if (vrk::Log::d().isInfo()) vrk::Log::d().info("simulation end");
    } catch (...) {
        // The same cleanup as on the normal way out, done before the exception goes on to the
        // caller.
        gameEvents.unregister(game);
        session.destroy();
        throw;
    }
    gameEvents.unregister(game);
    session.destroy();
    return results;
}

MatchResults testBots(const Args& args, std::uint16_t teamADifficulty, std::uint16_t teamBDifficulty,
                      std::uint64_t seed, std::shared_ptr<EditorTestingArgs> editorTestingArgs,
                      DeveloperSwitches switches) {
    // Named so that it lives until the match is over.
    const PreparedMap prepared(*args.map);
    return play(args, teamADifficulty, teamBDifficulty, seed, std::move(editorTestingArgs), std::move(switches));
}

void runTestModeNoRender(const Args& args) { testBots(args, noDifficulty, noDifficulty, testSeed); }

namespace {

/// The simulation configuration that `runSimulation` would look up, looked up now: the asset database's handles are
/// the main thread's.
void fillSimulationConfig(RuntimeConfig& config) {
    if (!config.SimulationConfig.guid.empty()) return;
    const auto configs = KestrumDB::AllOf<SimulationConfigAsset>();
    if (configs.empty()) fail<InvalidOperationException>("The asset database has no simulation configuration.");
    config.SimulationConfig = AssetLink<lockstep::SimulationConfig>(configs.front()->AssetObject().guid);
}

// Stops the match by wall clock through the `finished` predicate. The time starts before
// `runSimulation` and ends after it, so building and tearing down the session count as well.
// `start` is not const because its configuration may be filled in.
float playBenchmark(StartParameters& start, ThreadSafeGameEventsDispatcher& gameEvents) {
    const Clock::time_point started = Clock::now();
    std::int32_t lastGameClock = 0;
    runSimulation(start.runtimeConfig, start.serverGameData, start.deterministicConfig, gameEvents, {},
                  secondsPerUpdate, [&](const Frame& frame) {
                      // Noted at every update, since the frame is not available once the session
                      // has been destroyed.
                      lastGameClock = frame.NumberGame();
                      return Clock::now() - started > benchmarkLength;
                  });
    const double seconds = secondsSince(started);
    // At least 1, so that a clock that never moved still gives a rate above zero. A clock of 3000
    // after 1.5 seconds gives 2000.
    return static_cast<float>(std::max(lastGameClock, 1) / seconds);
}

} // namespace

float benchmark(const Args& args) {
    const PreparedMap prepared(*args.map);
    StartParameters start = randomStart(args, None, None, benchmarkSeed);
    return playBenchmark(start, *args.gameEvents);
}

float benchmark(Handle<MapAsset> mapAsset, TeamGameMode gameMode) {
    Benchmark run(std::move(mapAsset), gameMode);
    return run.run();
}

// Does the lookups in advance and keeps only the dispatcher and the start parameters, which are
// all that `run` uses.
Benchmark::Benchmark(Handle<MapAsset> mapAsset, TeamGameMode gameMode)
    : dispatcher_(std::make_shared<ThreadSafeGameEventsDispatcher>()) {
    const Args args{std::move(mapAsset), gameMode, benchmarkBotsPerTeam, dispatcher_};
    const PreparedMap prepared(*args.map);
    // Loaded on first use, which the thread that runs it must not race the main thread for.
    DetrixSessionConfig::deterministicConfig();
    start_ = randomStart(args, None, None, benchmarkSeed);
    // With the link filled in, `runSimulation` skips its own search of the asset database on the
    // other thread.
    fillSimulationConfig(start_.runtimeConfig);
}

// `run` works on the members by reference, so it must have returned before the object is
// destroyed.
Benchmark::~Benchmark() { dispatcher_->Dispose(); }

float Benchmark::run() {
    // The flag is set before the match starts, so a run that throws counts as the one run too.
    if (std::exchange(ran_, true)) fail<InvalidOperationException>("A benchmark runs once.");
    return playBenchmark(start_, *dispatcher_);
}

float outcomeValue(const MatchResults& result) {
    if (result.isDraw()) return 0.5f;
    return result.teamA.score > result.teamB.score ? 1.0f : 0.0f;
}

double expectationToWin(std::int32_t playerOneRating, std::int32_t playerTwoRating) {
    // Equal ratings give 0.5, and 1900 against 1500 gives 1 / (1 + 0.1), about 0.91. Swapping the
    // players gives the rest up to 1.
    return 1 / (1 + std::pow(10.0, (playerTwoRating - playerOneRating) / eloScale));
}

// One change is added to one side and taken from the other, so the sum of ratings holds. At 1500
// each, a win moves them to 1516 and 1484. A favorite 600 points ahead gains nothing by winning:
// 0.03 * 32 is just under 1 and is cut to 0.
void calculateELO(std::int32_t& playerOneRating, std::int32_t& playerTwoRating, float outcome) {
    const auto change =
        static_cast<std::int32_t>((outcome - expectationToWin(playerOneRating, playerTwoRating)) * eloFactor);
    playerOneRating += change;
    playerTwoRating -= change;
}

float rankNewSystemBot(const Args& args, const MoveTo& brains) {
    float sum = 0;
    for (std::uint16_t difficulty = 15; difficulty <= 20; ++difficulty) {
        // The outcome is told from team A's side, so it is turned round for team B, which plays
        // with `brains`. The seed is the same for all six matches, and only team A's difficulty
        // changes. Two wins, a draw and three losses add up to 2.5.
        const float score = 1 - outcomeValue(testBots(args, difficulty, 100, testSeed, {},
                                                      DeveloperSwitches{.TeamBMoveTo = some(brains)}));
        if (vrk::Log::d().isInfo()) vrk::Log::d().info(format("Test {0} outcome {1}", difficulty, score));
        sum += score;
    }
    return sum;
}

void rankRandomBot(const Args& args) {
    MoveTo brains;
    // Flattened first to get a list of the right length; the default values in it are all replaced
    // before it is written back.
    std::vector<FP> weights = brains.flatten();
    for (FP& weight : weights) weight = FP::fromFloatUnsafe(GlobalRandom::betweenReals(-10, 10));
    brains.unflatten(weights);
    const float rank = rankNewSystemBot(args, brains);
    if (vrk::Log::d().isInfo()) vrk::Log::d().info(format("brain rank: {0}", rank));
}

std::vector<std::pair<std::string, std::int32_t>> rankBots(std::stop_token token, const Args& args,
                                                           const std::vector<BotWithName>& botsToTest,
                                                           std::uint64_t seed) {
    Ranking ranking;
    for (const BotWithName& bot : botsToTest) {
        // Ratings are found by the data pointer, so the same bot under two names would share one
        // entry.
        if (std::ranges::find(ranking.ratings, bot.data, &std::pair<const BotData*, std::int32_t>::first) !=
            ranking.ratings.end())
            fail<ArgumentException>("The bot {0} is given twice.", bot.name);
        ranking.ratings.emplace_back(bot.data, startingRating);
        ranking.bots.push_back(bot);
    }
    if (ranking.bots.empty()) fail<ArgumentException>("There are no bots to rank.");
    // `seed` fixes the sequence of match seeds, not the pairings, which come from the generator
    // passed to the shuffle below. Which match gets which seed depends on the worker that takes
    // the lock first.
    ranking.rng = Rng(Rng::Seed(seed));
    auto shuffled = Extensions::ICollectionExts::shuffleRepeatedly(ranking.bots, Rng::now()).GetEnumerator();
    // Called from this thread's loop only, so the enumerator needs no lock.
    const auto nextRandomBot = [&] { return shuffled.next().get().data; };

    const PreparedMap prepared(*args.map);
    // Loaded on first use, which the workers must not race for.
    DetrixSessionConfig::deterministicConfig();
    // The flag is shared with the thread because the entry may move when the vector grows or
    // shrinks, while the thread keeps its own pointer.
    struct Worker {
        std::shared_ptr<std::atomic<bool>> done = std::make_shared<std::atomic<bool>>(false);
        std::jthread thread;
    };
    std::vector<Worker> workers;
    while (!token.stop_requested()) {
        while (ranking.activeSeen > mostActiveMatches && !token.stop_requested()) std::this_thread::sleep_for(fullWait);
        if (token.stop_requested()) break;
        {
            const std::scoped_lock guard(ranking.lock);
            // Counted here and not in the worker, so that the next pass already sees the new
            // match. With 10 running this makes 11, and the loop then waits until one ends.
            ranking.activeSeen = ++ranking.activeMatches;
        }
        const BotData* botA = nextRandomBot();
        const BotData* botB = nextRandomBot();
        // Destroying an entry joins its thread, which is brief because the flag is the last thing
        // the thread sets. Without this, finished threads would pile up for as long as the ranking
        // runs.
        std::erase_if(workers, [](const Worker& worker) { return worker.done->load(); });
        Worker& worker = workers.emplace_back();
        // The thread refers to `ranking` and `args`, so it must be joined before this function
        // returns. It watches the caller's token, not the one that belongs to the `jthread`.
        worker.thread = std::jthread([&ranking, &args, token, botA, botB, done = worker.done] {
            ranking.playMatch(token, args, botA, botB);
            *done = true;
        });
    }

    if (vrk::Log::d().isInfo()) vrk::Log::d().info("stop");
    std::vector<std::pair<std::string, std::int32_t>> ordered;
    {
        const std::scoped_lock guard(ranking.lock);
        // A copy made under the lock, as matches may still be running; whatever ends after this
        // cannot change the list that is logged and returned.
        ordered = ranking.ordered();
    }
    if (vrk::Log::d().isInfo()) {
        std::string text = "ordered\n";
        const char* separator = "";
        for (const auto& [name, rating] : ordered)
            text += std::exchange(separator, "\n") + format("{0} - {1}", name, rating);
        vrk::Log::d().info(text);
    }
    // The matches still running find the token cancelled and leave the ratings alone.
    workers.clear();
    return ordered;
}

} // namespace game::BotTests
