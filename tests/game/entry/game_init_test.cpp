/*
 * Checks the start-up object of the game and the counters that report progress to analytics. The
 * first call of GameInit::instance makes the object and its arguments settle the session count,
 * the analytics and the frame rate; later calls return the same object. The tests therefore put
 * preferences, platform flags and the recording analytics in place before that call, and then step
 * frames or change settings to see what the running services do.
 */
#include "game/entry/game_init.h"

#include "game/analytics/game_analytics.h"
#include "game/entry/analytics_counter.h"
#include "game/match/player/viewport.h"
#include "game/sounds/continuous_sound_player.h"
#include "game/sounds/sound_system.h"
#include "game/support/game_test.h"
#include "game/support/sent_analytics.h"
#include "platform/engine/audio/audio_source.h"
#include "platform/engine/system/application.h"
#include "platform/engine/window/screen.h"
#include "progression/metagame/game_settings.h"
#include "reactive/support/recording_log.h"
#include "sim/data/assets/debugging_settings.h"

namespace game {
namespace {

using testing::ElementsAre;
using testing::ElementsAreArray;
using testing::HasSubstr;
using testing::IsEmpty;

TEST(AnalyticsCounter, ReportsEachMarkOnceInAscendingOrder) {
    struct Case {
        std::vector<std::int32_t> marks;
        std::int32_t interval, start;
        std::vector<std::int32_t> values, reported;
    };
    // Listed marks come first, then the count goes on from the last one by the interval: marks {2}
    // with interval 1 give 2, 3, 4 for the values 1 and 4. A rise past several marks reports each,
    // so 149 gives 50 and 100. Marks not above the start are skipped, and a repeated or lower
    // value reports nothing.
    const Case cases[] = {
        {{2}, 1, 0, {1, 4}, {2, 3, 4}}, {{2}, 1, 5, {6}, {6}},          {{50}, 50, 0, {149, 150}, {50, 100, 150}},
        {{}, 1, 0, {1}, {1}},           {{2}, 1, 0, {3, 3, 1}, {2, 3}},
    };
    for (const Case& c : cases) {
        std::vector<std::int32_t> reported;
        AnalyticsCounter counter([&](std::int32_t mark) { reported.push_back(mark); }, c.start, c.marks, c.interval);
        for (const std::int32_t value : c.values) counter.setValueIfBigger(value);
        EXPECT_EQ(reported, c.reported) << c.start;
    }
}

TEST(AnalyticsCounter, AFailedReportIsMadeAgainAtTheNextRise) {
    std::vector<std::int32_t> reported;
    bool fail = true;
    AnalyticsCounter counter(
        [&](std::int32_t mark) {
            // Only the first call throws, since exchange clears the flag as it reads it.
            if (std::exchange(fail, false)) throw Exception("offline");
            reported.push_back(mark);
        },
        0, {}, 10);
    EXPECT_THROW(counter.setValueIfBigger(10), Exception);
    // Mark 10 is still due because its report threw, so the rise to 25 makes up for it before
    // reporting 20.
    counter.setValueIfBigger(25);
    EXPECT_THAT(reported, ElementsAre(10, 20));

    // Marks beyond the largest number end the count instead of wrapping round.
    AnalyticsCounter large([&](std::int32_t mark) { reported.push_back(mark); }, 0, {}, 1 << 30);
    // The first mark is 1073741824 and the next would be 2147483648, one more than an int32 holds.
    // The value likewise stays at the largest number when 1 is added.
    large.increaseValue(INT32_MAX);
    large.increaseValue(1);
    EXPECT_EQ(large.currentValue(), INT32_MAX);
    EXPECT_THAT(reported, ElementsAre(10, 20, 1 << 30));
}

class StartUp : public GameTest {
protected:
    // The recorder has to be in place before a test makes GameInit, or the start-up events would
    // not reach it.
    StartUp() { GameInit::analyticsServices().kestrum = sent; }

