/*
 * Drives rewarded videos through a fake ads agent and checks the agent's calls, the analytics
 * events and the completion of each show. The fixture's agent factory hands its own agent to
 * `IronSourceFactory::init`, so a test can act as the ad service behind the object it got back. A
 * show logs "started", asks the agent to play, and on the close report logs "finished" and
 * completes its future. The factory's instance outlasts a login, and settings and flags are shared
 * by the process, so they are reset or put back around the tests.
 */
#include "online/session/rewarded_ads.h"

#include <gmock/gmock.h>

#include "platform/engine/input/input.h"
#include "platform/engine/system/application.h"
#include "platform/engine/system/debug.h"
#include "toolkit/support/toolkit_test.h"

namespace online {
namespace {

using testing::ElementsAre;

// Stores events as text and, when given an agent, samples at the same moment whether it is
// playing. That sample is what lets a test tell an event logged before the show from one logged
// after it.
class RecordingAnalytics final : public IGameAnalytics {
public:
    void setUserId(const UserId&) override {}
    void logEvent(const GameEvent& event) override {
        events.push_back(toText(event));
        if (agent) agentPlaying.push_back(agent->playing());
    }
    void logEventToFb(const GameEvent&) override {}
    std::vector<std::string> events;
    /// Whether `agent` showed a video as each event came.
    const FakeAdsAgent* agent = nullptr;
    // Lines up with `events` by index only if `agent` was set before the first event.
    std::vector<bool> agentPlaying;
};

// Builds the expected text with the same `toText` as the recorder, so the tests don't depend on
// how an event is printed.
std::string adEvent(std::string stage, std::string placement) {
    return toText(GameEvent(GameEvent::RewardedAd{std::move(stage), std::move(placement)}));
}

class RewardedAdsTest : public ToolkitTest {
protected:
    // The reset comes first because `init` keeps an existing instance, which would still be tied
    // to another test's agent.
    RewardedAdsTest() {
        IronSourceFactory::reset();
        // The lambda captures the fixture, so the destructor has to replace it before the fixture
        // is gone.
        AdsAgents::factory() = [this] { return agent; };
    }
    ~RewardedAdsTest() override {
        // The destructor's body runs before the members are destroyed, so the reset happens while
        // `agent` and `analytics` still exist.
        IronSourceFactory::reset();
        AdsAgents::factory() = [] { return std::make_shared<FakeAdsAgent>(); };
        rewardedAdsSettings() = {};
    }

