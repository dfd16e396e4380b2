/*
 * Launches a local match on a chosen map and returns to the tester scene when it is over, which
 * lets matches follow one another until a set count is reached. start() settles the map, mode,
 * bots and optional recorder, packs them into a descriptor and hands it to the loading controller
 * with a callback for the end of the match. That callback saves the replay, builds the report and,
 * once the finish screen has closed, quits or loads the scene again. The static accessors keep
 * their values for the whole process, so the options and the count survive each reload.
 */
#include "game/devtools/tester/map_loading_tester.h"

#include <fstream>
#include <iostream>
#include <mutex>

#include "game/data/assets/map_asset.h"
#include "game/devtools/tester/match_report.h"
#include "game/entry/main_entry_point.h"
#include "game/match/loading/map_loading_controller.h"
#include "game/match/session/corvex_client.h"
#include "game/match/session/detrix_stats.h"
#include "game/match/session/replay_recorder.h"
#include "game/match/session/session_config.h"
#include "platform/engine/system/application.h"
#include "reactive/log/log.h"
#include "sim/data/map/map_extra_data.h"

namespace game {

Option<std::string>& MapLoadingTester::mapOverride() {
    // Allocated once and deliberately not freed, so no destructor runs at exit while other code
    // might still use it.
    static auto& name = *new Option<std::string>();
    return name;
}

std::string& MapLoadingTester::recordTo() {
    static auto& file = *new std::string();
    return file;
}

namespace {

/// Keeps a replay stream in memory, and writes it to the file gzipped once the match is over.
class ReplayFileSender final : public IReplaySender {
public:
    // Each method takes the lock, so bytes from different threads are appended one call at a time
    // and a multi-byte value is not split by another call.
    explicit ReplayFileSender(std::string file) : file_(std::move(file)) {}

    void sendThreadSafe(std::uint8_t byte) override {
        const std::scoped_lock lock(lock_);
        bytes_.push_back(byte);
    }
    void sendThreadSafeBE(std::int32_t value) override {
        const std::scoped_lock lock(lock_);
        // Highest byte first: 0x01020304 is appended as 01, 02, 03, 04.
        for (const int shift : {24, 16, 8, 0}) bytes_.push_back(static_cast<std::uint8_t>(value >> shift));
    }
    void sendThreadSafe(ByteSpan data, std::size_t offset, std::size_t count) override {
        const std::scoped_lock lock(lock_);
        const auto part = data.subspan(offset, count);
        bytes_.insert(bytes_.end(), part.begin(), part.end());
    }

    // Compresses the whole buffer in one go and replaces any earlier file of that name. The buffer
    // is kept, and a failed write is logged without stopping the match's clean-up.
    void write() {
        const std::scoped_lock lock(lock_);
        const Bytes gzipped = GZip::compress(bytes_);
        std::ofstream out(file_, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(gzipped.data()), static_cast<std::streamsize>(gzipped.size()));
        if (!out) vrk::Log::d().error(format("Could not write the replay to {0}", file_));
    }

private:
    std::string file_;
    std::mutex lock_;
    Bytes bytes_;
};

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

// Counts the match before comparing: with a limit of 2 the first call returns false and the second
// true. A limit of 0 means no limit, so the result stays false however many are played.
bool MapLoadingTester::countFinishedMatch() {
    ++finishedMatches();
    return matchesBeforeQuit() > 0 && finishedMatches() >= matchesBeforeQuit();
}

void MapLoadingTester::start() {
    // Until the menus can restart the game with the error, an online match that loses the relay gives way to a
    // match against bots, after the error has been shown.
    static const bool watchingRelay = [testerScene = _testerScene._scenePath] {
        CorvexClient::onConnectionLost([testerScene](corvex::DisconnectCause cause, bool) {
            Debug::logError(
                format("Left the online match, whose relay connection was lost ({0}); a match against "
                       "bots follows.",
                       cause));
            MainEntryPoint::cleanUpAfterMatch();
            SceneManager::loadScene(testerScene);
        });
        return true;
    }();
    (void)watchingRelay;
    Handle<MapAsset> map = _mapToTest;
    if (const auto& name = mapOverride()) {
        // The lookup by path needs the database ready, so it is initialised here ahead of the
        // general call below. An override that finds nothing leaves the map null, even if
        // `_mapToTest` was set.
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
    if (modes.empty()) fail<InvalidOperationException>("The map {0} has settings for no game mode.", map->name());
    // The stored mode applies where the map has it; the stored count of players always does.
    const Option<GameMode> stored = gameModeInLocalMode().value();
    // If the map supports modes X and Y, a stored Y is used, while a stored Z or no stored mode
    // gives X, the first in the list. The check above for an empty list is what makes front()
    // valid.
    const GameMode mode =
        stored && std::ranges::find(modes, stored.get()) != modes.end() ? stored.get() : modes.front();
    // The stored number includes the local player, so it is converted before it goes into the
    // descriptor as a count of bots.
    const std::int32_t bots = botsFor(playersInLocalMode().value());
    // Both stay empty unless a file was named; the finish callback tests `sender` for that. The
    // recorder and the callback share the sender, which keeps the bytes alive until they are
    // written.
    std::shared_ptr<ReplayFileSender> sender;
    Option<std::shared_ptr<control::ReplayRecorder>> recorder;
    if (!recordTo().empty()) {
        sender = std::make_shared<ReplayFileSender>(recordTo());
        recorder =
            some(control::ReplayRecorder::withSender(some<std::shared_ptr<IReplaySender>>(sender), vrk::Log::d()));
    }
    const auto descriptor =
        Local::createRandomLocal(userId, map, mode, bots, character().value(), startingWeapon().value(), recorder,
                                 Rng::now(), sameCharacterForBots().value(), false);
    MainEntryPoint::initInput();

    // Copied so that the callbacks need no access to this component after its scene has been
    // replaced.
    const std::string testerScene = _testerScene._scenePath;
    auto settings = MatchSettings::empty().copy(
        None,
        some(MatchSettings::gameFinished([testerScene, sender, mapName = map->analyticsName](
                                             const MatchResults& results, const Future<Unit>& finishScreenClosed) {
            if (sender) sender->write();
            // The report is made into text now, while the frame can still be read, and carried to
            // the later callback as a string. With no current frame it is an empty JSON object.
            const Frame* frame = QELDetrixGame::currentFrame();
            const std::string report = frame ? matchReportJson(mapName, *frame, results) : std::string("{}");
            finishScreenClosed.onComplete([testerScene, report](const Unit&) {
                // The report goes to standard output only when a match limit is set; otherwise it
                // is dropped.
                if (matchesBeforeQuit() > 0) std::cout << report << std::endl;
                if (countFinishedMatch()) {
                    Application::quit();
                    return;
                }
                SceneManager::loadScene(testerScene);
            });
        })));
    settings.isTestMode = unattended();
    MapLoadingController::loadMapAndLaunchGameAndLog(descriptor, std::move(settings));
}

} // namespace game
