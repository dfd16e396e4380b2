/*
 * Loads replays from web addresses or local files and plays them as matches. The buttons, the R
 * key and the command line all lead to launchLoaded(), which takes the future of a parsed replay,
 * starts its match through the map loading controller and keeps the status text up to date. The
 * last source, and whether the command line named it, are kept in statics so that R can repeat it
 * by the same route. Problems with loading travel as text on the left of an Either and are handled
 * in one place at the end. In a run that prints results, a failed or unfinished load marks the run
 * as failed, and a recording that stops before its match makes the program quit.
 */
#include "game/tester/replay_runner.h"

#include <filesystem>
#include <fstream>

#include "game/match/loading/map_loading_controller.h"
#include "game/match/session/detrix_runner.h"
#include "game/match/session/detrix_stats.h"
#include "game/match/session/session_config.h"
#include "game/tester/map_loading_tester.h"
#include "game/tester/run_report.h"
#include "platform/engine/input/input.h"
#include "platform/engine/scene/scene.h"
#include "platform/engine/system/application.h"
#include "platform/engine/window/screen.h"
#include "progression/data/assets/game_config_asset.h"
#include "progression/data/assets/map_asset.h"
#include "reactive/log/log_entry.h"
#include "sim/state/frame_exts.h"
#include "toolkit/async/async.h"
#include "toolkit/components/dispose_tracker.h"
#include "toolkit/nodes/ui_exts.h"
#include "toolkit/prefs/pref_val_storage.h"
#include "toolkit/web/web_request.h"

