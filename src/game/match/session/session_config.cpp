/*
 * Turns the description of a match into the parameters that its simulation starts with. Local and
 * online matches share one path, which builds the parameters afresh from their virtual getters,
 * while a replay builds them once from the parsed recording. The replay type ties these together:
 * choice A is a match without a recorder, B a playback and C a recorded match. Matches that are
 * not replays start with one shared session configuration; a replay has its own copy.
 */
#include "game/match/session/session_config.h"

#include "game/match/session/detrix_callbacks.h"
#include "platform/engine/loop/frame_loop.h"
#include "platform/lockstep/physics/map.h"
#include "progression/data/assets/map_asset.h"
#include "progression/data/database/kestrum_db.h"
#include "records/replays/replay_parser.h"

namespace game {
namespace {

std::shared_ptr<DeterministicSessionConfig>& sharedConfig() {
    // The slot is allocated once and never freed, so it stays usable while other statics are
    // destroyed at exit. The reset hook is added in the same initialiser, hence once, and empties
    // the slot so that the next read loads a fresh configuration.
    static auto& slot = []() -> std::shared_ptr<DeterministicSessionConfig>& {
        FrameLoop::onReset().add([] { sharedConfig().reset(); });
        return *new std::shared_ptr<DeterministicSessionConfig>;
    }();
    return slot;
}

} // namespace

std::int32_t RunningFrame::GetHashCode() const { return combineHash(frameNumber, hashOf(frameData)); }

std::string RunningFrame::ToString() const {
    // A missing snapshot prints as [], just like an empty one; the bytes 1 and 2 print as [1, 2].
    std::string bytes;
    if (frameData) {
        for (const std::uint8_t byte : *frameData) bytes += (bytes.empty() ? "" : ", ") + toText(byte);
    }
    return format("RunningFrame(frameNumber: {0}, frameData: [{1}])", frameNumber, bytes);
}

DetrixRunner::StartParameters NotReplay::detrixStartParameters() const {
    DetrixRunner::StartParameters p;
    p.RuntimeConfig.Seed = rngSeed().seed;
    if (map()) p.RuntimeConfig.Map = &map()->Settings();
    // Inputs are kept by the simulation only when a recorder is there to read them:
    // `ReplayRecorder::updateDtx` takes them from the game's recorded inputs.
    p.RuntimeConfig.RecordingFlags = replayType().isC() ? RecordingFlags::Input : RecordingFlags::None;
    p.RuntimeConfig.Switches = developerSwitches_;
    p.DeterministicConfig = DetrixSessionConfig::deterministicConfig();
    p.GameMode = deterministicGameMode();
    const Option<RunningFrame> running = runningFrame();
    // A fresh match starts at frame 0. A running match may come with a frame number and no
    // snapshot; then only the number is set.
    p.InitialFrame = running ? running.get().frameNumber : 0;
    if (running && running.get().frameData) p.FrameData = some(*running.get().frameData);
    p.CanPauseLocalSimulation = canPauseLocalSimulation();
    p.serverGameData = serverData();
    p.GameCallbacks = createDefaultDetrixGameCallbacks();
    return p;
}

// The braces fill `Fields` by position, so their order must follow its declaration, not the order
// of these parameters.
Local::Local(bool canPauseLocalSimulation, Handle<MapAsset> map, RuntimePlayer localPlayer,
             IServerGameData::Ptr serverData, RngSeed rngSeed, ReplayType replayType)
    : f_{rngSeed,
         canPauseLocalSimulation,
         map,
         std::move(localPlayer),
         std::move(serverData),
         std::make_shared<DetrixSessionLoadingProgress::Local>(),
         std::move(replayType)} {}

Local::Local(RngSeed rngSeed, bool canPauseLocalSimulation, Handle<MapAsset> map, RuntimePlayer localPlayer,
             IServerGameData::Ptr serverData, ReplayType replayType)
    : Local(canPauseLocalSimulation, map, std::move(localPlayer), std::move(serverData), rngSeed,
            std::move(replayType)) {}

// `localPlayer` and `serverData` are copied, not moved, since the loading progress in the same
// call reads them too and the order in which arguments are evaluated is not fixed.
Multiplayer::Multiplayer(RngSeed rngSeed, Handle<MapAsset> map, RuntimePlayer localPlayer,
                         Option<RunningFrame> runningFrame, IServerGameData::Ptr serverData,
                         std::shared_ptr<control::ReplayRecorder> inputRecorder)
    : Multiplayer(rngSeed, map, localPlayer, std::move(runningFrame), serverData,
                  std::make_shared<DetrixSessionLoadingProgress::Corvex>(localPlayer.userId, serverData),
                  ReplayType::of<ReplayType::Choice::C>(std::move(inputRecorder))) {}

Multiplayer::Multiplayer(RngSeed rngSeed, Handle<MapAsset> map, RuntimePlayer localPlayer,
                         Option<RunningFrame> runningFrame, IServerGameData::Ptr serverData,
                         IDetrixSessionLoadingProgress::Ptr loadingProgress, ReplayType replayType)
    : f_{rngSeed,
         map,
         std::move(localPlayer),
         std::move(runningFrame),
         std::move(serverData),
         std::move(loadingProgress),
         std::move(replayType)} {}

// Members are initialised in the order of their declaration, so `provider_` is set before
// `replayType_` reads it.
Replay::Replay(const qel::replays::ReplayParser::Parsed& parsed)
    : provider_(parsed.replayDataProvider),
      serverData_(parsed.runData.matchStart.serverGameData),
      loadingProgress_(std::make_shared<DetrixSessionLoadingProgress::Local>()),
      replayType_(ReplayType::of<ReplayType::Choice::B>(provider_)) {
    // The database must be loaded before the map is looked up below.
    KestrumDB::Init();
    const qel::replays::ReplayRecorder::MatchStart& start = parsed.runData.matchStart;
    startParameters_.RuntimeConfig = start.runtimeConfig;
    // A copy of the recorded configuration, so the playback runs with the values of its match and
    // leaves the shared configuration alone.
    startParameters_.DeterministicConfig = std::make_shared<DeterministicSessionConfig>(start.sessionConfig);
    startParameters_.GameCallbacks = createDefaultDetrixGameCallbacks();
    startParameters_.ReplayProvider = parsed.runData.createInputProvider();
    startParameters_.GameMode = DeterministicGameMode::Replay;
    startParameters_.CanPauseLocalSimulation = true;
    startParameters_.serverGameData = serverData_;
    map_ = KestrumDB::FindAsset<MapAsset>(start.runtimeConfig.Map.guid);
    // Throwing from the constructor means that no `Replay` exists without a map.
    if (!map_)
        fail<InvalidOperationException>("The replay's map '{0}' is not in the database.", start.runtimeConfig.Map);
    localPlayer_ = RuntimePlayer{start.localPlayerId, Nonce{}};
}

std::string Replay::ToString() const {
    return format("Replay(map: {0}, localPlayer: {1}, serverData: {2})", map_, localPlayer_,
                  serverData_ ? serverData_->ToString() : "null");
}

bool DetrixSessionConfig::isReplay(const IDetrixSessionConfig& config) { return config.replayType().isB(); }

ReplayType DetrixSessionConfig::toOneOf(const Option<std::shared_ptr<control::ReplayRecorder>>& recorder) {
    if (recorder) return ReplayType::of<ReplayType::Choice::C>(recorder.get());
    return ReplayType::of<ReplayType::Choice::A>(Unit());
}

const std::shared_ptr<DeterministicSessionConfig>& DetrixSessionConfig::deterministicConfig() {
    std::shared_ptr<DeterministicSessionConfig>& config = sharedConfig();
    // Loaded at the first read, and again at the first read after a reset. The result refers to
    // the slot itself, which a reset empties, so a caller that needs the configuration for longer
    // must copy the pointer.
    if (!config) config = loadDeterministicConfig();
    return config;
}

std::shared_ptr<DeterministicSessionConfig> DetrixSessionConfig::loadDeterministicConfig() {
    // The constant original is never handed out, so what a session writes into its copy cannot
    // reach later loads.
    static const DeterministicSessionConfig shipped;
    return std::make_shared<DeterministicSessionConfig>(shipped);
}

bool ServerGameDataExts::showBotIcons(const IServerGameData& data) {
    // One user with 0 or 1 bots gives true, with 2 bots false. In the tutorial the counts do not
    // matter.
    return data.gameMode() == GameMode::Tutorial || (data.userCount() == 1 && data.botCount() < 2);
}

} // namespace game
