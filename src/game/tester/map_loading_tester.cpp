/*
 * Plays local matches in a loop: start() settles the map, mode and player count, builds a random
 * local session and hands it, with a finish callback, to the map loading controller. Once the
 * finish screen closes, that callback either quits the program or loads the tester scene again.
 * What must outlast a scene, such as the map override, the replay path and the count of finished
 * matches, lives in function-local statics. With a replay path set, the match is also recorded
 * through a locking gzip sender, which is closed when the match ends or the program quits.
 */
#include "game/tester/map_loading_tester.h"

#include <fstream>
#include <mutex>

#include "game/entry/main_entry_point.h"
#include "game/match/loading/map_loading_controller.h"
#include "game/match/session/corvex_client.h"
#include "game/match/session/detrix_stats.h"
#include "game/match/session/replay_recorder.h"
#include "game/match/session/session_config.h"
#include "game/tester/run_report.h"
#include "platform/engine/loop/frame_loop.h"
#include "platform/engine/system/application.h"
#include "progression/data/assets/map_asset.h"
#include "reactive/log/log.h"
#include "sim/data/map/map_extra_data.h"

namespace game {

// The option is allocated once and never deleted, so the reference stays valid even while other
// statics are destroyed at exit.
Option<std::string>& MapLoadingTester::mapOverride() {
    static auto& name = *new Option<std::string>();
    return name;
}

std::string& MapLoadingTester::recordTo() {
    static auto& file = *new std::string();
    return file;
}

namespace {

/// Writes a replay stream to its file gzipped as the match goes, so that a match cut short, or a program that quits
/// during it, leaves a replay that plays up to its last step.
class ReplayFileSender final : public IReplaySender {
public:
    // file_ is declared before out_ and so is filled first; out_ has to open the member, because
    // the parameter has been moved from by then.
    explicit ReplayFileSender(std::string file)
        : file_(std::move(file)), out_(file_, std::ios::binary | std::ios::trunc) {
        if (!out_) vrk::Log::d().error(format("Could not write the replay to {0}", file_));
    }

    void sendThreadSafe(std::uint8_t byte) override { append(ByteSpan(&byte, 1)); }
    void sendThreadSafeBE(std::int32_t value) override {
        std::uint8_t bytes[4];
        // Highest byte first: for 0x01020304 the shifts 24, 16, 8 and 0 give 01 02 03 04.
        for (int i = 0; i < 4; ++i) bytes[i] = static_cast<std::uint8_t>(value >> (24 - 8 * i));
        // One append for all four bytes keeps them together under the lock and counts them as a
        // single send.
        append(bytes);
    }
    void sendThreadSafe(ByteSpan data, std::size_t offset, std::size_t count) override {
        append(data.subspan(offset, count));
    }

    /// Ends the gzip stream; what is sent afterwards is dropped. A repeat does nothing.
    void close() override {
        const std::scoped_lock lock(lock_);
        if (!compressor_) return;
        // The compressor's last bytes must reach the file before it is reset and the stream
        // closed. The null compressor then marks the sender as closed for append() and for a
        // second close().
        put(compressor_->finish());
        compressor_.reset();
        out_.close();
    }

private:
    /// About a second of ticks between the points from which the file can be read.
    static constexpr int sendsBetweenFlushes = 64;

    void append(ByteSpan bytes) {
        const std::scoped_lock lock(lock_);
        if (!compressor_) return;
        put(compressor_->write(bytes));
        // Sends are counted, not bytes: 63 in a row return here, and the 64th sets the counter
        // back to 0 and flushes, so that what the compressor still holds reaches the file.
        if (++sendsSinceFlush_ < sendsBetweenFlushes) return;
        sendsSinceFlush_ = 0;
        put(compressor_->flush());
    }

    // Call with lock_ held, as append() and close() do. The stream is flushed at each call, so
    // nothing waits in the program's own buffer. failed_ limits the message to one, since a stream
    // that has failed would otherwise log at each later send.
    void put(const Bytes& bytes) {
        out_.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        out_.flush();
        if (!out_ && !failed_) {
            failed_ = true;
            vrk::Log::d().error(format("Could not write the replay to {0}", file_));
        }
    }

