/*
 * Starts matches, keeps the process-wide list of runners and steps each runner's lockstep session
 * from the engine's update. `StartGame` checks its parameters, builds a node holding runner, game
 * and session, then joins the local players. From then on `update` goes through `step`, which
 * picks the clock by game mode. A failed session or a shutdown request ends in `Shutdown`, which
 * destroys the node; the disable and destroy hooks then end the session, unlist the runner and
 * free both objects. The session is built on a reference to the game, so the game is created first
 * and released last.
 */
#include "game/match/session/detrix_runner.h"

#include <chrono>

#include "game/match/session/corvex_client.h"
#include "game/match/session/detrix_callbacks.h"
#include "game/match/session/match_channel.h"
#include "platform/engine/input/input.h"
#include "platform/engine/loop/frame_loop.h"
#include "platform/engine/scene/node.h"
#include "platform/engine/scene/scene.h"
#include "platform/engine/system/application.h"
#include "platform/engine/system/debug.h"
#include "platform/lockstep/physics/settings.h"
#include "platform/lockstep/session/log.h"
#include "platform/relay/client/room_communicator.h"
#include "progression/data/assets/simulation_config_asset.h"
#include "progression/data/database/kestrum_db.h"
#include "sim/state/frame.h"
#include "sim/systems/detrix_game.h"