    std::shared_ptr<FakeAdsAgent> agent = std::make_shared<FakeAdsAgent>(0.5f);
    RecordingAnalytics analytics;
    UserId alice{QGuid::random()}, bob{QGuid::random()};
};

TEST_F(RewardedAdsTest, SetsUpTheAgentInOrderWithTheKeyOfTheSetting) {
    // Set before `init`, which passes the key on to the agent.
    rewardedAdsSettings().applicationKey = "0a1b2c3d";
    const auto ads = IronSourceFactory::init(alice, analytics);
    // The match covers the whole call list, so an extra call or another order fails too.
    EXPECT_THAT(agent->calls(), ElementsAre(FakeAdsAgent::Call{"setUserId", alice.asString()},
                                            FakeAdsAgent::Call{"shouldTrackNetworkState", "true"},
                                            FakeAdsAgent::Call{"init", "0a1b2c3d rewardedvideo"}));
    // The fake has a video once initialised; the service's reports move the flag.
    EXPECT_TRUE(ads->rewardedVideoAvailable().value());
    agent->setAvailable(false);
    EXPECT_FALSE(ads->rewardedVideoAvailable().value());
    // A newly built settings object has the default key; the assignment above changed only the
    // shared one.
    EXPECT_EQ(RewardedAdsSettings().applicationKey, "7c1d5b03");
}

TEST_F(RewardedAdsTest, TakesTheApplicationKeyFromTheCommandLine) {
    // The flags belong to the process, so the old command line is put back at the end. The checks
    // in between are EXPECTs, which don't leave the test before that.
    const auto kept = Application::flags().commandLine;
    Application::flags().commandLine = {"stravelle", "-adsApplicationKey", "9e8f7a6b"};
    EXPECT_EQ(RewardedAdsSettings::fromCommandLine().applicationKey, "9e8f7a6b");
    // Without the argument, or with it last and no value, the deployment's default stands.
    for (const auto& line : {std::vector<std::string>{"stravelle"}, {"stravelle", "-adsApplicationKey"}}) {
        Application::flags().commandLine = line;
        EXPECT_EQ(RewardedAdsSettings::fromCommandLine().applicationKey, "7c1d5b03");
    }
    Application::flags().commandLine = kept;
}

TEST_F(RewardedAdsTest, PassesPausesAndResumesToTheAgent) {
    (void)IronSourceFactory::init(alice, analytics);
    Application::setPaused(true);
    Application::setPaused(false);
    const auto& calls = agent->calls();
    // Stops here on a short list, as the size is unsigned and `size() - 2` would wrap around.
    ASSERT_GE(calls.size(), 2u);
    EXPECT_EQ(calls[calls.size() - 2], (FakeAdsAgent::Call{"onApplicationPause", "true"}));
    EXPECT_EQ(calls.back(), (FakeAdsAgent::Call{"onApplicationPause", "false"}));
}

TEST_F(RewardedAdsTest, FurtherLoginsKeepTheInstance) {
    const auto first = IronSourceFactory::init(alice, analytics);
    // Counted after the first login, so an equal count at the end shows that neither later login
    // called the agent.
    const auto inits = agent->calls().size();
    // The same player again: the instance that follows the service, not a new one with availability false.
    EXPECT_EQ(IronSourceFactory::init(alice, analytics), first);
    EXPECT_TRUE(first->rewardedVideoAvailable().value());

    // Another player's login is reported as an error but changes nothing: the instance and the
    // stored user id stay those of the first.
    EXPECT_EQ(IronSourceFactory::init(bob, analytics), first);
    const auto errors = takeErrors();
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_THAT(errors[0], testing::HasSubstr("IronSourceFactory already initialized with different user id! old=" +
                                              toText(alice) + ", new=" + toText(bob) + "!"));
    EXPECT_EQ(agent->calls().size(), inits);
    EXPECT_EQ(IronSourceFactory::userId(), Option(alice));
}

TEST_F(RewardedAdsTest, AShowCompletesOnCloseWithItsEvents) {
    const auto ads = IronSourceFactory::init(alice, analytics);
    // Has to be set before the show, or the "started" event would come without a sample.
    analytics.agent = agent.get();
    const auto shown = ads->showRewardedVideo("SpinWheel");
    EXPECT_THAT(analytics.events, ElementsAre(adEvent("started", "SpinWheel")));
    EXPECT_THAT(analytics.agentPlaying, ElementsAre(false)) << "started before the service is asked to show";
    EXPECT_TRUE(agent->playing());
    EXPECT_FALSE(shown.isCompleted());

    // Closed early: no reward, but the show completes all the same.
    agent->finish(false);
    EXPECT_TRUE(shown.isCompleted());
    EXPECT_EQ(agent->lastRewarded(), Option(false));
    EXPECT_THAT(analytics.events, ElementsAre(adEvent("started", "SpinWheel"), adEvent("finished", "SpinWheel")));
    // A handler left behind would react to the close of a later show as well.
    EXPECT_EQ(agent->handlers().closedHandlers(), 0u);
}

TEST_F(RewardedAdsTest, OneCloseCompletesEveryPendingShow) {
    const auto ads = IronSourceFactory::init(alice, analytics);
    const auto first = ads->showRewardedVideo("SpinWheel");
    const auto second = ads->showRewardedVideo("DoubleWheelReward");
    // The report names no placement, so it can't be matched to one show and ends both, in the
    // order they were started.
    agent->reportClosed();
    EXPECT_TRUE(first.isCompleted());
    EXPECT_TRUE(second.isCompleted());
    EXPECT_THAT(analytics.events,
                ElementsAre(adEvent("started", "SpinWheel"), adEvent("started", "DoubleWheelReward"),
                            adEvent("finished", "SpinWheel"), adEvent("finished", "DoubleWheelReward")));
}

TEST_F(RewardedAdsTest, TheFakeVideoRunsOutRewardedOrIsClosedByAClick) {
    const auto ads = IronSourceFactory::init(alice, analytics);
    const auto watched = ads->showRewardedVideo("GetBattleTokens");
    // The bound is 60 steps of 0.05, 3 in total against the 0.5 given to the agent, so a video
    // that doesn't end fails the check below instead of hanging the test.
    for (int frame = 0; frame < 60 && !watched.isCompleted(); ++frame) step(1, 0.05f);
    EXPECT_TRUE(watched.isCompleted());
    EXPECT_EQ(agent->lastRewarded(), Option(true));

    const auto skipped = ads->showRewardedVideo("GetBattleTokens");
    // A step without input leaves the video playing, so it is the key press that closes it below.
    step();
    EXPECT_TRUE(agent->playing());
    // The key is held over one step so that the fake can see it, then released so that it doesn't
    // stay down.
    InputFeed::key(KeyCode::Escape, true);
    step();
    InputFeed::key(KeyCode::Escape, false);
    EXPECT_TRUE(skipped.isCompleted());
    EXPECT_EQ(agent->lastRewarded(), Option(false));
}

TEST_F(RewardedAdsTest, TheLogLinesNameTheirClass) {
    std::vector<std::string> lines;
    const auto listener = Debug::addLogListener([&](std::string_view text, std::string_view, LogType type) {
        // The text arrives as a view, so it is copied into an owned string here.
        if (type == LogType::Log) lines.emplace_back(text);
    });
    IronSourceFactory::init(alice, analytics)->verifyIntegration();
    EditorIronSource editor;
    editor.verifyIntegration();
    (void)editor.showRewardedVideo("DConsole");
    NoOpIronSource::instance()->verifyIntegration();
    // The listener writes into the local `lines`, so it must be gone before the test returns.
    Debug::removeLogListener(listener);
    const auto has = [](const std::string& line) { return testing::Contains(testing::HasSubstr(line)); };
    EXPECT_THAT(lines, has("[IronSourceMobile] verifyIntegration()"));
    EXPECT_THAT(lines, has("[EditorIronSource] verifyIntegration()"));
    EXPECT_THAT(lines, has("[EditorIronSource] showRewardedVideo(DConsole)"));
    EXPECT_THAT(lines, has("[NoOpIronSource] verifyIntegration()"));
}

TEST(RewardedAdsStandIns, EditorAndNoAdsCompleteAtOnce) {
    EditorIronSource editor;
    EXPECT_TRUE(editor.rewardedVideoAvailable().value());
    EXPECT_TRUE(editor.showRewardedVideo("SpinWheel").isCompleted());
    EXPECT_FALSE(NoOpIronSource::instance()->rewardedVideoAvailable().value());
    EXPECT_TRUE(NoOpIronSource::instance()->showRewardedVideo("SpinWheel").isCompleted());
}

} // namespace
} // namespace online
