/*
 * Carries the first scene from its opening screen to the activation of the main scene. start()
 * picks one path: a fatal error, a test, a replay, the policy screen or straight on to
 * consentGiven(). From there control passes through afterConsent(), an optional benchmark, a Steam
 * or default login and connectAndLoad(), by way of next-frame callbacks and completions rather
 * than one long call. startMainSceneLoad() then sets loadOperation_, after which update() drives
 * the progress bar and finally lets the held scene activate. The accepted policy version and the
 * benchmark's result are kept in player preferences between runs.
 */
#include "flow/startup/privacy_policy.h"

#include <future>

#include "core/exts/number_exts.h"
#include "flow/startup/main_scene_load.h"
#include "flow/startup/main_scene_name.h"
#include "flow/startup/test_mode.h"
#include "game/analytics/game_event.h"
#include "game/tester/bot_tests.h"
#include "game/tester/replay_runner.h"
#include "online/session/initializer.h"
#include "platform/engine/scene/scene.h"
#include "platform/engine/system/application.h"
#include "platform/engine/system/system_info.h"
#include "platform/engine/window/screen.h"
#include "progression/data/database/kestrum_db.h"
#include "progression/metagame/client_identity.h"
#include "progression/metagame/game_settings.h"
#include "reactive/log/default_scoped_log.h"
#include "reactive/log/loggers.h"
#include "reactive/threads/task_future.h"
#include "toolkit/android/android_activity.h"
#include "toolkit/async/async.h"
#include "toolkit/console/dconsole.h"
#include "toolkit/console/dconsole_registrar.h"
#include "toolkit/diagnostics/test_channel.h"
#include "toolkit/nodes/ui_exts.h"
#include "toolkit/prefs/pref_val_storage.h"

