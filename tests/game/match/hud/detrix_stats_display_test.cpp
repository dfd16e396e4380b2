/*
 * Checks the statistics overlay from both ends: the text that the display writes, and the counters
 * in DetrixStatsQEL that feed it. A test steps a local match, calls update on the statistics and
 * then on the display, and reads the lines back; in that order the text shows the figures of the
 * same update. With a connected relay the display also switches on traffic counting and its own
 * network timer, which a later update without a runner stops again.
 */
#include "game/match/hud/detrix_stats_display.h"

#include "game/match/session/corvex_client.h"
#include "game/match/session/session_fixture.h"
#include "game/support/relay_room.h"
#include "game/utils/dev_switches.h"
#include "platform/relay/client/relay_client.h"

namespace game {
namespace {

using testing::HasSubstr;
using testing::Not;
using testing::StartsWith;

// Answers every poll with the same default playing input, marked repeatable, so that a match runs
// without keys, mouse or touch.
class StandStill final : public ISessionLocalInput {
public:
    PolledInput pollInput(DetrixGame&, std::int32_t, const Character&, const Frame&, const LocalPlayerData&) override {
        return {Input::DEFAULT_PLAYING_INPUT, InputFlags::Repeatable};
    }
    void Dispose() override {}
};

class DetrixStatsDisplayTest : public SessionTest {
protected:
    // Spawned by a member initialiser, so it exists before a test body starts its session. The dot
    // points the display's text field at the Text on its own node.
    Handle<DetrixStatsQELDisplay> display = [this] {
        const auto node = spawn("Text: {}\nDetrixStatsQELDisplay: {text: .}");
        return node->getComponent<DetrixStatsQELDisplay>();
    }();
    DetrixStatsQEL stats;
};

TEST(DetrixStatsFormatTest, AFrameTimeWithoutAFrameAverageEndsAfterFrames) {
    std::string text;
    // 0.0125 s is 12.5 ms and shows as 13, padded to five places, with the frame count padded to
    // two. Without an average the text stops after "frames " and keeps the trailing space. Below,
    // 1.5 s fills the five places as 1,500, and the average keeps three decimals.
    DetrixStatsQELDisplay::appendFramerate(text, {0.0125, 3, None});
    EXPECT_EQ(text, "   13 ms  3 frames ");
    text.clear();
    DetrixStatsQELDisplay::appendFramerate(text, {1.5, 12, some(0.0005)});
    EXPECT_EQ(text, "1,500 ms 12 frames 0.500 ms/frame");
}

TEST_F(DetrixStatsDisplayTest, TheStatsFlagShowsTheOverlay) {
    const std::vector<std::string> plain{"stravelle", "--map", "foundry"};
    // The arguments without the flag go first, while the switch is still off; the second call then
    // shows that the flag turns it on among other arguments too.
    showDetrixStatsIfAsked(plain);
    EXPECT_FALSE(DisplaySwitches::showDetrixStats().value());
    const std::vector<std::string> asked{"stravelle", "--stats", "--frames", "60"};
    showDetrixStatsIfAsked(asked);
    EXPECT_TRUE(DisplaySwitches::showDetrixStats().value());
}

TEST_F(DetrixStatsDisplayTest, WithoutARunnerOrWhileHiddenNothingChanges) {
    display->text->setText("before");
    // With no match running, an update returns without clearing the old text and records no update
    // time.
    display->update(stats);
    EXPECT_EQ(display->text->text(), "before");
    display->setActive(false);
    EXPECT_FALSE(display->isActive());
    display->update(stats);
    EXPECT_TRUE(display->updateTimes().empty());
}

TEST_F(DetrixStatsDisplayTest, ARunningMatchShowsItsFrameTimesAndNoNetworkLinesOffline) {
    DetrixSession session(localMatch(), [] { return std::make_shared<StandStill>(); });
    // The match has no frame yet, so the text opens with the Prediction line. Once a verified
    // frame exists, a Frame line with the predicted frame's number comes before it.
    display->update(stats);
    EXPECT_THAT(display->text->text(), StartsWith("\nPrediction             0\nResimulated frames"));
    ASSERT_TRUE(stepUntil([] { return verified() != nullptr; }, 600));
    step(5, tick);
    stats.update();
    display->update(stats);
    const auto& text = display->text->text();
    const std::int32_t frame = DetrixRunner::Default()->Session().predictedFrame()->Number();
    EXPECT_THAT(text, StartsWith(format("\nFrame                  {0}\nPrediction", frame)));
    EXPECT_THAT(text, HasSubstr("\nSimulate time          "));
    EXPECT_THAT(text, HasSubstr("\nSimulation state       Running"));
    EXPECT_THAT(text, HasSubstr("\nNetwork Ping           0"));
    EXPECT_THAT(text, Not(HasSubstr("Network In")));
    // These updates are more than the history holds, so its size stops at maxUpdateTimes however
    // long the match runs.
    for (int i = 0; i < 130; ++i) display->update(stats);
    EXPECT_EQ(display->updateTimes().size(), DetrixStatsQELDisplay::maxUpdateTimes);
    EXPECT_FALSE(display->networkTimerRunning());

    // A second of engine time hands over what the game controllers spent, apart from the views' time.
    DisposableTracker tracker;
    int seconds = 0;
    stats.updateEverySecond().subscribe(tracker, [&](const Unit&) { ++seconds; });
    DetrixStatsQEL::gameControllerUpdateTime() = 2.5;
    // Stops at the first second handed over, so that the 2.5 s set above is still the figure
    // shown, as 2,500 ms. The bound of 200 frames makes a second that never comes fail the
    // assertion below instead of hanging.
    for (int frame = 0; frame < 200 && seconds == 0; ++frame) {
        step(1, tick);
        stats.update();
    }
    ASSERT_EQ(seconds, 1);
    display->update(stats);
    EXPECT_THAT(display->text->text(), HasSubstr("\nController update time per second 2,500 ms\n"));
    EXPECT_THAT(display->text->text(), Not(HasSubstr("\nView time per second   2,500 ms")));
}

/// The number after `label` in the overlay's text.
std::int64_t shown(const std::string& text, std::string_view label) {
    // A line is a newline, the label padded to 22 places and a space, so the value starts 24
    // characters on. This holds for labels of up to 22 characters; a longer one would push the
    // value further right. stoll skips the padding before the number and stops at the first
    // character that is no digit.
    const auto at = text.find(format("\n{0,-22} ", label));
    if (at == std::string::npos) throw std::runtime_error(format("no line {0}", label));
    return std::stoll(text.substr(at + 24));
}

TEST_F(DetrixStatsDisplayTest, AConnectedRelayAddsEachDirectionsTrafficUntilNoMatchRuns) {
    CurrentRelay current;
    corvex::RelayClient& relay = current.client;
    const auto runUntil = [&](const std::function<bool()>& done) { return current.serveUntil(done); };
    relay.connectToRegion(corvex::CloudRegionCode::eu, "1.0", "stats");
    ASSERT_TRUE(runUntil([&] { return relay.isConnected(); }));

    DetrixSession session(localMatch(), [] { return std::make_shared<StandStill>(); });
    // The relay is already connected here, so this one update turns on its traffic statistics,
    // starts the timer and adds both network lines.
    display->update(stats);
    EXPECT_TRUE(relay.trafficStatsEnabled());
    EXPECT_TRUE(display->networkTimerRunning());
    EXPECT_THAT(display->text->text(), HasSubstr("\nNetwork In"));
    EXPECT_THAT(display->text->text(), HasSubstr("\nNetwork Out"));

    // Traffic both ways, then each direction's rate over the same seconds.
    ASSERT_TRUE(relay.joinOrCreateRoom("stats", {.maxPlayers = 1}));
    ASSERT_TRUE(runUntil([&] { return relay.inRoom(); }));
    // The payloads grow from 0 to 3,800 bytes, 38,000 in all, so that outgoing traffic clearly
    // outweighs incoming. The wait below asks for more than twice as much, which keeps the
    // comparison of the two rates from being a close call.
    for (int event = 0; event < 20; ++event) relay.raiseEvent(7, some(Bytes(200 * event)), true);
    ASSERT_TRUE(runUntil([&] {
        return relay.trafficStatsOutgoing().totalPacketBytes > 2 * relay.trafficStatsIncoming().totalPacketBytes;
    }));
    display->update(stats);
    const std::int64_t in = shown(display->text->text(), "Network In");
    const std::int64_t out = shown(display->text->text(), "Network Out");
    EXPECT_GT(out, in) << display->text->text();

    // An update that finds no runner stops the timer.
    DetrixRunner::ShutdownAll(true);
    // The runner may take some frames to go. The timer does not end with it: the next update has
    // to find it gone.
    ASSERT_TRUE(stepUntil([] { return !DetrixRunner::Default(); }, 60));
    display->update(stats);
    EXPECT_FALSE(display->networkTimerRunning());
}

// Each update counts the match's steps since the last one, and each second of engine time hands over the steps and
// the times of the second before; disposed, the statistics hear no more steps.
TEST_F(DetrixStatsDisplayTest, StepsAreCountedByUpdateAndBySecondOfEngineTime) {
    DetrixSession session(localMatch(), [] { return std::make_shared<StandStill>(); });
    ASSERT_TRUE(stepUntil([] { return verified() != nullptr; }, 600));
    DisposableTracker tracker;
    std::vector<double> secondsAt;
    stats.updateEverySecond().subscribe(tracker, [&](const Unit&) { secondsAt.push_back(Time::timeAsDouble()); });
    // Each second hands over the steps of the updates since the one before.
    std::int32_t sinceSecond = 0;
    const auto update = [&] {
        const std::size_t seconds = secondsAt.size();
        // The second is handed over inside this call and covers the updates before it. The sum is
        // therefore compared and reset first, and this update's own steps then count towards the
        // next second.
        stats.update();
        if (secondsAt.size() > seconds) {
            EXPECT_EQ(stats.framesPerSecond(), sinceSecond) << Time::timeAsDouble();
            sinceSecond = 0;
        }
        sinceSecond += stats.frameTime().frames;
        return stats.frameTime().frames;
    };
    // The first update takes in the steps made while waiting for the match. The second follows
    // with no step between, so it counts 0 and has no time per frame to give.
    update();
    EXPECT_EQ(update(), 0);
    EXPECT_FALSE(stats.frameTime().oneFrameUpdateTime);

    const auto predicted = [] { return DetrixRunner::Default()->Session().predictedFrame(); };
    const std::int32_t first = predicted()->Number();
    std::int32_t counted = 0;
    for (int frame = 0; frame < 100; ++frame) {
        step(1, tick);
        counted += update();
    }
    EXPECT_EQ(counted, predicted()->Number() - first);
    ASSERT_GE(secondsAt.size(), 3u);
    for (std::size_t i = 1; i < secondsAt.size(); ++i) {
        // A second is noticed only when an update runs, so it lasts a little more than 1.0 and at
        // most about one tick longer; the factor 1.01 leaves room for rounding.
        EXPECT_GT(secondsAt[i] - secondsAt[i - 1], 1.0);
        EXPECT_LE(secondsAt[i] - secondsAt[i - 1], 1.0 + tick * 1.01);
    }

    stats.Dispose();
    step(5, tick);
    stats.update();
    EXPECT_EQ(stats.frameTime().frames, 0);
}

} // namespace
} // namespace game
