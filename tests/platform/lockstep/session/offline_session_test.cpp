/*
 * Runs sessions without a network: local play, replays of a recording, the rewinding check and
 * simulation on a background thread. A test passes seconds to update(), which the session turns
 * into whole steps of 1/30 s, and then looks at ticks, checksums or the callbacks counted by the
 * game. Two clients are compared by the ticks on which they agree. Where errors matter, a
 * LogCapture is set up before the updates that may log them.
 */
#include <thread>

#include <gmock/gmock.h>

#include "platform/lockstep/session/replay/input_provider.h"
#include "platform/lockstep/support/test_game.h"
#include "support/allocations.h"
#include "support/log_capture.h"

namespace lockstep::test {
namespace {

using testing::ElementsAre;
using testing::HasSubstr;
using testing::IsEmpty;

SessionArgs localArgs(int players) { return argsFor(DeterministicGameMode::Local, players); }

TEST(LocalSession, StartsInTheFirstUpdateAndRunsWholeSteps) {
    TestClient client(localArgs(2), "server", 2);
    auto& session = client.session;
    EXPECT_EQ(client.game.starts, 0);
    EXPECT_EQ(session.predictedFrame(), nullptr);

    session.update(0.0);
    EXPECT_EQ(client.game.starts, 1);
    EXPECT_THAT(session.localPlayers(), ElementsAre(0, 1));

    session.update(1.0);
    session.update(0.05);
    session.update(0.0);
    EXPECT_EQ(client.game.views, 4);
    // 1.05 s hold 31.5 steps, so 31 run and half a step stays in the accumulated time. The views
    // are still called once per update, even for those of no length.
    EXPECT_EQ(client.game.verifiedSteps, 31);
    EXPECT_EQ(client.game.predictedSteps, 0);
    EXPECT_NEAR(session.accumulatedTime(), 0.05 - 1.0 / 30, 1e-9);
    EXPECT_EQ(client.verified().players[1].jumps, 3);

    // With nothing predicted, the predicted frame is the verified one, and the one before it stays for the views.
    EXPECT_EQ(session.predictedFrame(), session.verifiedFrame());
    EXPECT_NE(session.previousPredictedFrame(), session.verifiedFrame());
    EXPECT_TRUE(session.predictedFrame()->IsVerified());
    EXPECT_EQ(session.predictedFrame()->Number(), 31);
    EXPECT_EQ(session.previousPredictedFrame()->CalculateChecksum(), session.recordedChecksums().at(30));
}

TEST(LocalSession, RunsWithoutPlayers) {
    TestClient client(localArgs(0), "server", 0);
    client.session.update(0.5);
    client.session.update(0.5);
    EXPECT_EQ(client.verifiedTick(), 30);
    EXPECT_EQ(worldOf(client.session.predictedFrame()).trace, 1u);
}

TEST(LocalSession, WithoutViewsStepsOneFrameInPlaceToTheSameResult) {
    TestClient kept(localArgs(2), "server", 2);
    auto args = localArgs(2);
    args.keepsPreviousFrame = false;
    TestClient inPlace(args, "server", 2);
    // Set on the same arguments, so this client also has keepsPreviousFrame off; the rewinding has
    // to override it.
    args.rewindSteps = 3;
    TestClient rewound(args, "server", 2);
    const support::LogCapture log;
    // An update of no length starts the sessions, so that there is a frame whose address can be
    // compared after the steps.
    for (TestClient* client : {&kept, &inPlace, &rewound}) client->session.update(0.0);

    const FrameBase* only = inPlace.session.verifiedFrame();
    for (TestClient* client : {&kept, &inPlace, &rewound}) client->session.update(1.0);
    EXPECT_EQ(inPlace.session.verifiedFrame(), only);
    EXPECT_EQ(inPlace.session.previousPredictedFrame(), only);
    // The rewinding check needs the frames before, so they are copied as ever.
    EXPECT_NE(rewound.session.previousPredictedFrame(), rewound.session.verifiedFrame());
    EXPECT_EQ(agreedTicks(kept, inPlace), 30);
    EXPECT_EQ(agreedTicks(kept, rewound), 30);
    EXPECT_THAT(log.errors(), IsEmpty());
}

TEST(LocalSession, DeliversOneMessageATickInOrder) {
    TestClient client(localArgs(2), "server", 1);
    client.session.update(0.0);
    client.session.sendCommand(0, AddScore(5));
    client.session.sendPlayerData(0, {1, 2});
    client.session.sendCommand(0, AddScore(1));
    EXPECT_THROW(client.session.sendCommand(1, AddScore(1)), ArgumentException);
    EXPECT_THROW(client.session.sendPlayerData(0, Bytes(maxMessageSize)), ArgumentException);

    client.session.update(2.0 / 30);
    const auto joinData = client.session.verifiedFrame()->rawMessage(0);
    EXPECT_THAT(Bytes(joinData.begin(), joinData.end()), ElementsAre(1, 2, 0, 0, 0, 0));
    client.session.update(2.0 / 30);
    // The score doubles before each amount is added: 0 * 2 + 5 = 5, then 5 * 2 + 1 = 11. In the
    // other order it would be 7, so the value proves the order too.
    EXPECT_EQ(client.verified().players[0].score, 11);
    EXPECT_EQ(client.verified().players[1].absentTicks, 4);
}

TEST(LocalSession, SteadyUpdatesAllocateNothing) {
    TestGame game;
    DeterministicSession session(game, localArgs(8));
    session.join("server", 8);
    // Starting and the first second may allocate; the counter is created only afterwards.
    session.update(1.0);

    const support::AllocationCounter allocations;
    session.update(1.0);
    EXPECT_EQ(allocations.count(), 0);
}

TEST(LocalSession, CanBeDestroyedFromACallback) {
    TestClient client(localArgs(1), "server", 1);
    client.game.onView = [&] { client.session.destroy(); };
    // The steps run before the view that destroys the session, so tick 30 is reached. The second
    // update and the second destroy() then change nothing.
    client.session.update(1.0);
    client.session.update(1.0);
    client.session.destroy();
    EXPECT_EQ(client.game.destroys, 1);
    EXPECT_EQ(client.verifiedTick(), 30);
}

TEST(LocalSession, RefusesABrokenSnapshot) {
    const support::LogCapture log;
    auto args = localArgs(1);
    args.initialFrame = 40;
    args.frameData = {1, 2, 3};
    TestClient client(args, "server", 1);
    client.session.update(1.0);

    EXPECT_EQ(client.game.starts, 0);
    EXPECT_THAT(log.errors(), ElementsAre(client.session.failure()));
    EXPECT_THAT(client.session.failure(), HasSubstr("Refused the snapshot of tick 40"));
}

TEST(ReplaySession, StallsAtTheEndAndReportsChecksumsThatDiffer) {
    TestClient original(localArgs(2), "server", 2);
    original.session.update(1.0);

    const support::LogCapture log;
    auto args = argsFor(DeterministicGameMode::Replay, 2);
    args.replayProvider = original.session.recordedInputs();
    TestClient replay(args, "server", 2);
    auto expected = original.session.recordedChecksums();
    ++expected[7];
    replay.session.startVerifyingChecksums(expected);
    replay.session.update(5.0);

    EXPECT_EQ(replay.verifiedTick(), 30);
    EXPECT_TRUE(replay.session.isStalling());
    // The update asked for 5 s and the recording holds only 1 s. The time that could not be played
    // is dropped, not saved up.
    EXPECT_LT(replay.session.accumulatedTime(), 0.04);
    EXPECT_THAT(log.errors(), ElementsAre(HasSubstr("checksum of tick 7")));
}

TEST(RewindMode, FindsStateThatLivesOutsideTheFrame) {
    const support::LogCapture log;
    auto args = localArgs(2);
    args.rewindSteps = 4;
    TestClient client(args, "server", 2);
    client.session.update(0.0);
    client.session.sendCommand(0, AddScore(5));
    client.session.update(1.0);
    EXPECT_THAT(client.game.errors, IsEmpty());
    EXPECT_EQ(client.game.verifiedSteps, 30);

    // Only going back three steps or more sees the cache filled before the tick that reads it.
    bool cache = false;
    client.game.afterStep = [&](TestFrame& frame) {
        // On the first pass the cache is still false and adds 0. Tick 42 fills it, and when ticks
        // 40 to 42 are run again, tick 40 adds 1 and its checksum differs. Going back two steps
        // would repeat only 41 and 42 and miss it.
        if (frame.Number() == 40) frame.world.trace += cache;
        if (frame.Number() == 42) cache = true;
    };
    client.session.update(1.0);
    ASSERT_EQ(client.game.errors.size(), 1u);
    EXPECT_EQ(client.game.errors[0].tick, 40);
    EXPECT_THAT(client.game.ticksHeldAtError, ElementsAre(40, 40));
}

TEST(BackgroundThread, SimulatesTheSameMatchOneUpdateLater) {
    auto args = localArgs(2);
    TestClient inForeground(args, "server", 2);
    args.config.runInBackgroundThread = true;
    args.config.backgroundThreadPriority = ThreadPriority::BelowNormal;
    TestClient client(args, "server", 2);
    int stepsElsewhere = 0;
    client.game.afterStep = [&, main = std::this_thread::get_id()](TestFrame&) {
        stepsElsewhere += std::this_thread::get_id() != main;
    };

    for (int update = 0; update < 50; ++update) {
        client.session.update(2.0 / 30);
        // Compared before the foreground client gets the same update: the background client shows
        // the steps of the update before, two ticks behind what it was just asked for.
        ASSERT_EQ(client.verifiedTick(), inForeground.verifiedTick());
        inForeground.session.update(2.0 / 30);
    }
    client.session.update(1.0);
    inForeground.session.update(1.0);
    // The 50 short updates ran two steps each on the other thread. The 30 steps of the long update
    // are not among them, though both clients reach tick 130.
    EXPECT_EQ(stepsElsewhere, 100);
    EXPECT_EQ(agreedTicks(client, inForeground), 130);
}

TEST(BackgroundThread, PassesAFailedStepOnAndStops) {
    const support::LogCapture log;
    auto args = localArgs(1);
    args.config.runInBackgroundThread = true;
    TestClient client(args, "server", 1);
    client.game.afterStep = [](TestFrame&) { throw IllegalStateException("broken"); };
    client.session.update(0.1);
    // The step fails on the other thread during the first update, which returns normally; the
    // exception reaches the caller in the next one.
    EXPECT_THROW(client.session.update(0.1), IllegalStateException);
    EXPECT_FALSE(client.session.isRunning());
}

} // namespace
} // namespace lockstep::test
