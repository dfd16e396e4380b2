/*
 * Connects the deterministic session to the game's rules and to the view's callbacks. After attach
 * has filled the shared context, the session calls back into this class to create and initialise
 * frames, poll input, run each step and report the results. simulate runs the systems on a frame;
 * onSimulated then points frames_ at the session's frames, raises that step's events and tells the
 * callbacks. Configuration, match data and systems sit in context_, which the frames share, so it
 * has to be complete before the session creates its first frame.
 */
#include "sim/systems/detrix_game.h"

#include <algorithm>
#include <chrono>

#include "platform/lockstep/session/log.h"
#include "sim/data/map/map_extra_data.h"
#include "sim/data/match/runtime_player.h"
#include "sim/data/match/technologies_cache.h"
#include "sim/state/frame.h"
#include "sim/state/frame_context.h"
#include "sim/systems/commands.h"
#include "sim/systems/game_system_base.h"
#include "sim/systems/system_setup.h"

namespace detrix {
namespace {

Input readInput(const Frame& f, int32_t player) {
    try {
        BitStream stream = BitStream::reader(f.rawInput(player));
        // Must match the mode used for writing, as in inputBytes, or the fields would be read
        // differently from how they were written.
        stream.setInputMode(true);
        return Input::Read(stream);
    } catch (const FormatException&) {
        gameLog().error(format("Received invalid input data from player {0}, could not deserialize.", player));
        // Unreadable input becomes a default one, so a single player's bad data does not stop the
        // step for everyone.
        return {};
    }
}

// Confines a failure to one piece of a step: the exception is logged and the next system still
// runs. Changes made before the throw stay in the frame.
void guarded(auto&& rules) {
    try {
        rules();
    } catch (const std::exception& error) {
        gameLog().exception("## Simulation Code Threw Exception ##", error);
    }
}

void callGameSystems(Frame& f, void (GameSystemBase::*hook)(Frame&)) {
    for (const auto& system : f.Systems()) {
        // Systems with another base are skipped. Unlike simulate, this does not ask whether a
        // system is enabled.
        if (auto* gameSystem = dynamic_cast<GameSystemBase*>(system.get())) (gameSystem->*hook)(f);
    }
}

void notify(const auto& callback, auto&&... arguments) {
    if (callback) callback(arguments...);
}

/// Makes a frame current for a scope, and the one before current again when it ends, however it ends.
class CurrentFrameScope {
public:
    // Holds a reference to the caller's pointer, which must outlive the scope. The old value is
    // saved before the body overwrites it.
    CurrentFrameScope(const Frame*& current, const Frame& frame) : current_(current), previous_(current) {
        current = &frame;
    }
    ~CurrentFrameScope() { current_ = previous_; }
    CurrentFrameScope(const CurrentFrameScope&) = delete;
    CurrentFrameScope& operator=(const CurrentFrameScope&) = delete;

private:
    const Frame*& current_;
    const Frame* previous_;
};

} // namespace

// Null callbacks are replaced by an empty set, so callbacks_ can be used without a test and only
// its single functions may be unset. The rest of the context waits for attach, which knows the
// session.
DetrixGame::DetrixGame(std::shared_ptr<DetrixGameCallbacks> callbacks,
                       std::shared_ptr<const IServerGameData> serverGameData,
                       Option<RuntimeConfig> runtimeConfigOverride,
                       std::shared_ptr<EditorTestingArgs> maybeEditorTestingArgs)
    : callbacks_(callbacks ? std::move(callbacks) : std::make_shared<DetrixGameCallbacks>()),
      runtimeConfigOverride_(std::move(runtimeConfigOverride)),
      context_(std::make_shared<FrameContext>()) {
    if (!serverGameData) fail<ArgumentException>("A game needs a match description.");
    context_->serverGameData = std::move(serverGameData);
    context_->maybeEditorTestingArgs = std::move(maybeEditorTestingArgs);
}

DetrixGame::~DetrixGame() = default;

DeterministicSession& DetrixGame::Session() const {
    if (!session_) fail<InvalidOperationException>("The game has no session.");
    return *session_;
}

const std::shared_ptr<const IServerGameData>& DetrixGame::serverGameData() const { return context_->serverGameData; }

const RuntimeConfig& DetrixGame::runtimeConfig() const { return context_->runtimeConfig; }

void DetrixGame::SendCommand(const Command& command) {
    // Commands go out for the first local player, even if there are several.
    if (GetLocalPlayers().empty()) return gameLog().error("No local player found to send command for");
    Session().sendCommand(GetLocalPlayers().front(), command);
}

void DetrixGame::SendPlayerData(int32_t player, const RuntimePlayer& data) {
    Session().sendPlayerData(player, RuntimePlayer::ToByteArray(data));
}

void DetrixGame::GameControllerInited(const Frame& frame) {
    // On a copy: the session's frames are shared, and the events of their own step have been handed out already.
    Frame copy(context_);
    copy.overwriteWith(frame);
    // Whatever the systems change here is lost with the copy; only the events they raise have a
    // lasting effect.
    callGameSystems(copy, &GameSystemBase::GameControllerInitialized);
    events_.raiseAllNewestFirst(copy);
}

void DetrixGame::StartVerifyingChecksums(ChecksumFile expected) {
    // The flag is set before the session is called, so a second call does nothing, even with
    // another file.
    if (std::exchange(verifiesChecksums_, true)) return;
    Session().startVerifyingChecksums(std::move(expected));
    gameLog().info("DetrixGame.ReplayTools: Checksum verification started");
}

void DetrixGame::attach(DeterministicSession& session) {
    session_ = &session;
    context_->sessionConfig = session.config();
    // An override replaces the session's serialised configuration entirely. It has to be in place
    // before the following lines, which read the simulation settings and the map from it.
    context_->runtimeConfig =
        runtimeConfigOverride_ ? runtimeConfigOverride_.get() : RuntimeConfig::FromByteArray(session.runtimeConfig());
    const RuntimeConfig& config = runtimeConfig();
    context_->simulationConfig = config.SimulationConfig.instance();
    context_->technologiesCache = std::make_shared<TechnologiesCache>(*serverGameData(), MapExts::extras(*config.Map));
    session.commandSerializer().registerPrototypes(CommandSetup::CreateCommands());
    for (auto& system : SystemSetup::CreateSystems()) context_->addSystem(std::move(system));

    if (hasFlag(config.RecordingFlags, RecordingFlags::Input)) session.startRecordingInputs();
    if (hasFlag(config.RecordingFlags, RecordingFlags::Checksums)) session.startRecordingChecksums();
}

size_t DetrixGame::inputSize() const { return inputBytes(); }

size_t DetrixGame::inputBytes() {
    // Measures the size by writing an empty input, so it follows changes to Input::Write without a
    // constant to maintain.
    BitStream stream = BitStream::writer();
    stream.setInputMode(true);
    Input::Write(stream, {});
    return stream.toBytes().size();
}

// Creating a Frame here is what permits the unchecked static_cast from FrameBase in the other
// methods.
std::unique_ptr<FrameBase> DetrixGame::createFrame() { return std::make_unique<Frame>(context_); }

void DetrixGame::initFrame(FrameBase& frame) { static_cast<Frame&>(frame).InitSystems(); }

InputFlags DetrixGame::pollInput(int32_t tick, int slot, BitStream& stream) {
    const PolledInput polled = callbacks_->PollInput ? callbacks_->PollInput(tick, slot) : PolledInput();
    Input::Write(stream, polled.input);
    return polled.flags;
}

void DetrixGame::simulate(FrameBase& frame) {
    Frame& f = static_cast<Frame&>(frame);
    // All inputs are set before any system runs, so the order of the players does not decide who
    // is seen first.
    for (int32_t player = 0; player < f.PlayerCount(); ++player) f.SetPlayerInput(player, readInput(f, player));
    f.PreSimulatePrepare();
    guarded([&] { f.UpdatePlayerData(); });
    for (const auto& system : f.Systems()) {
        // Each system has its own guard, so one that throws does not take the later ones or the
        // cleanup with it.
        if (f.SystemIsEnabled(system->RuntimeIndex())) guarded([&] { system->Update(f); });
    }
    guarded([&] { f.PostSimulateCleanup(); });
}

void DetrixGame::onGameStart(FrameBase& verified, bool fromSnapshot) {
    refreshFrames();
    if (!fromSnapshot) return notify(callbacks_->OnGameStart, *this);
    // Systems work on the verified frame itself, not on a copy as in GameControllerInited, and do
    // so before the callback can look at it.
    callGameSystems(static_cast<Frame&>(verified), &GameSystemBase::SnapshotLoaded);
    notify(callbacks_->OnGameStartFromSnapshot, *this, verified.Number());
}

void DetrixGame::onSimulated(FrameBase& frame) {
    const Frame& f = static_cast<const Frame&>(frame);
    refreshFrames();
    // Makes this frame the verified one for the handlers, whatever the session reports at this
    // moment.
    if (f.IsVerified()) frames_.Verified = &f;
    {
        // The handlers read the frame of their events; the view goes on with the predicted one.
        const CurrentFrameScope current(frames_.Current, f);
        events_.invoke(f);
    }
    // Runs after the scope has ended, so Current is the predicted frame again, and the simulated
    // one is passed as an argument.
    notify(callbacks_->OnSimulateFinished, *this, f);
}

void DetrixGame::onUpdateView() {
    refreshFrames();
    const double ticks = Session().accumulatedTime() * Session().config().simulationRate;
    // The share of a tick that has built up since the last step: 0.01 seconds at 60 ticks a second
    // gives 0.6. The clamp holds it at 1 when the simulation lags behind.
    interpolationFactor_ = static_cast<float>(std::clamp(ticks, 0.0, 1.0));

    const auto start = std::chrono::steady_clock::now();
    notify(callbacks_->OnUpdateView, *this);
    // Sums the seconds spent in the callback alone, without the refresh above.
    viewUpdateTime_ += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void DetrixGame::onInputConfirmed(const DeterministicTickInputSet& inputs) {
    notify(callbacks_->OnInputConfirmed, *this, inputs);
}

void DetrixGame::onChecksumComputed(int32_t tick, uint64_t checksum) {
    notify(callbacks_->OnChecksumComputed, *this, tick, checksum);
}

bool DetrixGame::hearsChecksums() const { return static_cast<bool>(callbacks_->OnChecksumComputed); }

void DetrixGame::onChecksumError(const ChecksumError& error, std::span<const FrameBase* const> frames) {
    // The list is built for this call and its pointers own nothing; the frames remain the
    // session's.
    std::vector<const Frame*> ownFrames;
    for (const FrameBase* frame : frames) ownFrames.push_back(static_cast<const Frame*>(frame));
    notify(callbacks_->OnChecksumError, *this, error, ownFrames);
}

void DetrixGame::onDestroy() {
    // Listeners hear of the end before Dispose, while the callbacks are still usable.
    notify(callbacks_->OnGameDestroyed, *this);
    callbacks_->Dispose();
}

void DetrixGame::refreshFrames() {
    frames_.Verified = static_cast<const Frame*>(Session().verifiedFrame());
    frames_.Predicted = static_cast<const Frame*>(Session().predictedFrame());
    frames_.PredictedPrevious = static_cast<const Frame*>(Session().previousPredictedFrame());
    // The predicted frame is the default for the view; onSimulated changes it only while events
    // are raised.
    frames_.Current = frames_.Predicted;
}

} // namespace detrix