    std::shared_ptr<SentAnalytics> sent = std::make_shared<SentAnalytics>();
};

TEST_F(StartUp, TheFirstSessionWithAnalyticsIsCountedAndReported) {
    Application::flags().platform = RuntimePlatform::Android;
    GameSettings::instance()._60fps.setValue(false);
    Screen::settings().vSyncCount = 1;

    GameInit& init = GameInit::instance(true, true);
    EXPECT_EQ(init.sessionNumber(), 1);
    EXPECT_TRUE(init.isFirstSession());
    EXPECT_THAT(sent->events, ElementsAre("session_started {session_number: 1}", "development_build {}"));
    EXPECT_EQ(Application::flags().targetFrameRate, 30);
    EXPECT_EQ(Screen::settings().vSyncCount, 0);
    GameSettings::instance()._60fps.setValue(true);
    EXPECT_EQ(Application::flags().targetFrameRate, 60);

    // Other arguments on a later call neither make a new object nor count the session again, so
    // the stored number stays 1.
    EXPECT_EQ(&GameInit::instance(false, false), &init);
    EXPECT_EQ(PrefValStorage::player().integer("sessionNumber", 0).value(), 1);
}

TEST_F(StartUp, TheConsoleMakesItFirstWithoutAnalytics) {
    PrefValStorage::player().integer("sessionNumber", 0).setValue(4);
    const int rate = Application::flags().targetFrameRate;

    GameInit& init = GameInit::instance(false, false);
    // The first call has already decided against analytics, so asking for them now changes
    // nothing: the number stays 4 and no event is sent.
    GameInit::instance(true, true);
    EXPECT_EQ(init.sessionNumber(), 4);
    EXPECT_FALSE(init.isFirstSession());
    EXPECT_TRUE(dynamic_cast<NoOpGameAnalytics*>(init.analytics().get()));
    // On this platform the setting leaves the frame rate alone, unlike in the Android test above.
    GameSettings::instance()._60fps.setValue(false);
    EXPECT_EQ(Application::flags().targetFrameRate, rate);
    EXPECT_THAT(sent->events, IsEmpty());
}

TEST_F(StartUp, PlayedTimeIsReportedAtEachMarkAcrossSessions) {
    // 590 seconds are left from earlier sessions, and 60 steps of one second bring them to 650,
    // past the mark at 600 seconds, which is 10 minutes.
    PrefValStorage::player().integer("counter:totalSeconds", 0).setValue(590);
    GameInit::instance(false, true);
    // Drops whatever start-up sent, so that only the played time is compared.
    sent->events.clear();

    step(60, 1);
    EXPECT_THAT(sent->events, ElementsAre("played_time {minutes: 10}"));
    EXPECT_EQ(PrefValStorage::player().integer("counter:totalSeconds", 0).value(), 650);

    std::vector<std::int32_t> reported;
    StoredAnalyticsCounter late(
        PrefValStorage::player(), "counter:late", [&](std::int32_t mark) { reported.push_back(mark / 60); },
        some(std::vector<std::int32_t>{60, 120, 10800}), GameInit::playedTimeIntervalInSeconds);
    // 179 seconds pass the marks at 60 and 120, reported as minutes 1 and 2. 18000 passes the last
    // listed mark, 10800 or 180 minutes, and then goes on by the interval of an hour to 240 and
    // 300.
    late.setValueIfBigger(179);
    late.setValueIfBigger(18000);
    EXPECT_THAT(reported, ElementsAreArray({1, 2, 180, 240, 300}));
    late.setValueIfBigger(100);
    EXPECT_EQ(late.value(), 18000);
}

TEST_F(StartUp, LoopingSoundsEndOnlyWhileTheServicesRun) {
    const auto playing = [] {
        const auto sources = findObjectsOfType<AudioSource>();
        return std::count_if(sources.begin(), sources.end(), [](const auto& source) { return source->isPlaying(); });
    };
    SoundSystem::create(RxVal<>::a(some(Viewport{ViewportDeployment{}})), {});
    auto& hum = *Resources::require<GameplaySoundContinuous>("sounds/abilities/hum");
    const auto source = spawn("name: Source");
    // The sound is asked for once and never again. Without the services it is still looping 30
    // frames later; with them running the same wait ends it.
    sounds::ContinuousSoundPlayer::play(hum, source->transform(), some(Vector2()), nullptr);
    step(30);
    const auto loops = playing();
    EXPECT_GT(loops, 0);

    GameInit::instance(false, false);
    step(30);
    EXPECT_LT(playing(), loops);
}

TEST_F(StartUp, TheSocialNetworkIsToldOfEachResumeOnceItIsReady) {
    Application::flags().platform = RuntimePlatform::Android;
    auto& sdk = SocialNetworkSdk::current();
    std::function<void()> ready;
    int activations = 0;
    sdk.appId = "4242";
    // Keeps the callback instead of calling it, so the test chooses when the network becomes
    // ready.
    sdk.init = [&](std::function<void()> onInitialized) { ready = std::move(onInitialized); };
    sdk.activateApp = [&] { ++activations; };

    GameInit::instance(false, true);
    ASSERT_TRUE(ready);
    EXPECT_EQ(activations, 0);
    ready();
    EXPECT_EQ(activations, 1);
    // Pausing and resuming together add a single activation.
    Application::setPaused(true);
    Application::setPaused(false);
    EXPECT_EQ(activations, 2);
}

TEST_F(StartUp, WarnsOnceOfEachValueTypeWithoutEqualityOfItsOwnWhileTheLogTakesWarnings) {
    // Types local to this test can't have used up their one warning elsewhere. Having an
    // operator== does not spare them the warning, while int gives none.
    struct Unequatable {
        bool operator==(const Unequatable&) const = default;
    };
    struct Unheard {
        bool operator==(const Unheard&) const = default;
    };
    support::RecordingLog log;
    // Other lines may be in the log too, so only those about equality are picked out.
    const auto warnings = [&log] {
        std::vector<std::string> found;
        for (const auto& line : log.lines())
            if (line.find("IEquatable") != std::string::npos) found.push_back(line);
        return found;
    };
    GameInit::instance(false, false);
    EqCmp<Unequatable>::Default();
    EqCmp<Unequatable>::Default();
    EqCmp<int>::Default();
    EXPECT_THAT(warnings(), ElementsAre(HasSubstr(typeName<Unequatable>() + " does not implement IEquatable!")));

    // With the level at ERROR the warning for a new type is not recorded, so the count stays at 1.
    log.setLevel(vrk::LogLevel::ERROR);
    EqCmp<Unheard>::Default();
    EXPECT_EQ(warnings().size(), 1u);
}

} // namespace
} // namespace game
