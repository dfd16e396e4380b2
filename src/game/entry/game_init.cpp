/*
 * Builds the process-wide object behind analytics, session counting, played time and the frame
 * rate. The first `instance` call constructs it, and the constructor sets the equality hook and
 * the per-frame sound tick before it looks at the analytics flag. With analytics on,
 * `startAnalytics` makes the sink first, then logs the session through it, then starts the
 * played-time counter, whose reports go to the same sink. The frame-rate subscription is part of
 * that path too, so it is not made when analytics are off.
 */
#include "game/entry/game_init.h"

#include "core/equality.h"
#include "core/text/type_name.h"
#include "game/analytics/game_analytics.h"
#include "game/sounds/continuous_sound_player.h"
#include "platform/engine/loop/frame_loop.h"
#include "platform/engine/system/application.h"
#include "platform/engine/window/screen.h"
#include "progression/metagame/game_settings.h"
#include "reactive/log/log.h"
#include "reactive/trackers/disposable_tracker.h"
#include "toolkit/async/async.h"
#include "toolkit/async/time_context.h"

namespace game {
namespace {

constexpr std::int32_t secondsPerMinute = 60;

// The holder is allocated and not deleted, so no destructor of it runs at process exit. After a
// reset of the engine it is empty, and the next `instance` call builds a new object with the flags
// of that call.
std::unique_ptr<GameInit>& slot() {
    static auto& instance = []() -> std::unique_ptr<GameInit>& {
        // Each test starts a fresh process, as far as the engine can tell.
        FrameLoop::onReset().add([] { slot().reset(); });
        return *new std::unique_ptr<GameInit>;
    }();
    return instance;
}

bool isPhone(RuntimePlatform platform) {
    return platform == RuntimePlatform::Android || platform == RuntimePlatform::IPhonePlayer;
}

void warnOfTypeWithoutEquality(const std::type_info& type) {
    // The level is tested first, so that no text is formatted while warnings are off.
    if (vrk::Log::d().isWarn()) vrk::Log::d().warn(format("{0} does not implement IEquatable!", typeName(type)));
}

// In seconds, the unit the counter works in: 1 minute becomes 60, and the last mark, 180 minutes,
// becomes 10800.
std::vector<std::int32_t> playedTimeMarks() {
    std::vector<std::int32_t> seconds;
    for (const std::int32_t minutes : GameInit::playedTimeMarksInMinutes) seconds.push_back(minutes * secondsPerMinute);
    return seconds;
}

} // namespace

SocialNetworkSdk& SocialNetworkSdk::current() {
    static auto& sdk = []() -> SocialNetworkSdk& {
        auto& made = *new SocialNetworkSdk;
        // The reset assigns into the same object, so references handed out earlier stay valid and
        // see the defaults again.
        FrameLoop::onReset().add([&made] { made = {}; });
        return made;
    }();
    return sdk;
}

analytics_services::Services& GameInit::analyticsServices() {
    static auto& services = []() -> analytics_services::Services& {
        auto& made = *new analytics_services::Services(analytics_services::Services::local());
        FrameLoop::onReset().add([&made] { made = analytics_services::Services::local(); });
        return made;
    }();
    return services;
}

GameInit& GameInit::instance(bool isDevBuild, bool initAnalytics) {
    auto& instance = slot();
    // Plain `new`, because `std::make_unique` cannot reach the private constructor.
    if (!instance) instance.reset(new GameInit(isDevBuild, initAnalytics));
    return *instance;
}

GameInit::GameInit(bool isDevBuild, bool initAnalytics)
    : sessionNumber_(PrefValStorage::player().integer("sessionNumber", 0)) {
    EqCmp<>::typeDoesNotImplementEquatable = warnOfTypeWithoutEquality;
    (void)ASync::EveryFrame([] {
        sounds::ContinuousSoundPlayer::updateAll();
        return true;
    });
    if (!initAnalytics) {
        // A sink that is there in either case keeps `analytics()` from returning null. On this
        // path `playedTime_` stays null and the session number keeps its stored value.
        analytics_ = std::make_shared<NoOpGameAnalytics>();
        return;
    }
    startAnalytics(isDevBuild);
}

void GameInit::startAnalytics(bool isDevBuild) {
    auto& tracker = NeverDisposeDisposableTracker::instance();
    const SocialNetworkSdk& sdk = SocialNetworkSdk::current();
    // Stays None unless there is an `init`, the id is not "1" and the platform is a phone, so the
    // sink gets a future only where the SDK is to be started.
    Option<Future<Unit>> sdkInitialized;
    if (sdk.init && sdk.appId != "1" && isPhone(Application::platform())) {
        sdkInitialized = some(Future<Unit>::async([&sdk, &tracker](const Promise<Unit>& promise) {
            sdk.init([promise, &tracker] {
                // `current()` gives the same object each time, so this reads the `activateApp` set
                // by the time the SDK is ready.
                const SocialNetworkSdk& ready = SocialNetworkSdk::current();
                vrk::Log::d().info("The social network's SDK has been initialised.");
                if (ready.activateApp) ready.activateApp();
                (void)ASync::onAppPause().subscribe(tracker, [](bool paused) {
                    const SocialNetworkSdk& resumed = SocialNetworkSdk::current();
                    if (!paused && resumed.activateApp) resumed.activateApp();
                });
                // Completed last, so that what waits for the future runs after the first
                // `activateApp` call.
                promise.complete(Unit());
            });
        }));
    }
    // Has to exist before the lines below, which log through it and copy the pointer into the
    // played-time report.
    analytics_ = std::make_shared<GameAnalytics>(sdkInitialized, analyticsServices());

    // Raised before it is logged: from the default of 0, the first counted session is logged as 1,
    // the value that `isFirstSession` looks for.
    sessionNumber_.setValue(sessionNumber_.value() + 1);
    analytics_->logEvent(GameEvent::SessionStarted{sessionNumber_.value()});
    if (isDevBuild) analytics_->logEvent(GameEvent::DevelopmentBuild{});

    // After the last listed mark of 10800 seconds the interval of 3600 takes over, so the next
    // report comes at 14400 and is logged as 240 minutes.
    playedTime_ = std::make_unique<StoredAnalyticsCounter>(
        PrefValStorage::player(), "counter:totalSeconds",
        [analytics = analytics_](std::int32_t seconds) {
            analytics->logEvent(GameEvent::PlayedTime{seconds / secondsPerMinute});
        },
        some(playedTimeMarks()), playedTimeIntervalInSeconds);
    // Takes in the time that has passed since start-up without waiting for the timer below.
    countPlayedTime();
    (void)ASync::EveryXSeconds(static_cast<float>(secondsPerMinute), [this] {
        countPlayedTime();
        return true;
    });

    (void)GameSettings::instance()._60fps.subscribe(tracker, applyFrameRate);
}

// Adds just the seconds since the last count: with 60 counted and 125700 ms on the clock,
// `seconds` is 125 and the stored total grows by 65. The 700 ms are not lost, as the next count
// divides the whole time again.
void GameInit::countPlayedTime() {
    const auto passed = TimeContext::realTimeButPauseWhenAdIsShowing()->passedSinceStartup();
    const std::int32_t seconds = passed.millis() / 1000;
    if (seconds == sessionSeconds_) return;
    playedTime_->increaseValue(seconds - sessionSeconds_);
    sessionSeconds_ = seconds;
}

void GameInit::applyFrameRate(bool sixtyFramesPerSecond) {
    switch (Application::platform()) {
        case RuntimePlatform::Android: Screen::settings().vSyncCount = 0; break;
        case RuntimePlatform::IPhonePlayer: Screen::settings().vSyncCount = sixtyFramesPerSecond ? 1 : 2; break;
        // Other platforms keep their `vSyncCount`; the target of 60 or 30 is set for them as well.
        default: break;
    }
    Application::flags().targetFrameRate = sixtyFramesPerSecond ? 60 : 30;
}

} // namespace game