    std::string file_;
    // Guards the stream, the compressor, the counter and failed_, since sends and close() may come
    // from different threads.
    std::mutex lock_;
    std::ofstream out_;
    // Null once the stream has been closed.
    std::unique_ptr<GZip::Compressor> compressor_ = std::make_unique<GZip::Compressor>();
    int sendsSinceFlush_ = 0;
    bool failed_ = false;
};

/// The replay being written, which the program finishes if it quits during the match.
std::weak_ptr<ReplayFileSender>& currentReplayFile() {
    // Weak, so that this entry does not keep a finished match's sender alive; lock() gives null
    // once its owners have let go.
    static auto& file = *new std::weak_ptr<ReplayFileSender>();
    return file;
}

void closeReplayFileAtQuit() {
    // The initializer of a static runs once, so one quit handler is added however many matches
    // start. It looks up the current file when it runs and thus serves whichever match is recorded
    // last.
    static const bool installed = [] {
        Application::onQuit().add([] {
            if (const auto file = currentReplayFile().lock()) file->close();
        });
        return true;
    }();
    (void)installed;
}

} // namespace

std::int32_t& MapLoadingTester::matchesBeforeQuit() {
    static std::int32_t matches = 0;
    return matches;
}

bool& MapLoadingTester::unattended() {
    static bool unattended = false;
    return unattended;
}

std::int32_t& MapLoadingTester::finishedMatches() {
    static std::int32_t finished = 0;
    return finished;
}

// The count goes up before the comparison: with a limit of 3 the first two matches answer false
// and the third true. With a limit of 0 matches are still counted, but the answer stays false.
bool MapLoadingTester::countFinishedMatch() {
    ++finishedMatches();
    return matchesBeforeQuit() > 0 && finishedMatches() >= matchesBeforeQuit();
}

namespace {

/// Until the menus can restart the game with the error, an online match that loses the relay gives way to a match
/// against bots, after the error has been shown. Watched from the first start until the engine is reset.
void watchRelay(const std::string& testerScene) {
    static auto& handler = *new Option<std::uint64_t>();
    static const bool forgetsAtReset = [] {
        FrameLoop::onReset().add([] {
            if (handler) CorvexClient::removeLossHandler(handler.get());
            // Clearing the option lets the next start register a handler again after the reset.
            handler = None;
        });
        return true;
    }();
    (void)forgetsAtReset;
    // The tester starts again for each match; without this check every start would add another
    // handler for the same loss.
    if (handler) return;
    handler = some(CorvexClient::onConnectionLost([testerScene](corvex::DisconnectCause cause, bool) {
        const auto runner = DetrixRunner::Default();
        // Local matches and replays do not depend on the relay, so only a multiplayer session is
        // left here.
        if (!runner || !runner->hasSession() || runner->Session().mode() != DeterministicGameMode::Multiplayer) return;
        Debug::logError(format(
            "Left the online match, whose relay connection was lost ({0}); a match against bots follows.", cause));
        MainEntryPoint::cleanUpAfterMatch();
        SceneManager::loadScene(testerScene);
    }));
}

} // namespace

void MapLoadingTester::start() {
    watchRelay(_testerScene._scenePath);
    Handle<MapAsset> map = _mapToTest;
    if (const auto& name = mapOverride()) {
        // The database has to be initialized before the lookup by path. An override named "x" is
        // looked up as "maps/x" and replaces the scene's map even when that one is set; a null
        // result ends in the error below.
        KestrumDB::Init();
        map = KestrumDB::findByPath("maps/" + name.get()).as<MapAsset>();
    }
    if (!map) {
        vrk::Log::d().error("Please set map to test!");
        return;
    }
    KestrumDB::Init();
    const QGuid userId = QGuid::random();
    const auto& modes = map->extrasAsset()->Settings().gameModes().supported();
    // modes.front() below needs at least one entry.
    if (modes.empty()) fail<InvalidOperationException>("The map {0} has settings for no game mode.", map->name());
    // The stored mode applies where the map has it; the stored count of players always does.
    const Option<GameMode> stored = gameModeInLocalMode().value();
    const GameMode mode =
        stored && std::ranges::find(modes, stored.get()) != modes.end() ? stored.get() : modes.front();
    // A stored count of 4 gives 3 bots; 0 or a negative count gives none.
    const std::int32_t bots = botsFor(playersInLocalMode().value());
    std::shared_ptr<ReplayFileSender> sender;
    Option<std::shared_ptr<control::ReplayRecorder>> recorder;
    if (!recordTo().empty()) {
        sender = std::make_shared<ReplayFileSender>(recordTo());
        // The finish callback below holds a shared pointer to the sender, while this entry only
        // lets the quit handler find it.
        currentReplayFile() = sender;
        closeReplayFileAtQuit();
        recorder =
            some(control::ReplayRecorder::withSender(some<std::shared_ptr<IReplaySender>>(sender), vrk::Log::d()));
    }
    const auto descriptor =
        Local::createRandomLocal(userId, map, mode, bots, character().value(), startingWeapon().value(), recorder,
                                 Rng::now(), sameCharacterForBots().value(), false);
    MainEntryPoint::initInput();

    const std::string testerScene = _testerScene._scenePath;
    RunReport::matchStarted(map->analyticsName);
    RunReport::printUnfinishedAtQuit();
    auto settings = MatchSettings::empty().copy(
        None, some(MatchSettings::gameFinished(
                  [testerScene, sender](const MatchResults& results, const Future<Unit>& finishScreenClosed) {
                      // The file is closed as soon as the match ends, without waiting for the
                      // finish screen.
                      if (sender) sender->close();
                      if (const Frame* frame = QELDetrixGame::currentFrame()) RunReport::matchFinished(*frame, results);
                      // Counting waits for the screen to close, so that neither the quit nor the
                      // scene load cuts it short.
                      finishScreenClosed.onComplete([testerScene](const Unit&) {
                          if (countFinishedMatch()) {
                              Application::quit();
                              return;
                          }
                          SceneManager::loadScene(testerScene);
                      });
                      return Future<Unit>::successful(Unit());
                  })));
    settings.isTestMode = unattended();
    MapLoadingController::loadMapAndLaunchGameAndLog(descriptor, std::move(settings));
}

} // namespace game
