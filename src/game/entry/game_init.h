#pragma once

#include <functional>
#include <memory>

#include "game/base.h"
#include "game/entry/analytics_counter.h"
#include "toolkit/prefs/pref_val.h"

namespace game {

class IGameAnalytics;
namespace analytics_services {
struct Services;
}

/// The social network's SDK, where the build has one; this build has none. Set it before `GameInit` is made.
struct SocialNetworkSdk {
    /// "1" stands for an SDK that is not configured.
    std::string appId = "1";
    /// Starts the SDK; it calls its argument once it is ready. Null when there is no SDK.
    std::function<void(std::function<void()> onInitialized)> init;
    /// Tells the SDK that the application is in use.
    std::function<void()> activateApp;

    static SocialNetworkSdk& current();
};

/// The services that run for the whole life of the program: analytics with the session and played-time counters, the
/// social network's SDK, the frame-rate policy, the warning for types without equality, and the tick that keeps the
/// looping sounds tidy. The program's start-up makes it; nothing else keeps looping sounds from playing on for ever.
class GameInit {
public:
    /// Played-time marks in minutes; every hour after the last counts as well.
    static constexpr std::int32_t playedTimeMarksInMinutes[] = {1, 2, 3, 5, 10, 20, 30, 60, 90, 120, 180};
    static constexpr std::int32_t playedTimeIntervalInSeconds = 3600;

    /// The one of the process, made with these flags at the first call; later calls ignore theirs.
    static GameInit& instance(bool isDevBuild, bool initAnalytics);
    /// What the analytics sink sends to: the local stand-ins unless set before the first `instance`.
    static analytics_services::Services& analyticsServices();

    bool isFirstSession() const { return sessionNumber_.value() == 1; }
    const std::shared_ptr<IGameAnalytics>& analytics() const { return analytics_; }
    std::int32_t sessionNumber() const { return sessionNumber_.value(); }

    GameInit(const GameInit&) = delete;
    GameInit& operator=(const GameInit&) = delete;

private:
    GameInit(bool isDevBuild, bool initAnalytics);
    void startAnalytics(bool isDevBuild);
    void countPlayedTime();
    static void applyFrameRate(bool sixtyFramesPerSecond);

    PrefVal<std::int32_t> sessionNumber_;
    std::shared_ptr<IGameAnalytics> analytics_;
    std::unique_ptr<StoredAnalyticsCounter> playedTime_;
    /// Whole seconds of real time outside adverts, as last counted.
    std::int32_t sessionSeconds_ = 0;
};

} // namespace game
