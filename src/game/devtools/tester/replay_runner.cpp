/*
 * Fetches a replay over the web, parses it and launches it as a match. A button passes its text to
 * view(), which remembers the URL and starts a chain of futures: download, parse, load the map,
 * log the outcome. Failures travel along that chain as text in the left side of an Either, so each
 * later step runs only on success. The first component also installs process-wide keys, which use
 * the remembered URL to play the replay again.
 */
#include "game/devtools/tester/replay_runner.h"

#include "game/data/assets/game_config_asset.h"
#include "game/match/loading/map_loading_controller.h"
#include "game/match/session/detrix_runner.h"
#include "game/match/session/session_config.h"
#include "platform/engine/input/input.h"
#include "platform/engine/scene/scene.h"
#include "platform/engine/window/screen.h"
#include "toolkit/async/async.h"
#include "toolkit/components/dispose_tracker.h"
#include "toolkit/nodes/ui_exts.h"
#include "toolkit/web/web_request.h"

namespace game {
namespace {

using Parsed = qel::replays::ReplayParser::Parsed;

// Shared by all instances in the process; awake reads it to install the keys a single time.
bool& launched() {
    static bool installed = false;
    return installed;
}

bool startsWithNoCase(std::string_view text, std::string_view prefix) {
    if (text.size() < prefix.size()) return false;
    for (std::size_t i = 0; i < prefix.size(); ++i) {
        // The cast matters because tolower is undefined for negative values, which a plain char
        // can hold for bytes above 127.
        if (std::tolower(static_cast<unsigned char>(text[i])) != prefix[i]) return false;
    }
    return true;
}

/// B returns to the runner's scene; R plays the last replay again. Both only from another scene.
void installKeys(std::string runnerScene) {
    vrk::ASync::EveryFrame([runnerScene] {
        const auto active = SceneManager::activeScene();
        // Having no active scene counts as being elsewhere, so the keys work then too.
        const bool elsewhere = !active || active->name() != runnerScene;
        if (Input::getKeyDown(KeyCode::B)) {
            if (elsewhere) {
                // Running simulations are shut down before the scene changes, so none carries on
                // behind the runner's scene.
                DetrixRunner::ShutdownAll(false);
                SceneManager::loadScene(runnerScene);
            }
            // B ends the frame's handling even in the runner's own scene, so R pressed in the same
            // frame is ignored.
            return true;
        }
        if (Input::getKeyDown(KeyCode::R) && elsewhere) {
            // The current match is stopped before the URL is checked; with no URL remembered, R
            // still ends it and then only logs an error.
            DetrixRunner::ShutdownAll(false);
            if (const auto& url = ReplayRunner::lastUrl()) {
                ReplayRunner::downloadAndLaunchReplay(url.get());
            } else {
                vrk::Log::d().error("No replay to restart!");
            }
        }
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
    // Coming back to this scene creates a new component and runs awake again. Without the flag
    // each visit would add another key handler, and one press of R would start several downloads.
    // The scene name passed on is the one active at the first awake.
    if (!launched()) {
        installKeys(SceneManager::activeScene()->name());
        launched() = true;
    }
    auto& tracker = vrk::asDisposableTracker(Handle<SceneNode>(node()));
    // The click handlers hold a handle, not a bare pointer, and test it at each click before
    // reading the text fields, which may themselves be unset.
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
    // Refreshed each frame, so the second button views what the clipboard label shows, not a
    // separate read of the clipboard.
    if (_clipboardText) _clipboardText->setText(Clipboard::text());
}

void ReplayRunner::view(const std::string& text) const {
    const Url url(text);
    // Stored before the download starts, so R can retry a replay whose download or launch failed.
    lastUrl() = some(url);
    downloadAndLaunchReplay(url);
}

// Completes with a parsed replay on the right or a message on the left; a refused scheme, a web
// error and a parse failure all arrive in that same form.
Future<Either<std::string, Parsed>> ReplayRunner::downloadReplay(const Url& url, vrk::ILog& log) {
    using Result = Either<std::string, Parsed>;
    if (log.isInfo()) log.info(format("Downloading data from {0}", url));
    // A link may come from outside the game: nothing but the web's own schemes, and no body without bound.
    if (!isAllowedScheme(url.url())) {
        // The refusal is an already completed future, so callers handle it like any other failure
        // and no request is made.
        return Future<Result>::successful(
            Result(format("only http and https addresses are allowed, not '{0}'", url.url())));
    }
    auto request = net::HttpRequest::get(url.url());
    // The limit is 64 shifted left by 20 bits, or 67,108,864 bytes. It has to be set before the
    // request is moved into toFuture below.
    request.maxBodyBytes = some(maxReplayBytes);
    KestrumDB::Init();
    return vrk::ASync::toFuture(std::move(request), vrk::AcceptedResponseCodes::any20X())
        .map([](const Either<vrk::WebRequestError, net::HttpResponse>& outcome) -> Result {
            if (outcome.isLeft()) return Result(outcome.unsafeGetLeft().ToString());
            const std::string& body = outcome.unsafeGetRight().body;
            // The span only views the response body, which stays alive for the whole of this
            // synchronous call.
            return qel::replays::ReplayParser::parseReplay(
                ByteSpan(reinterpret_cast<const std::uint8_t*>(body.data()), body.size()));
        });
}

void ReplayRunner::downloadAndLaunchReplay(const Url& url) {
    // Kept by reference in the callbacks below, which run after this function has returned, so the
    // logger must outlive the download and launch.
    auto& log = vrk::Log::d();
    using Launched = Either<std::string, std::shared_ptr<MapLoadingController::Init>>;
    downloadReplay(url, log)
        .flatMap([url, &log](const Either<std::string, Parsed>& downloaded) -> Future<Launched> {
            if (downloaded.isLeft()) {
                // A failed download skips the launch and passes its message, with the URL added,
                // straight to the final step.
                return Future<Launched>::successful(
                    Launched(format("Downloading data from {0} failed with '{1}'", url, downloaded.unsafeGetLeft())));
            }
            const auto descriptor = std::make_shared<Replay>(downloaded.unsafeGetRight());
            if (log.isDebug()) {
                log.debug(format("Downloading data from {0} succeeded with {1}", url, descriptor->ToString()));
            }
            const auto configs = KestrumDB::AllOf<GameConfigAsset>();
            // The first game config found is used; if the database has none, the launch gets a
            // null one.
            return MapLoadingController::loadMapAndLaunchGame(descriptor, MatchSettings::empty(),
                                                              configs.empty() ? nullptr : configs.front())
                .map([](const Either<ErrorMsg, std::shared_ptr<MapLoadingController::Init>>& result) {
                    // The launch reports errors in a type of its own, so they are turned into text
                    // here to fit the Either that the chain ends with.
                    return result.isLeft()
                               ? Launched(format("load map and launch game failed with '{0}'", result.unsafeGetLeft()))
                               : Launched(result.unsafeGetRight());
                });
        })
        .onComplete([&log](const Launched& outcome) {
            if (outcome.isLeft()) {
                log.error(outcome.unsafeGetLeft());
            } else if (log.isDebug()) {
                log.debug(format("Load map and launch game returned {0}", outcome.unsafeGetRight()->ToString()));
            }
        });
}

} // namespace game