namespace game {
namespace {

// True once the keys are installed. awake() runs each time the runner's scene is loaded, and
// without this flag one key press would be handled several times.
bool& launched() {
    static bool installed = false;
    return installed;
}

/// The replay in `bytes`, or what is wrong with them in a player's words, with the details.
ReplayRunner::Loaded parsedFile(ByteSpan bytes) {
    auto replay = qel::replays::ReplayParser::parseReplay(bytes);
    if (replay.isRight()) return replay;
    return ReplayRunner::Loaded(format("it is damaged or is not a replay ({0})", replay.unsafeGetLeft()));
}

/// Whether the last replay was named on the command line, which may name a file.
bool& lastFromCommandLine() {
    static bool fromCommandLine = false;
    return fromCommandLine;
}

bool startsWithNoCase(std::string_view text, std::string_view prefix) {
    if (text.size() < prefix.size()) return false;
    for (std::size_t i = 0; i < prefix.size(); ++i) {
        if (std::tolower(static_cast<unsigned char>(text[i])) != prefix[i]) return false;
    }
    return true;
}

/// B returns to the runner's scene; R plays the last replay again. Both only from another scene.
void installKeys(std::string runnerScene) {
    vrk::ASync::EveryFrame([runnerScene] {
        const auto active = SceneManager::activeScene();
        // Having no active scene counts as being elsewhere, so the keys still work then.
        const bool elsewhere = !active || active->name() != runnerScene;
        if (Input::getKeyDown(KeyCode::B)) {
            if (elsewhere) {
                // The running sessions are shut down before another scene or replay takes their
                // place.
                DetrixRunner::ShutdownAll(false);
                SceneManager::loadScene(runnerScene);
            }
            return true;
        }
        if (Input::getKeyDown(KeyCode::R) && elsewhere) {
            DetrixRunner::ShutdownAll(false);
            if (const auto& url = ReplayRunner::lastUrl()) {
                // The same route is taken again because a replay from the command line may be a
                // file path, which the download route refuses.
                if (lastFromCommandLine()) {
                    ReplayRunner::launchFromCommandLine(url.get().url());
                } else {
                    ReplayRunner::downloadAndLaunchReplay(url.get());
                }
            } else {
                vrk::Log::d().error("No replay to restart!");
            }
        }
        // True keeps the callback for the next frame.
        return true;
    });
}

} // namespace

Option<Url>& ReplayRunner::lastUrl() {
    static auto& url = *new Option<Url>();
    return url;
}

bool ReplayRunner::isAllowedScheme(std::string_view url) {
    return startsWithNoCase(url, "http://") || startsWithNoCase(url, "https://");
}

void ReplayRunner::awake() {
    if (!launched()) {
        // The scene active at the first awake() is remembered as the one that B returns to.
        installKeys(SceneManager::activeScene()->name());
        launched() = true;
    }
    auto& tracker = vrk::asDisposableTracker(Handle<SceneNode>(node()));
    // The click handlers hold a handle and test it, as the component may be gone when a click
    // arrives. Each button and text is optional and is checked before use.
    const Handle<ReplayRunner> self = this;
    if (_viewButton) {
        vrk::UIExts::uiClick(_viewButton).subscribe(tracker, [self](const Unit&) {
            if (self && self->_urlText) self->view(self->_urlText->text());
        });
    }
    if (_viewFromClipboardButton) {
        vrk::UIExts::uiClick(_viewFromClipboardButton).subscribe(tracker, [self](const Unit&) {
            if (self && self->_clipboardText) self->view(self->_clipboardText->text());
        });
    }
}

void ReplayRunner::update() {
    if (_clipboardText) _clipboardText->setText(Clipboard::text());
    // The text is set only when it differs, not on every frame.
    if (_statusText && _statusText->text() != status()) _statusText->setText(status());
}

void ReplayRunner::view(const std::string& text) const {
    const Url url(text);
    lastUrl() = some(url);
    // Text from the buttons goes through the download route only, so a file path typed there is
    // refused by its scheme, also when R repeats it.
    lastFromCommandLine() = false;
    downloadAndLaunchReplay(url);
}

PrefVal<std::int32_t>& ReplayRunner::downloadTimeoutSeconds() {
    // Stored in the player preferences, with 10 seconds when nothing is stored.
    static auto* seconds =
        new PrefVal<std::int32_t>(PrefValStorage::player().integer("replayDownloadTimeoutSeconds", 10));
    return *seconds;
}

std::string& ReplayRunner::status() {
    static auto& text = *new std::string();
    return text;
}

// A refused address or a failed request comes back as a left value with its reason, so the caller
// needs no separate path for errors.
Future<ReplayRunner::Loaded> ReplayRunner::downloadReplay(const Url& url, vrk::ILog& log) {
    if (log.isInfo()) log.info(format("Downloading data from {0}", url));
    // A link may come from outside the game: nothing but the web's own schemes, and no body without bound.
    if (!isAllowedScheme(url.url())) {
        return Future<Loaded>::successful(
            Loaded(format("only http and https addresses are allowed, not '{0}'", url.url())));
    }
    auto request = net::HttpRequest::get(url.url());
    request.maxBodyBytes = some(maxReplayBytes);
    // At least one second: a stored 0 or negative value gives 1000 ms, the default of 10 gives
    // 10000.
    request.timeoutMillis = std::max(downloadTimeoutSeconds().value(), 1) * 1000;
    // Initialized before the request, so the database is ready when the reply is parsed in the
    // callback.
    KestrumDB::Init();
    return vrk::ASync::toFuture(std::move(request), vrk::AcceptedResponseCodes::any20X())
        .map([](const Either<vrk::WebRequestError, net::HttpResponse>& outcome) -> Loaded {
            if (outcome.isLeft()) return Loaded(toText(outcome.unsafeGetLeft()));
            const std::string& body = outcome.unsafeGetRight().body;
            return qel::replays::ReplayParser::parseReplay(
                ByteSpan(reinterpret_cast<const std::uint8_t*>(body.data()), body.size()));
        });
}

// Reads and parses the whole file before it returns. Each failure gives a left with a text that
// names the cause.
ReplayRunner::Loaded ReplayRunner::readReplayFile(const std::string& path) {
    std::error_code error;
    // The overload with an error code reports a missing file through that code instead of
    // throwing.
    const auto size = std::filesystem::file_size(path, error);
    if (error) return Loaded(format("there is no replay file {0} ({1})", path, error.message()));
    // Checked before reading, so that a file over the limit is never taken into memory.
    if (size > maxReplayBytes) {
        return Loaded(
            format("the file {0} has {1} bytes, more than the {2} that a replay may have", path, size, maxReplayBytes));
    }
    std::ifstream in(path, std::ios::binary);
    const Bytes bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    // A file that could not be opened leaves the stream failed without its end-of-file flag, which
    // is the case caught here.
    if (!in && !in.eof()) return Loaded(format("the file {0} could not be read", path));
    KestrumDB::Init();
    return parsedFile(bytes);
}

namespace {

// True from the start of launchLoaded() until its outcome is known; the quit handler reads it.
bool& loading() {
    static bool loading = false;
    return loading;
}

/// A run that ends before its replay has loaded has no results to give.
void failRunStillLoadingAtQuit() {
    // Added once, however many replays are launched; the handler reads the flag at the time of the
    // quit.
    static const bool installed = [] {
        Application::onQuit().add([] {
            if (!loading() || !RunReport::printsResults()) return;
            vrk::Log::d().error("The run ended while its replay was still loading.");
            RunReport::failed() = true;
        });
        return true;
    }();
    (void)installed;
}

/// A recording of a match cut short ends before the match: a run that prints results quits, printing them as
/// unfinished, once the last recorded step has been played.
void endRunWithRecording(std::int32_t lastTick) {
    if (!RunReport::printsResults()) return;
    (void)vrk::ASync::EveryFrame([lastTick] {
        const Frame* frame = QELDetrixGame::currentFrame();
        // Before the match has started there is no frame, so the callback keeps waiting. With a
        // last step of 900 it acts at the first frame numbered 900 or more.
        if (!frame || frame->Number() < lastTick) return true;
        // A whole match ends by itself, with its results.
        if (FrameExts::matchEnded(*frame)) return false;
        vrk::Log::d().info(format("The replay ends at step {0}, before its match.", frame->Number()));
        Application::quit();
        return false;
    });
}

/// How the log speaks of a replay's source: {0} is the source, {1} the error or the replay.
struct SourceTexts {
    // In notStarted {0} is the error, as the source is not passed to it. The views point at string
    // literals, so the copies held by the callbacks below stay valid.
    std::string_view failed, succeeded, notStarted;
};
constexpr SourceTexts downloadTexts{"Downloading data from {0} failed with '{1}'",
                                    "Downloading data from {0} succeeded with {1}",
                                    "load map and launch game failed with '{0}'"};
constexpr SourceTexts fileTexts{"Loading the replay from {0} failed: {1}",
                                "Loading the replay from {0} succeeded with {1}",
                                "Its match could not be started: {0}"};

/// Plays what was loaded from `source`; the status line follows it, and an error fails a run that nobody watches.
void launchLoaded(const Future<ReplayRunner::Loaded>& loaded, const std::string& source, const SourceTexts& texts) {
    auto& log = vrk::Log::d();
    ReplayRunner::status() = format("Loading the replay from {0}…", source);
    loading() = true;
    // The flag is already set here, so a quit at any point of the load finds it.
    failRunStillLoadingAtQuit();
    using Launched = Either<std::string, std::shared_ptr<MapLoadingController::Init>>;
    loaded
        .flatMap([source, &log, texts](const ReplayRunner::Loaded& read) -> Future<Launched> {
            // A failed load skips the launch, yet still passes through onComplete below, which
            // reports it.
            if (read.isLeft())
                return Future<Launched>::successful(Launched(format(texts.failed, source, read.unsafeGetLeft())));
            std::shared_ptr<Replay> descriptor;
            // Building the descriptor can throw for a replay that parsed well; the exception
            // becomes a left like any other failure.
            try {
                descriptor = std::make_shared<Replay>(read.unsafeGetRight());
            } catch (const Exception& error) {
                return Future<Launched>::successful(
                    Launched(format("The replay from {0} cannot be played here: {1}", source, error.message())));
            }
            if (log.isDebug()) log.debug(format(texts.succeeded, source, *descriptor));
            const auto& ticks = read.unsafeGetRight().runData.inputSets;
            // The input sets are taken to be in step order, so the last one names the final step.
            // A recording without any gives 0, which the first frame already reaches.
            const std::int32_t lastTick = ticks.empty() ? 0 : ticks.back().tick;
            endRunWithRecording(lastTick);
            // A recording whose program was killed has no end; it still plays up to its last whole step.
            if (read.unsafeGetRight().cutOff)
                log.warn(format("The replay from {0} is cut off: it plays up to step {1}.", source, lastTick));
            // A replay whose map is not found here is reported with an empty name.
            RunReport::matchStarted(descriptor->map() ? descriptor->map()->analyticsName : std::string());
            RunReport::printUnfinishedAtQuit();
            // The run ends with the replay's match, as it did when the match was played.
            auto settings = MatchSettings::empty().copy(
                None, some(MatchSettings::gameFinished([](const MatchResults& results, const Future<Unit>&) {
                    if (const Frame* frame = QELDetrixGame::currentFrame()) RunReport::matchFinished(*frame, results);
                    // No scene is loaded afterwards, unlike in the map loading tester: below the
                    // limit, or with a limit of 0, the program simply goes on.
                    if (MapLoadingTester::countFinishedMatch()) Application::quit();
                    return Future<Unit>::successful(Unit());
                })));
            settings.isTestMode = MapLoadingTester::unattended();
            // The first game config is used, or null when the database holds none.
            const auto configs = KestrumDB::AllOf<GameConfigAsset>();
            return MapLoadingController::loadMapAndLaunchGame(descriptor, std::move(settings),
                                                              configs.empty() ? nullptr : configs.front())
                .map([texts](const Either<ErrorMsg, std::shared_ptr<MapLoadingController::Init>>& result) {
                    return result.isLeft() ? Launched(format(texts.notStarted, result.unsafeGetLeft()))
                                           : Launched(result.unsafeGetRight());
                });
        })
        .onComplete([&log](const Launched& outcome) {
            // Cleared for success and failure alike, so a later quit is not mistaken for one
            // during loading.
            loading() = false;
            if (outcome.isLeft()) {
                ReplayRunner::status() = "This replay can't be played.\n" + outcome.unsafeGetLeft();
                log.error(outcome.unsafeGetLeft());
                if (RunReport::printsResults()) RunReport::fail();
            } else {
                // An empty status removes the loading message from the screen.
                ReplayRunner::status().clear();
                if (log.isDebug()) {
                    log.debug(format("Load map and launch game returned {0}", outcome.unsafeGetRight()->ToString()));
                }
            }
        });
}

} // namespace

void ReplayRunner::downloadAndLaunchReplay(const Url& url) {
    launchLoaded(downloadReplay(url, vrk::Log::d()), url.url(), downloadTexts);
}

void ReplayRunner::launchFromCommandLine(const std::string& where) {
    // Remembered before loading starts, so R can try the same source again even if this attempt
    // fails.
    lastUrl() = some(Url(where));
    lastFromCommandLine() = true;
    if (isAllowedScheme(where)) return downloadAndLaunchReplay(Url(where));
    // The player's own choice: a file of this machine, which a link or a server may not name.
    const std::string path = startsWithNoCase(where, "file://") ? where.substr(7) : where;
    // The file has been read by the time the future is made, so the future is complete from the
    // start and only serves to share the path that downloads take.
    launchLoaded(Future<Loaded>::successful(readReplayFile(path)), path, fileTexts);
}

} // namespace game
