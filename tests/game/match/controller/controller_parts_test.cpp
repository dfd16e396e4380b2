/*
 * Checks the parts of the match controller that can be worked out from their arguments: stats
 * texts, the catching-up state, the conquest score's visibility, resolution factors, the log dump
 * and the active item spawner. The first groups call functions with literal values and need no
 * running match. Only the spawner test steps a bot match on the database content, since it needs a
 * frame that holds a live character. Expected values sit close to the limits, so a shifted
 * comparison shows up as a failed row.
 */
#include "game/match/controller/game_controller.h"
#include "game/support/game_test.h"
#include "sim/data/map/mode_settings.h"
#include "sim/headless/bot_match.h"
#include "sim/state/entities/character.h"
#include "sim/state/frame.h"
#include "sim/systems/detrix_game.h"
#include "toolkit/reporting/error_reporter.h"

namespace game {
namespace {

using Init = GameController::Init;

// The rows stand on both sides of each limit. A ping of 149 ms is white and 150 is red; 30 FPS is
// white, 29 and 25 are yellow, and 24 is red.
TEST(StatsTextsTest, PingAndFrameRateAreColouredByTheirThresholds) {
    struct Case {
        Option<std::uint16_t> ping;
        std::uint16_t fps;
        bool pingShown;
        Color pingColor, fpsColor;
    };
    const Case cases[] = {
        {some<std::uint16_t>(0), 30, false, Color::white, Color::white}, // 0 ms counts as no ping
        {some<std::uint16_t>(149), 29, true, Color::white, Color::yellow},
        {some<std::uint16_t>(150), 25, true, Color::red, Color::yellow},
        {None, 24, false, Color::white, Color::red},
    };
    for (const auto& c : cases) {
        const auto texts = Init::statsTexts(c.ping, c.fps, None, None, false, ShowInGameStats::PingAndFPS);
        EXPECT_EQ(texts.ping.shown, c.pingShown) << toText(c.ping);
        // The colour is compared only when a ping is shown, so the white in rows with a hidden
        // ping is a filler and promises nothing.
        if (c.pingShown) {
            EXPECT_EQ(texts.ping.color, c.pingColor) << toText(c.ping);
        }
        EXPECT_TRUE(texts.fps.shown);
        EXPECT_EQ(texts.fps.color, c.fpsColor) << c.fps;
    }
    EXPECT_EQ(Init::statsTexts(some<std::uint16_t>(80), 60, None, None, false, ShowInGameStats::Ping).ping.text,
              "80 ms");
}

TEST(StatsTextsTest, TheSettingShowsItsOwnTextsAndTheSwitchShowsAll) {
    const auto pingOnly =
        Init::statsTexts(some<std::uint16_t>(40), 58, some<std::uint16_t>(31), None, false, ShowInGameStats::Ping);
    EXPECT_TRUE(pingOnly.ping.shown);
    EXPECT_FALSE(pingOnly.fps.shown);

    const Init::ReplayDebugData debug{0.5f, 12, 30, 7};
    // The setting is None here, so whatever appears comes from the switch, the fifth argument. The
    // missing ping stays hidden even so.
    const auto all = Init::statsTexts(None, 58, some<std::uint16_t>(31), some(debug), true, ShowInGameStats::None);
    EXPECT_FALSE(all.ping.shown) << "the switch shows the ping only when there is one";
    EXPECT_TRUE(all.fps.shown);
    EXPECT_EQ(all.fps.text, "~58, min 31 FPS");
    EXPECT_TRUE(all.replayDebug.shown);
    EXPECT_EQ(all.replayDebug.text, "resFactor: 0.50\nsimTime/s: 12ms\nsimF/s: 30\nviewTime/s: 7ms");
    // Having replay data is not enough: with the switch off it stays hidden, even though the
    // setting shows the frame rate.
    EXPECT_FALSE(Init::statsTexts(None, 58, None, some(debug), false, ShowInGameStats::FPS).replayDebug.shown);
    // Without a minimum the text loses its whole ", min" part rather than printing a zero.
    EXPECT_EQ(Init::statsTexts(None, 58, None, None, false, ShowInGameStats::FPS).fps.text, "~58 FPS");
}

// The state has two limits. It starts only beyond a frame plus one second, about 1.017 s here, but
// then lasts until the value falls to one frame, about 0.017 s. The gap keeps it from flickering
// on and off around a single limit.
TEST(CatchingUpTest, StartsBeyondAFrameAndASecondAndEndsWithinAFrameOrOffTheMatchScreen) {
    constexpr double frame = 1 / 60.0;
    EXPECT_FALSE(catchingUpAfter(None, frame + 0.9, frame, true));
    const auto started = catchingUpAfter(None, frame + 1.1, frame, true);
    ASSERT_TRUE(started);
    EXPECT_FLOAT_EQ(started.get().first, frame + 1.1) << "the first value is its own peak";
    EXPECT_FLOAT_EQ(started.get().second, frame + 1.1);

    // Half a second would not start the state, yet it keeps a running one. The pair holds the peak
    // first and the latest value second.
    const auto lower = catchingUpAfter(started, 0.5, frame, true);
    ASSERT_TRUE(lower);
    EXPECT_FLOAT_EQ(lower.get().first, frame + 1.1) << "the peak stays";
    EXPECT_FLOAT_EQ(lower.get().second, 0.5f);
    EXPECT_FLOAT_EQ(catchingUpAfter(lower, 3, frame, true).get().first, 3) << "and only grows";
    // This and the next two checks each continue from the same earlier state, not from one
    // another, so their order does not matter.
    EXPECT_TRUE(catchingUpAfter(lower, frame + 0.01, frame, true)) << "just above a frame keeps it";
    EXPECT_FALSE(catchingUpAfter(lower, frame, frame, true)) << "within a frame ends it";
    EXPECT_FALSE(catchingUpAfter(lower, 5, frame, false)) << "leaving the match's screen ends it at once";
    EXPECT_FALSE(catchingUpAfter(None, 5, frame, false));
}

TEST(ConquestScoreTest, ShowsInConquestAndInATutorialThatNamesAnOutpost) {
    detrix::GameModes modes;
    EXPECT_TRUE(showsConquestScore(GameMode::Conquest, modes));
    EXPECT_FALSE(showsConquestScore(GameMode::Tutorial, modes)) << "a map without tutorial settings";
    detrix::TutorialSettings tutorial;
    modes.tutorial = some(tutorial);
    EXPECT_FALSE(showsConquestScore(GameMode::Tutorial, modes)) << "collider 0 names none";
    tutorial.maybeConquestOutpostColliderIdx = 4;
    modes.tutorial = some(tutorial);
    EXPECT_TRUE(showsConquestScore(GameMode::Tutorial, modes));
    // The outpost is still set at this point, which shows that the tutorial settings do not count
    // in other modes.
    EXPECT_FALSE(showsConquestScore(GameMode::Deathmatch, modes));
}

TEST(ResolutionFactorsTest, TheStoredIndexCutsTheListAndDesktopsKeepTheFirst) {
    const std::vector<float> configured{1, 0.8f, 0.6f};
    struct Case {
        std::uint32_t override_;
        bool isPhone;
        std::vector<float> expected;
    };
    // The index drops that many entries from the front but always leaves the last: 1 gives 0.8 and
    // 0.6, while 3 and 9, both past the end, give 0.6. A desktop then keeps just the first of what
    // remains, so index 1 gives 0.8 alone.
    const Case cases[] = {
        {0, true, {1, 0.8f, 0.6f}}, {1, true, {0.8f, 0.6f}}, {3, true, {0.6f}},
        {9, true, {0.6f}},          {0, false, {1}},         {1, false, {0.8f}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Init::resolutionFactorsFor(configured, c.override_, c.isPhone), c.expected)
            << c.override_ << (c.isPhone ? " phone" : " desktop");
}

TEST(LoggedEntriesTest, StandBetweenTheMarkers) {
    EXPECT_EQ(loggedEntries(nullptr), "\n\nLogged entries so far:\nEnd of logged entries.\n");
    vrk::LogEventCollector collector(50);
    collector.onEvent({vrk::LogLevel::ERROR, vrk::LogEntry::simple("first")});
    collector.onEvent({vrk::LogLevel::WARN, vrk::LogEntry::simple("second")});
    const std::string text = loggedEntries(&collector);
    // The entries' own text is taken from the collector, so this fixes only their order, the
    // markers and the blank line after each entry.
    EXPECT_EQ(text, "\n\nLogged entries so far:\n" + collector.events()[0] + "\n\n" + collector.events()[1] +
                        "\n\nEnd of logged entries.\n");
}

} // namespace
} // namespace game

namespace game {
namespace {

class ActiveItemSpawnerTest : public DatabaseTest {};

TEST_F(ActiveItemSpawnerTest, IsTheSpawnerOfTheItemThatTheLocalCharacterLingersOn) {
    const auto pairs = playablePairs(KestrumDB::content());
    BotMatch match(KestrumDB::content(), BotMatchSettings{pairs.front().first, pairs.front().second, 1});
    // Returns the first character of the current frame, or null while there is none. It looks up
    // the frame on each call, because stepping the match may change which one is current.
    const auto firstPlayer = [&match]() -> Character* {
        auto& f = const_cast<Frame&>(*match.game().Frames().Current);
        for (Character& c : f.GetAllCharacters()) {
            return &c;
        }
        return nullptr;
    };
    // The step limit turns a character that never appears into a failed assertion below instead of
    // an endless loop.
    for (int i = 0; i < 300 && !firstPlayer(); ++i) match.step();
    // Fetched after the stepping, so that the items created below go into the same frame as the
    // character. No step follows, so the simulation cannot alter the hand-made pickup state
    // between the checks.
    auto& f = const_cast<Frame&>(*match.game().Frames().Current);
    Character* local = firstPlayer();
    ASSERT_TRUE(local);
    const QGuid me = local->type.id;
    EXPECT_EQ(activeItemSpawner(f, me), -1) << "touching nothing";

    Item* fromSpawner = f.CreateItem();
    fromSpawner->sourceRef = ItemSourceReference::itemSpawner(3);
    Item* dropped = f.CreateItem();
    dropped->sourceRef = ItemSourceReference::none();
    local->inventory.pickingUpWeapon.item = fromSpawner->entityRef();
    EXPECT_EQ(activeItemSpawner(f, me), 3);
    local->inventory.pickingUpWeapon.item = dropped->entityRef();
    EXPECT_EQ(activeItemSpawner(f, me), -1) << "an item that no spawner made";
    // An id that belongs to no character gives -1 as well, the same answer as touching nothing.
    EXPECT_EQ(activeItemSpawner(f, QGuid::fromName("nobody")), -1);
}

} // namespace
} // namespace game