namespace flow {
namespace {

ILog& policyLog() {
    // Built on first use and never deleted, so the logger stays valid even while other static
    // objects are being destroyed.
    static auto* const log = new DefaultScopedLog("PrivacyPolicy");
    return *log;
}

double secondsSince(std::chrono::steady_clock::time_point since) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

void setActive(const Handle<SceneNode>& node, bool active) {
    if (node.get()) node->setActive(active);
}

} // namespace

PrefVal<std::int32_t> PrivacyPolicy::acceptedPolicyVersion() {
    return PrefValStorage::player().integer("privacy-policy-version-accepted", 0);
}
// startBenchmark() sets this after a measurement succeeds, so a failed or interrupted benchmark
// leaves it false and the next start can try again.
PrefVal<bool> PrivacyPolicy::benchmarkCompleted() {
    return PrefValStorage::player().boolean("benchmark-completed-v2", false);
}
PrefVal<float> PrivacyPolicy::benchmarkValue() { return PrefValStorage::player().flt("benchmark-value", 0); }
// The default is the present moment, so without a stored date the retention event in
// loginDefault() counts 0 days.
PrefVal<DateTime> PrivacyPolicy::installDate() {
    return PrefValStorage::player().dateTime("install-date", DateTime::now());
}

// Brings the smaller side down towards 720 and keeps the proportions. From 1440 up both sides are
// halved, so 1440x3200 gives 720x1600 and 1600x2560 gives 800x1280. Between 721 and 1439 both are
// scaled, so 1080x2340 gives 720x1560. A smaller side of 720 or less changes nothing.
std::pair<int, int> PrivacyPolicy::phoneResolution(int width, int height) {
    const int smaller = std::min(width, height);
    if (smaller >= 1440) return {width / 2, height / 2};
    if (smaller > 720) {
        const float scale = 720.f / static_cast<float>(smaller);
        return {Extensions::FloatExts::roundToInt(static_cast<float>(width) * scale),
                Extensions::FloatExts::roundToInt(static_cast<float>(height) * scale)};
    }
    return {width, height};
}

// One condition is enough: 999 MB halves the textures on a large screen, and so does a smaller
// side of 719 with plenty of memory, while 1000 MB and 720 with ETC2 keep them whole.
bool PrivacyPolicy::halveTextures(bool supportsEtc2, int memoryMegabytes, int width, int height) {
    return !supportsEtc2 || memoryMegabytes < 1000 || std::min(width, height) <= 719;
}

void PrivacyPolicy::initAll() {
    policyLog().info(format("{0}={1}", "vSyncCount", Screen::settings().vSyncCount));
    if (Application::platform() != RuntimePlatform::Android) return;
    Screen::settings().vSyncCount = 0;
    // OpenGL ES 3.0, which the renderer needs, always decodes ETC2 RGBA8.
    constexpr bool supportsEtc2 = true;
    const int width = Screen::width(), height = Screen::height();
    if (halveTextures(supportsEtc2, SystemInfo::systemMemorySize(), width, height))
        Screen::quality().masterTextureLimit = 1;
    const auto [w, h] = phoneResolution(width, height);
    (void)Screen::setResolution(w, h, FullScreenMode::ExclusiveFullScreen, 30);
    policyLog().info(format("Set Resolution: {0}x{1}", w, h));
}

// The command captures the map and mode by value and its tracker never disposes, so it does not
// depend on this object still being there.
void PrivacyPolicy::initBenchmarkConsole(Handle<MapAsset> mapAsset, TeamGameMode gameMode) {
    (void)DConsole::instance().registrarOnShow(
        NeverDisposeDisposableTracker::instance(), "Benchmark",
        [mapAsset, gameMode](DConsole& console, DConsoleRegistrar& registrar) {
            (void)console;
            (void)registrar.register_("benchmark", [mapAsset, gameMode] {
                Log::d().info(format("{0}", BotTests::benchmark(mapAsset, gameMode)));
            });
        });
}

float PrivacyPolicy::runBenchmark() const { return BotTests::benchmark(benchmarkMap, benchmarkGameMode); }

// The markup that shrinks the details to 30% is for the screen alone; the log gets them without
// it. Callers stop after this, so no login or load follows.
void PrivacyPolicy::showFatalError(const std::string& header, const std::string& details) {
    setActive(loading, false);
    setActive(policyScreen, false);
    setActive(errorScreen, true);
    setActive(blueBackground, true);
    if (errorText.get()) errorText->setText(format("{0}\n\n<size=30%>{1}", header, details));
    Log::d().error(format("{0}\n\n{1}", header, details));
}

void PrivacyPolicy::showLoading() {
    policyLog().info("showLoading");
    setActive(loading, true);
    if (loadingProgress.get()) loadingProgress->setFill(PROGRESS_INITIAL);
    setActive(policyScreen, false);
    setActive(errorScreen, false);
    setActive(blueBackground, false);
}

void PrivacyPolicy::showPolicy() {
    setActive(loading, false);
    setActive(errorScreen, false);
    setActive(policyScreen, true);
    setActive(blueBackground, true);
}

void PrivacyPolicy::start() {
    online::Initializer::prePrivacyPolicyAccepted();
    // Off during the start-up; connectAndLoad() later applies the player's stored setting.
    vrk::android::AndroidDevice::setSustainedPerformanceMode(false);
    if (game::ClientPlatform::current() == game::ClientPlatform::ios) {
        showFatalError("Device unsupported",
                       "Stravelle requires a device with 2GB of memory to run.\nThis game works with iPhone SE, 6S, 6S "
                       "Plus, 7, 7 Plus, 8, 8 Plus, X; iPad Mini 4, Air 2, 2017, Pro.");
        return;
    }
    showLoading();
    const auto accepted = acceptedPolicyVersion();
    // A test, checked first, or a replay takes over and returns before consentGiven(), so this
    // object then neither shows the policy, logs in nor starts the load that update() waits for.
    if (TestMode::isTestMode()) {
        TestMode::run(online::Initializer::instance().data()->testModeMap());
        return;
    }
    if (const auto replay = online::Initializer::isReplay()) {
        ReplayRunner::downloadAndLaunchReplay(replay.get());
        return;
    }
    // Steam goes straight to consentGiven() whatever version is stored; elsewhere policyShows()
    // decides from the stored and current versions.
    if (!game::ClientPlatform::current().isSteam() && policyShows(accepted.value(), policyVersion)) {
        showPolicy();
        if (agreeButton.get()) {
            UIExts::uiClick(agreeButton).subscribe(tracker_, [this, accepted](Unit) {
                // Stored before going on, so the next start finds this version accepted.
                accepted.setValue(policyVersion);
                consentGiven();
            });
        }
        return;
    }
    consentGiven();
}

void PrivacyPolicy::consentGiven() {
    // A second click or call ends here, so the login and the load are not started twice. Disposing
    // the tracker then drops the button's subscription.
    if (std::exchange(completed_, true)) return;
    tracker_.Dispose();
    totalStart_ = std::chrono::steady_clock::now();
    policyLog().info("Privacy Policy Accepted.");
    TestChannel::event("privacyAccepted");
    online::Initializer::setAupLoadingSettings();
    online::Initializer::postPrivacyPolicyAccepted();
    if (gameStartSound.get()) {
        // Activating the main scene would otherwise destroy this node along with its scene and cut
        // the sound off.
        dontDestroyOnLoad(&gameStartSound->node());
        gameStartSound->play();
    }
    // The heavier work of afterConsent() waits for the next frame, so the loading screen can be
    // drawn first.
    showLoading();
    (void)ASync::NextFrame(this, [this] { afterConsent(); });
}

void PrivacyPolicy::afterConsent() {
    initAll();
    initBenchmarkConsole(benchmarkMap, benchmarkGameMode);
    // Measures on Google Play alone, and not again once a run has succeeded. Without a map the
    // benchmark is skipped and stays uncompleted.
    if (game::ClientPlatform::current() == game::ClientPlatform::googlePlay && !benchmarkCompleted().value() &&
        benchmarkMap.get()) {
        startBenchmark();
        return;
    }
    startLogin();
}

void PrivacyPolicy::startBenchmark() {
    // Made ready here, played on a thread of their own: the two matches took the main thread for some 200 ms in one
    // frame, which held the progress bar still. The first warms the processor up; the second is measured.
    std::shared_ptr<BotTests::Benchmark> warmUp, measured;
    try {
        warmUp = std::make_shared<BotTests::Benchmark>(benchmarkMap, benchmarkGameMode);
        measured = std::make_shared<BotTests::Benchmark>(benchmarkMap, benchmarkGameMode);
    } catch (const std::exception& error) {
        // As one that throws on its thread: left out of this frame's routine, it stopped the start-up for good.
        policyLog().error(format("The benchmark failed: {0}", error));
        startLogin();
        return;
    }
    // The completion may come after this object is destroyed, so it checks a handle instead of
    // capturing this. If the object is gone, the result is dropped and benchmarkCompleted() stays
    // false.
    const Handle<PrivacyPolicy> self(this);
    OnMainThread::toFuture(std::async(std::launch::async, [warmUp, measured] {
        (void)warmUp->run();
        return measured->run();
    })).onComplete([self, warmUp, measured](const Either<TaskFailed, float>& outcome) {
        PrivacyPolicy* alive = self.get();
        if (!alive) return;
        if (outcome.isRight()) {
            benchmarkValue().setValue(outcome.unsafeGetRight());
            auto& settings = GameSettings::instance();
            // The comparison is strict: a value equal to the threshold counts as slow and turns
            // both settings off.
            const bool fast = benchmarkValue().value() > benchmarkThreshold;
            settings.sustainedPerformanceMode.setValue(fast);
            settings.useHdParticles.setValue(fast);
            benchmarkCompleted().setValue(true);
        } else {
            // As a benchmark that threw on the main thread would have: the next start measures again.
            policyLog().error(format("The benchmark failed: {0}", outcome.unsafeGetLeft()));
        }
        alive->startLogin();
    });
}

void PrivacyPolicy::startLogin() {
    (void)online::Initializer::session();
    if (online::SteamAPIFactory::instance().api) {
        loginSteam();
    } else {
        loginDefault();
    }
}

// Google data is optional here: a sign-in that is skipped, unavailable, cancelled or failed passes
// None, and done() goes on to connectAndLoad() all the same.
void PrivacyPolicy::loginDefault() {
    policyLog().info("loginDefault start");
    auto& session = online::Initializer::session();
    const double days = (DateTime::now() - installDate().value()).totalDays();
    session.analytics().logEvent(
        GameEvent(GameEvent::Retention{static_cast<std::int32_t>(DoubleExts::roundToLong(days))}));
    const auto done = [this](const Option<GoogleInitializerData>& data) {
        policyLog().info("loginDefault complete");
        online::Initializer::instance().maybeGoogleData = data;
        connectAndLoad();
    };
    if (session.hasLoginToken() || game::ClientPlatform::current() != game::ClientPlatform::googlePlay) {
        done(None);
        return;
    }
    auto signIn = GoogleSignInAPI::signInWithGoogle(googleSignInSpinner, tracker_, session.analytics(), false, false);
    if (!signIn) {
        done(None);
        return;
    }
    signIn.get().onComplete([done](const GoogleSignInAPI::Outcome& outcome) {
        if (policyLog().isDebug()) policyLog().debug(format("Google sign in result {0}", outcome));
        if (outcome.isLeft() && outcome.unsafeGetLeft() != GoogleSignInStatusCode::Canceled)
            policyLog().error(format("Google sign in failed with {0}", outcome.unsafeGetLeft()));
        done(outcome.isRight() ? some(outcome.unsafeGetRight()) : None);
    });
}

// Unlike the default login, this one cannot go on without its data: a missing client or a failed
// result shows the fatal error and does not reach connectAndLoad().
void PrivacyPolicy::loginSteam() {
    const auto data = online::SteamAPIFactory::instance().initializerData();
    const auto failed = [this](const std::string& error) {
        showFatalError(
            "<b>Initializing Steam failed!</b>\n\n<size=75%>Make sure you are running this game through "
            "Steam.\nIf you are, try turning Steam off and on again and restart the game.</size>",
            error);
    };
    if (!data) {
        failed("no desktop store client");
        return;
    }
    data.get().onComplete([this, failed](const Either<std::string, SteamInitializerData>& result) {
        if (result.isLeft()) {
            failed(result.unsafeGetLeft());
            return;
        }
        online::Initializer::instance().maybeSteamData = some(result.unsafeGetRight());
        connectAndLoad();
    });
}

void PrivacyPolicy::connectAndLoad() {
    (void)online::Initializer::instance().connect(false);
    connectStarted_ = true;
    (void)ASync::NextFrame(this, [this] {
        startMainSceneLoad();
        // Not on this scene's runner: the setting applies whether or not the scene is still there.
        (void)ASync::NextFrame([] {
            vrk::android::AndroidDevice::setSustainedPerformanceMode(
                GameSettings::instance().sustainedPerformanceMode.value());
        });
    });
}

// Assigning loadOperation_ is what sets update() to work. The load's clock starts after the
// database's Init(), so that time counts towards the logged rest, not the load.
void PrivacyPolicy::startMainSceneLoad() {
    KestrumDB::Init();
    loadStart_ = std::chrono::steady_clock::now();
    policyLog().info("Main Scene loading started.");
    // The templates and pictures that the scene names are made a frame's share at a time behind the bar: built in
    // one frame with the scene, they took the main thread for some 80 ms while the login travelled. So are the
    // pictures, glyphs and programs that the built scene's first frame made, some 150 ms of it.
    loadOperation_ = loadMainSceneHeld();
}

void PrivacyPolicy::update() {
    if (!loadOperation_) return;
    // Taking the larger of the new and last values keeps the bar from moving back if the operation
    // reports less than before.
    const float progress = std::max(loadOperation_->progress(), lastProgress_);
    lastProgress_ = progress;
    if (progress < loadDoneProgress) {
        if (loadingProgress.get()) loadingProgress->setFill(loadingFill(progress));
        return;
    }
    loadDoneStep();
}

void PrivacyPolicy::loadDoneStep() {
    // Logs once, though update() comes here on later frames too. With 5 s since consent and 3 s
    // since the load began, the rest is 2 s, spent on the benchmark, the login and the frames
    // between.
    if (!std::exchange(loadDone_, true)) {
        policyLog().debug("load done");
        if (loadingProgress.get()) loadingProgress->setFill(PROGRESS_SCENE_IS_LOADING + PROGRESS_SCENE_LOADED);
        const double total = secondsSince(totalStart_), load = secondsSince(loadStart_);
        policyLog().info(format("Main scene loaded. Total={0}, mainSceneLoadTime = {1},", total, load) +
                         format(" rest={0}", total - load));
    }
    if (loadOperation_->allowSceneActivation) return;
    const float fill = std::min(static_cast<float>(framesPassed_) * doneStep + 0.35f, 1.f);
    if (policyLog().isDebug()) policyLog().debug(format("load done frame {0}, progress={1}", framesPassed_, fill));
    if (loadingProgress.get()) loadingProgress->setFill(fill);
    // Holds the finished scene for a few more frames while the bar fills. From a count of 0, three
    // calls raise it to 3 and the fourth allows activation, with a fill of 0.35 plus three times
    // doneStep, capped at 1.
    if (framesPassed_ > 2 && connectStarted_) {
        policyLog().debug("load done completed");
        loadOperation_->allowSceneActivation = true;
    } else {
        ++framesPassed_;
    }
}

} // namespace flow
