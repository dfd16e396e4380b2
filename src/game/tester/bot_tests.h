#pragma once

#include <functional>
#include <stop_token>

#include "core/math/vector.h"
#include "core/values/rng.h"
#include "platform/engine/scene/component.h"
#include "progression/data/assets/map_asset.h"
#include "records/game_events.h"
#include "sim/data/match/match_results.h"
#include "sim/data/match/match_values.h"
#include "sim/state/frame_context.h"

namespace detrix {
struct MoveTo;
}

namespace game {

/// Whole matches of bots with no rendering and no frame loop, as fast as the processor allows: to measure a device
/// and to rate bot configurations.
namespace BotTests {

struct Args {
    Handle<MapAsset> map;
    TeamGameMode gameMode{};
    std::int32_t botsPerTeam = 0;
    /// Through which each game's events reach the harness.
    std::shared_ptr<qel::replays::ThreadSafeGameEventsDispatcher> gameEvents;
    QEL_RECORD(Args, map, gameMode, botsPerTeam, gameEvents)
};

struct BotWithName {
    const BotData* data = nullptr;
    std::string name;
    QEL_RECORD(BotWithName, data, name)
};

/// A bot path that a test found bad.
struct BadPath {
    Vector2 start, end;
    std::vector<Vector2> testedPath;
    std::string characterName;
    QEL_RECORD(BadPath, start, end, testedPath, characterName)
};

/// What a simulation of a local match starts from.
struct StartParameters {
    RuntimeConfig runtimeConfig;
    std::shared_ptr<const IServerGameData> serverGameData;
    DeterministicSessionConfig deterministicConfig;
};

/// A random local match of bots alone: half of `bots` in team A, the rest in team B.
struct RandomLocalMatch {
    QGuid userId;
    Handle<MapAsset> map;
    GameMode gameMode{};
    std::int32_t bots = 0;
    Rng rng;
    /// Bots without one get 65535, no difficulty.
    Option<BotDifficulty> teamABotDifficulty, teamBBotDifficulty;
};

/// How the harnesses build their matches: by default the match session's random local match, with a copy of the
/// shared session configuration whose player count is that of the match's users. Tests may shorten the matches.
/// Set it before any harness runs: workers read it without a lock.
std::function<StartParameters(const RandomLocalMatch&)>& randomLocalStart();
StartParameters sessionRandomLocal(const RandomLocalMatch& match);

/// Plays one match on the calling thread until it ends or `finished` says so, one `secondsPerUpdate` per update.
/// Throws when an update does not advance the simulation; the game is unregistered from `gameEvents` and the
/// session destroyed first. Fills in the simulation configuration of `runtimeConfig` when it names none.
MatchResults runSimulation(RuntimeConfig& runtimeConfig, std::shared_ptr<const IServerGameData> serverGameData,
                           const DeterministicSessionConfig& deterministicConfig,
                           qel::replays::ThreadSafeGameEventsDispatcher& gameEvents,
                           std::shared_ptr<EditorTestingArgs> editorTestingArgs, float secondsPerUpdate,
                           std::function<bool(const Frame&)> finished = {});

/// One random match of `args.botsPerTeam` bots in each team, played to its end, with `switches` in its runtime
/// configuration. The map's hooks run around it.
MatchResults testBots(const Args& args, std::uint16_t teamADifficulty, std::uint16_t teamBDifficulty,
                      std::uint64_t seed, std::shared_ptr<EditorTestingArgs> editorTestingArgs = {},
                      DeveloperSwitches switches = {});
void runTestModeNoRender(const Args& args);

/// Game clock per wall-clock second, over a little more than a second of play with bots of no difficulty.
float benchmark(const Args& args);
/// With four bots in each team, through a dispatcher of its own.
float benchmark(Handle<MapAsset> mapAsset, TeamGameMode gameMode);

/// A benchmark of four bots in each team made ready on the main thread (the map's hooks, the match's start and its
/// simulation configuration), so that `run` plays it on any thread while the frames go on: the match itself touches
/// nothing of the engine.
class Benchmark {
public:
    Benchmark(Handle<MapAsset> mapAsset, TeamGameMode gameMode);
    ~Benchmark();
    Benchmark(const Benchmark&) = delete;
    Benchmark& operator=(const Benchmark&) = delete;

    /// As `benchmark`: game clock per wall-clock second. Once only.
    float run();

private:
    std::shared_ptr<qel::replays::ThreadSafeGameEventsDispatcher> dispatcher_;
    StartParameters start_;
    bool ran_ = false;
};

/// 1 when team A scored more, 0 when team B did, 0.5 for a draw.
float outcomeValue(const MatchResults& result);
/// The chance of the first to win, by Elo with a scale of 400.
double expectationToWin(std::int32_t playerOneRating, std::int32_t playerTwoRating);
/// Moves the ratings by the outcome for the first player, by a factor of 32, cut toward 0.
void calculateELO(std::int32_t& playerOneRating, std::int32_t& playerTwoRating, float outcome);

/// Team B with `brains` as its move weights against team A at the difficulties 15 to 20: 0 to 6, a draw counting
/// half. The weights are process-wide: nothing else may simulate meanwhile.
float rankNewSystemBot(const Args& args, const MoveTo& brains);
/// Logs the rank of random move weights.
void rankRandomBot(const Args& args);

/// Rates `botsToTest` against each other with Elo, up to 11 matches at once on worker threads, until `token` is
/// cancelled; then logs the ordering, waits for the matches still running (their results are dropped) and returns
/// the names and ratings in ascending order of rating. Throws before any match for a configuration given twice.
std::vector<std::pair<std::string, std::int32_t>> rankBots(std::stop_token token, const Args& args,
                                                           const std::vector<BotWithName>& botsToTest,
                                                           std::uint64_t seed);

} // namespace BotTests

/// The inputs of a bot test run, set in a scene.
class BotTestsBehaviour final : public SceneComponent {
public:
    Handle<MapAsset> _map;
    TeamGameMode _gameMode{};
    std::int32_t _botsPerTeam = 0;
    std::vector<AssetLink<BotData>> _bots;
    QEL_FIELDS(_map, _gameMode, _botsPerTeam, _bots)
};

} // namespace game
