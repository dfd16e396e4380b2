/*
 * Covers what happens when a match ends or breaks off: closing the finish screen, deciding the
 * local player's result, and writing the report for a desync. The closing tests drive a future by
 * hand through a shutdown stream and an exit promise, in both orders. The result test passes plain
 * scores, while the report tests take real frames from small bot matches.
 */
#include "game/match/controller/game_controller.h"
#include "game/support/game_test.h"
#include "platform/engine/loop/time.h"
#include "reactive/streams/subject.h"
#include "sim/headless/bot_match.h"
#include "sim/state/frame.h"

namespace game {
namespace {

class MatchEndTest : public GameTest {
protected:
    Subject<Unit> shutdown;
    Promise<Unit> exit;
    // Must be declared after the promise, since members are initialised in order of declaration
    // and this one is built from it.
    Future<Unit> exitClicked = Future<Unit>::async(exit);
    std::shared_ptr<DisposableTracker> tracker = std::make_shared<DisposableTracker>();
    std::vector<float> heardAtScale;

    // The listener notes the time scale at the moment of completion. One vector therefore tells
    // both how often the future completed and whether the scale was already back at 1 by then.
    Future<Unit> closed() {
        auto future = finishScreenClosed(shutdown, exitClicked, tracker);
        future.onComplete([this](const Unit&) { heardAtScale.push_back(Time::timeScale()); });
        return future;
    }
};

TEST_F(MatchEndTest, TheCloseWaitsForTheShutdownAndTheExitAndRestoresTheTimeScaleFirst) {
    Time::setTimeScale(0);
    const auto future = closed();
    shutdown.push(Unit());
    EXPECT_FALSE(future.isCompleted()) << "the player is still on the finish screen";
    exit.complete(Unit());
    EXPECT_TRUE(future.isCompleted());
    EXPECT_EQ(heardAtScale, std::vector<float>{1}) << "slow motion that never ended would stall every later wait";
    // Once closed, nothing may stay behind in the tracker.
    EXPECT_TRUE(tracker->trackedDisposables().empty());
}

TEST_F(MatchEndTest, AnExitBeforeTheShutdownClosesAtTheShutdown) {
    Time::setTimeScale(0.25f);
    const auto future = closed();
    exit.complete(Unit());
    EXPECT_FALSE(future.isCompleted());
    shutdown.push(Unit());
    // The second shutdown must have no effect; a repeated completion would add another entry to
    // the list.
    shutdown.push(Unit());
    EXPECT_EQ(heardAtScale, std::vector<float>{1});
}

} // namespace
} // namespace game

namespace game {
namespace {

TEST(MatchResultTest, TeamsDecideInTeamModesAndTheModeOrTheRowsElsewhere) {
    using MatchFinished::WinStatus;
    const QGuid me = QGuid::fromName("me");
    MatchResults results;
    // Being listed in team A is what makes its score the local player's own: 3 to 3 is a draw, 4
    // to 3 a win and 4 to 5 a loss.
    results.teamA.map.add(me, {});
    results.teamA.score = 3;
    results.teamB.score = 3;
    EXPECT_EQ(localMatchResult(true, results, me, false), WinStatus::Draw);
    results.teamA.score = 4;
    EXPECT_EQ(localMatchResult(true, results, me, false), WinStatus::Won);
    results.teamB.score = 5;
    EXPECT_EQ(localMatchResult(true, results, me, true), WinStatus::Lost) << "the rows count for nothing";

    // Without teams the last argument alone turns the same empty results into a win or a loss.
    const MatchResults none;
    EXPECT_EQ(localMatchResult(false, none, me, true), WinStatus::Won);
    EXPECT_EQ(localMatchResult(false, none, me, false), WinStatus::Lost);
}

} // namespace
} // namespace game

namespace game {
namespace {

using testing::HasSubstr;
using testing::Not;
using testing::StartsWith;

class DesyncReportTest : public DatabaseTest {
protected:
    BotMatch match{KestrumDB::content(), {.map = "test_range", .mode = GameMode::Deathmatch, .seed = 1, .bots = 2}};
    DesyncReportTest() {
        for (int i = 0; i < 5; ++i) match.step();
    }
    // Builds an error for the given tick with two fixed checksums, for players 0 and 1, so that
    // the report's opening lines are predictable.
    ChecksumError error(std::int32_t tick) const { return {tick, {{0, 123}, {1, 456}}}; }
};

TEST_F(DesyncReportTest, ListsTheChecksumsAndDumpsTheFrameOfTheTick) {
    const Frame* frames[] = {&match.frame()};
    // Using the number of the frame at hand makes the lookup exact, so the closest-frame fallback
    // must not appear.
    const std::int32_t tick = match.frame().Number();
    const auto report = desyncReport(error(tick), frames, "local");
    EXPECT_THAT(report, StartsWith(format("Desync at tick {0}. Checksums:\nidx: 0, player: [0] ???, checksum: 123\n"
                                          "idx: 1, player: [1] ???, checksum: 456\n\nLocal checksums:\nlocal\n\n",
                                          tick)));
    EXPECT_THAT(report, HasSubstr(format("Frame {0}: Frame[\n  number: {0}\n", tick)));
    EXPECT_THAT(report, Not(HasSubstr("Could not find frame")));
}

TEST_F(DesyncReportTest, AMissingTickTakesTheNearestFrameAndNoFramesNone) {
    const Frame* frames[] = {&match.frame()};
    const std::int32_t held = match.frame().Number();
    const auto report = desyncReport(error(held + 40), frames, "");
    EXPECT_THAT(report,
                HasSubstr(format("Could not find frame {0}\nPrinting closest frame\nFrame {1}: ", held + 40, held)));
    // With no frames to choose from, the report must end without a dump rather than reach for a
    // nearest one.
    EXPECT_THAT(desyncReport(error(3), {}, ""), Not(HasSubstr("Frame ")));

    // Of two frames as near, the first listed.
    BotMatch other{KestrumDB::content(), {.map = "test_range", .mode = GameMode::Deathmatch, .seed = 1, .bots = 2}};
    while (other.frame().Number() < held + 2) other.step();
    const Frame* later = &other.frame();
    // The tie below needs this exact distance: held + 1 is then one tick away from both frames.
    ASSERT_EQ(later->Number(), held + 2);
    const Frame* both[] = {&match.frame(), later};
    EXPECT_THAT(desyncReport(error(held + 1), both, ""),
                HasSubstr(format("Printing closest frame\nFrame {0}: ", held)));
    // Swapping the list changes the answer from held to held + 2, which shows that position breaks
    // the tie and not the lower number.
    const Frame* reversed[] = {later, &match.frame()};
    EXPECT_THAT(desyncReport(error(held + 1), reversed, ""),
                HasSubstr(format("Printing closest frame\nFrame {0}: ", held + 2)));
}

} // namespace
} // namespace game