namespace game {
namespace {

/// A frame longer than this does not make a pausable simulation catch up.
constexpr float longestStep = 0.2f;
/// Replays skip their pre-game in steps of this, for at most `longestStep` of real time each frame.
constexpr double fastForwardStep = 1.0 / 30;

// `active` keeps the order of starting, which is what makes its front the default runner. It holds
// handles, so an entry has to be tested before use.
struct Statics {
    std::vector<Handle<DetrixRunner>> active;
    Handle<DetrixInput> input;
    float editorScale = 1;
    bool initialised = false;
};

// Built on first use and not deleted, so it is still there for code that runs during static
// destruction. The reset hook is added in the same initialiser, hence once, and assigns over the
// object, so references to it stay valid.
Statics& statics() {
    static auto& instance = []() -> Statics& {
        FrameLoop::onReset().add([] { statics() = {}; });
        return *new Statics;
    }();
    return instance;
}

// A cause is appended to the text: "Join failed" with the cause "timeout" is logged as "Join
// failed: timeout". Severities below `Warn` all go to the plain log.
void routeToEngineLog(lockstep::LogChannel& channel) {
    channel.routeTo([](LogSeverity severity, std::string_view text, const std::exception* cause) {
        const std::string line = cause ? format("{0}: {1}", text, cause->what()) : std::string(text);
        if (severity >= LogSeverity::Error) return Debug::logError(line);
        if (severity == LogSeverity::Warn) return Debug::logWarning(line);
        Debug::log(line);
    });
}

bool fastForwardKeys() { return Input::getKey(KeyCode::T); }

} // namespace

Handle<DetrixInput> DetrixInput::Instance() { return statics().input; }

void DetrixInput::clearInstance() { statics().input = nullptr; }

void DetrixInput::awake() {
    // The second test keeps a component that is already the instance from reporting itself as a
    // duplicate.
    if (statics().input && statics().input.get() != this) {
        Debug::logError(
            format("Duplicate instances of DetrixInput behaviour found, using latest attached to {0}", node().name()));
    }
    statics().input = this;
}

std::string DetrixRunner::StartParameters::ToString() const {
    return format(
        "StartParameters(RuntimeConfig: {0}, DeterministicConfig: {1}, GameMode: {2}, InitialFrame: {3}, "
        "RunnerId: {4}, CanPauseLocalSimulation: {5}, serverGameData: {6})",
        RuntimeConfig.ToString(), DeterministicConfig ? toText(*DeterministicConfig) : "null", GameMode, InitialFrame,
        RunnerId, CanPauseLocalSimulation, serverGameData ? serverGameData->ToString() : "null");
}

void DetrixRunner::Init(bool force) {
    if (statics().initialised && !force) return;
    statics().initialised = true;
    routeToEngineLog(gameLog());
    routeToEngineLog(networkLog());
}

Handle<DetrixRunner> DetrixRunner::StartGame(const std::string& clientId, std::int32_t playerCount, StartParameters p) {
    gameLog().info("Starting Game");
    MatchChannel::started();
    Init(false);
    KestrumDB::Init();

    // This fallback reads the asset database, so `KestrumDB::Init` has to come first.
    if (p.RuntimeConfig.SimulationConfig.isEmpty()) {
        const auto configs = KestrumDB::AllOf<SimulationConfigAsset>();
        if (configs.empty()) fail<InvalidOperationException>("The asset database holds no simulation configuration.");
        p.RuntimeConfig.SimulationConfig = &configs.front()->Settings();
    }
    // Throws for a layer table that names unknown layers.
    (void)p.RuntimeConfig.SimulationConfig->physicsSettings();

    if (p.GameMode == DeterministicGameMode::Multiplayer) {
        if (!CorvexClient::isConnected()) fail<InvalidOperationException>("Not connected to corvex");
        if (!CorvexClient::inRoom()) fail<InvalidOperationException>("Can't start networked game when not in a room");
    }
    if (!p.DeterministicConfig) p.DeterministicConfig = std::make_shared<DeterministicSessionConfig>();
    // Written through the shared pointer, so a caller that reuses one config sees the latest
    // count. The session gets its own copy below, and later writes do not reach it.
    p.DeterministicConfig->PlayerCount = playerCount;
    if (!p.GameCallbacks) p.GameCallbacks = createDefaultDetrixGameCallbacks();

    const auto node = SceneNode::create("DetrixRunner");
    dontDestroyOnLoad(node);
    const auto runner = node->addComponent<DetrixRunner>();
    // Listed before it has a game or a session, so whoever takes a runner from the list must test
    // `hasSession` first.
    statics().active.push_back(runner);
    runner->id_ = p.RunnerId;
    runner->deltaTimeType_ = p.RuntimeConfig.SimulationConfig->deltaTimeType;
    runner->canPauseLocalSimulation_ = p.CanPauseLocalSimulation;
    runner->game_ = std::make_unique<DetrixGame>(p.GameCallbacks, p.serverGameData, some(p.RuntimeConfig));

    SessionArgs args;
    args.mode = p.GameMode;
    args.config = *p.DeterministicConfig;
    // The game has the runtime configuration as an object and the session gets it as bytes, so
    // defaults must be filled in before either is made.
    args.runtimeConfig = RuntimeConfig::ToByteArray(p.RuntimeConfig);
    if (p.GameMode == DeterministicGameMode::Multiplayer)
        args.communicator = std::make_shared<corvex::RoomCommunicator>(*CorvexClient::current());
    args.replayProvider = p.ReplayProvider;
    args.initialFrame = p.InitialFrame;
    if (p.FrameData) args.frameData = p.FrameData.get();
    // The node already exists here. Without the shutdown, a failed construction or join would
    // leave a listed runner that plays nothing.
    try {
        runner->session_ = std::make_unique<DeterministicSession>(*runner->game_, std::move(args));
        // With a `playerCount` of 4, a networked client joins 1 local player, while a local game
        // or a replay joins all 4.
        const int localPlayers = p.GameMode == DeterministicGameMode::Multiplayer ? 1 : playerCount;
        runner->session_->join(clientId, localPlayers);
    } catch (...) {
        runner->Shutdown();
        throw;
    }
    return runner;
}

Handle<DetrixRunner> DetrixRunner::Default() { return statics().active.empty() ? nullptr : statics().active.front(); }

// Only the address of `game` is compared, so a caller may ask about a game that could already be
// freed, as the delayed start in `OnGameStartedHandler` does.
Handle<DetrixRunner> DetrixRunner::findByGame(const DetrixGame& game) {
    for (const auto& runner : statics().active) {
        if (runner && runner->game_.get() == &game) return runner;
    }
    return nullptr;
}

// Only sets a flag, which keeps `onDestroy`, which erases from this same list, from running inside
// the loop.
void DetrixRunner::ShutdownAll(bool /*immediate*/) {
    for (const auto& runner : statics().active) {
        if (runner) runner->shutdownRequested_ = true;
    }
}

float DetrixRunner::editorScaleOverride() { return Application::isEditor() ? statics().editorScale : 1; }

void DetrixRunner::setEditorScaleOverride(float scale) { statics().editorScale = scale; }

DetrixGame& DetrixRunner::Game() const {
    if (!game_) fail<InvalidOperationException>("The runner has no game.");
    return *game_;
}

DeterministicSession& DetrixRunner::Session() const {
    if (!session_) fail<InvalidOperationException>("The runner has no session.");
    return *session_;
}

void DetrixRunner::Shutdown() { destroy(&node()); }

// Clearing `runUpdate` halts only the stepping; failures and shutdown requests are still handled.
void DetrixRunner::update() {
    if (runUpdate && session_) {
        try {
            step();
        } catch (...) {
            // A step that throws stops the session; its failure says why.
            if (!stopOnFailure()) throw;
        }
    }
    // Catches a failure the session recorded without throwing. After the catch above has reported
    // one, `failureShown_` makes this call do nothing.
    stopOnFailure();
    if (std::exchange(shutdownRequested_, false)) Shutdown();
}

bool DetrixRunner::stopOnFailure() {
    if (!session_ || session_->failure().empty() || failureShown_) return false;
    failureShown_ = true;
    Debug::logError(format("The match cannot go on: {0}", session_->failure()));
    Shutdown();
    return true;
}

// `deltaTimeType_` matters only to networked games; the offline modes work out their own step from
// unscaled time.
void DetrixRunner::step() {
    switch (session_->mode()) {
        case DeterministicGameMode::Local:
        case DeterministicGameMode::Replay: updateOffline(); break;
        case DeterministicGameMode::Multiplayer:
            switch (deltaTimeType_) {
                case SimulationUpdateTime::EngineDeltaTime: session_->update(Time::deltaTime()); break;
                case SimulationUpdateTime::EngineUnscaledDeltaTime: session_->update(Time::unscaledDeltaTime()); break;
                case SimulationUpdateTime::Default: session_->update(); break;
            }
            break;
    }
}

void DetrixRunner::updateOffline() {
    const bool isReplay = session_->mode() == DeterministicGameMode::Replay;
    const float frameTime = Time::unscaledDeltaTime();
    // A 0.5 s frame in a replay or a pausable game advances it by 1/60 s only, without the editor
    // scale. A local game that cannot pause advances by the full 0.5 s times the scale.
    const double dt = (isReplay || canPauseLocalSimulation_) && frameTime > longestStep
                          ? 1.0 / 60
                          : static_cast<double>(frameTime) * statics().editorScale;

    // Works in any build for replays but only in debug builds for local games. At a `dt` of 1/60
    // s, 10 updates advance about 0.17 s of game time per engine frame and 50 about 0.83 s.
    if ((isReplay || Application::isDebugBuild()) && fastForwardKeys()) {
        const int steps = Input::getKey(KeyCode::Y) ? 50 : 10;
        for (int step = 0; step < steps && session_; ++step) session_->update(dt);
        return;
    }
    const auto started = std::chrono::steady_clock::now();
    session_->update(dt);
    if (!isReplay) return;
    // A missing frame or a stalling session ends the skipping too, so the loop does not spin while
    // nothing can advance.
    const auto inPreGame = [&] {
        const auto* frame = static_cast<const Frame*>(session_ ? session_->predictedFrame() : nullptr);
        return frame && !frame->gameStarted() && session_->isRunning() && !session_->isStalling();
    };
    // `started` was taken before the normal update, so that update counts against the budget. The
    // clock is read before each step, so the last one may run past it. A 10 s pre-game takes about
    // 300 steps, spread over several engine frames if they do not fit.
    while (inPreGame() && std::chrono::steady_clock::now() - started < std::chrono::duration<double>(longestStep))
        session_->update(fastForwardStep);
}

void DetrixRunner::destroySession() {
    // Its frames stay readable until the runner goes.
    if (session_) session_->destroy();
}

// `onDestroy` ends the session as well, so the session's `destroy` can be called twice and must
// accept that.
void DetrixRunner::onDisable() { destroySession(); }

void DetrixRunner::onDestroy() {
    destroySession();
    std::erase(statics().active, Handle<DetrixRunner>(this));
    // The session refers to the game, so it has to go first.
    session_.reset();
    game_.reset();
}

} // namespace game
