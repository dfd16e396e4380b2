#include "game/match/controller/game_controller.h"
#include "game/support/game_test.h"
#include "platform/engine/loop/time.h"
#include "reactive/streams/subject.h"

namespace game {
namespace {

class MatchEndTest : public GameTest {
protected:
    Subject<Unit> shutdown;
    Promise<Unit> exit;
    Future<Unit> exitClicked = Future<Unit>::async(exit);
    std::shared_ptr<DisposableTracker> tracker = std::make_shared<DisposableTracker>();
    std::vector<float> heardAtScale;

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
    EXPECT_TRUE(tracker->trackedDisposables().empty());
}

TEST_F(MatchEndTest, AnExitBeforeTheShutdownClosesAtTheShutdown) {
    Time::setTimeScale(0.25f);
    const auto future = closed();
    exit.complete(Unit());
    EXPECT_FALSE(future.isCompleted());
    shutdown.push(Unit());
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
    results.teamA.map.add(me, {});
    results.teamA.score = 3;
    results.teamB.score = 3;
    EXPECT_EQ(localMatchResult(true, results, me, false, false, false), WinStatus::Draw);
    results.teamA.score = 4;
    EXPECT_EQ(localMatchResult(true, results, me, false, false, false), WinStatus::Won);
    results.teamB.score = 5;
    EXPECT_EQ(localMatchResult(true, results, me, false, false, true), WinStatus::Lost) << "the rows count for nothing";

    const MatchResults none;
    EXPECT_EQ(localMatchResult(false, none, me, true, false, false), WinStatus::Won) << "a tutorial is always won";
    EXPECT_EQ(localMatchResult(false, none, me, false, true, true), WinStatus::Lost) << "Defender is always lost";
    EXPECT_EQ(localMatchResult(false, none, me, false, false, true), WinStatus::Won);
    EXPECT_EQ(localMatchResult(false, none, me, false, false, false), WinStatus::Lost);
}

} // namespace
} // namespace game
