/*
 * Starts local matches through DetrixSession or directly through DetrixRunner, advances them frame
 * by frame with the fixture, and checks how they start, poll input, stall, fail and shut down. A
 * requested shutdown takes effect in a later step, so the tests step once more before they look
 * for what is left. The default runner, the input instance and the registered callbacks are shared
 * by the whole process, which is why many checks end by expecting them to be empty.
 */
#include "game/match/session/detrix_stats.h"
#include "game/match/session/session_fixture.h"

namespace game {
namespace {

using testing::Contains;
using testing::ElementsAre;
using testing::HasSubstr;
using testing::IsEmpty;

TEST_F(SessionTest, ALocalSessionStartsTheRunnerSendsJoinDataAndCompletesAfterTenFrames) {
    DetrixSession session(localMatch(), nullptr);
    const auto runner = DetrixRunner::Default();
    ASSERT_TRUE(runner);
    EXPECT_EQ(session.runner(), runner);
    EXPECT_EQ(DetrixInput::Instance().get(), session.input().get().get());
    EXPECT_EQ(runner->Session().config().PlayerCount, 1);

    int frames = 0;
    // Since frames starts at 0, the increment is always true and only counts how often the
    // condition is checked; isCompleted() alone decides.
    ASSERT_TRUE(stepUntil([&] { return ++frames && session.detrix().isCompleted(); }));
    // The game starts in the runner's first update; the view waits ten frames more.
    EXPECT_GE(frames, 10);
    EXPECT_THAT(findAllObjects<OnGameStartedHandler>(), IsEmpty());
    EXPECT_EQ(session.detrix().value().get(), &runner->Game());

    // The player's character comes from the simulation and may appear later than the completed
    // start, so it gets a wait of its own.
    ASSERT_TRUE(stepUntil([&] { return verified() && verified()->findCharacterById(me); }));
    // The local slot leads to the player data inside the verified frame, which shows that the join
    // data went through the simulation and kept its user id.
    const RuntimePlayer* joined = verified()->GetPlayerData(runner->Game().GetLocalPlayers().at(0));
    ASSERT_TRUE(joined);
    EXPECT_EQ(joined->userId, me);
    EXPECT_EQ(QELDetrixGame::playerName(me), some(std::string("You")));
}

TEST_F(SessionTest, DisposingBeforeTheGameStartsRemovesTheStartHandler) {
    {
        DetrixSession first(localMatch(), nullptr);
        // No frame has run yet, so the start handler is still waiting when the session is
        // disposed. The object then leaves its scope, so destruction after Dispose is covered too.
        first.Dispose();
    }
    step();
    EXPECT_THAT(findAllObjects<OnGameStartedHandler>(), IsEmpty());
    EXPECT_THAT(DetrixCallbacks::registered(), IsEmpty());
    EXPECT_FALSE(DetrixInput::Instance());
}

TEST_F(SessionTest, PollsGiveTheRepeatableDefaultUntilTheControllerLetsThePlayerAct) {
    struct Controller final : ISessionGameController {
        bool enabled = false;
        bool playerInputEnabled() const override { return enabled; }
        const LocalPlayerData& localPlayer() const override { return *reinterpret_cast<const LocalPlayerData*>(this); }
    };
    // Returns the flags None, while the session's default is Repeatable, so the flags alone tell
    // which of the two answered a poll.
    struct CountingInput final : ISessionLocalInput {
        int polls = 0;
        bool disposed = false;
        PolledInput pollInput(DetrixGame&, std::int32_t, const Character&, const Frame&,
                              const LocalPlayerData&) override {
            ++polls;
            return {Input(), InputFlags::None};
        }
        void Dispose() override { disposed = true; }
    };
    auto input = std::make_shared<CountingInput>();
    // The factory hands out the same object that the test holds, so its counter and its disposed
    // flag can be read afterwards.
    DetrixSession session(localMatch(), [&] { return input; });
    const auto controller = std::make_shared<Controller>();
    // The session gets only a weak pointer, so the local shared pointer must keep the controller
    // alive during the polls.
    session.gameControllerRef = some(std::weak_ptr<const ISessionGameController>(controller));

    const auto idle = PolledInput{Input::DEFAULT_PLAYING_INPUT, InputFlags::Repeatable};
    const auto poll = [&](int slot) { return DetrixInput::Instance()->PollInput(slot); };
    EXPECT_EQ(poll(0).flags, idle.flags);
    ASSERT_TRUE(
        stepUntil([&] { return verified() && verified()->gameStarted() && verified()->findCharacterById(me); }));
    const int slot = DetrixRunner::Default()->Game().GetLocalPlayers().at(0);
    // The character exists by now, so only the disabled controller holds the input back.
    EXPECT_EQ(poll(slot).flags, InputFlags::Repeatable);
    controller->enabled = true;
    EXPECT_EQ(poll(slot).flags, InputFlags::None);
    // A slot without a character.
    EXPECT_EQ(poll(7).flags, InputFlags::Repeatable);
    EXPECT_GE(input->polls, 1);
    session.Dispose();
    // Disposing the session must also dispose the input that its factory supplied.
    EXPECT_TRUE(input->disposed);
}

TEST_F(SessionTest, ASessionThatStopsByItselfEndsItsRunnerWithOneError) {
    auto params = localMatch()->detrixStartParameters();
    // Three bytes are no usable snapshot, so the session refuses to start from tick 100 and stops
    // without any call to Shutdown.
    params.FrameData = some(Bytes{1, 2, 3});
    params.InitialFrame = 100;
    const auto runner = DetrixRunner::StartGame("me", 1, std::move(params));

    // The handle is const and never reassigned; it turns false by itself once its runner is gone.
    ASSERT_TRUE(stepUntil([&] { return !runner; }, 60));
    // Five more frames give a repeated error the chance to show up before the count, which must be
    // exactly one.
    step(5, tick);
    const auto errors = takeErrors();
    EXPECT_EQ(std::ranges::count_if(errors, [](const std::string& e) { return e.starts_with("The match cannot"); }), 1);
    EXPECT_THAT(errors, Contains(HasSubstr("cannot go on: Refused the snapshot of tick 100")));
    EXPECT_FALSE(DetrixRunner::Default());
}

TEST_F(SessionTest, AFrameOverAFifthOfASecondAdvancesAPausableMatchByOneSixtiethOnly) {
    // Ticks of the simulation after one engine frame of half a second.
    const auto ticksAfterAStall = [&](bool pausable) {
        // A random local match may pause by itself.
        auto params = localMatch()->detrixStartParameters();
        if (!pausable) params.CanPauseLocalSimulation = false;
        const auto runner = DetrixRunner::StartGame("me", 1, std::move(params));
        // Ordinary frames come first, so that a predicted frame exists to count from.
        step(5, tick);
        const std::int32_t before = runner->Session().predictedFrame()->Number();
        step(1, 0.5f);
        const std::int32_t ticks = runner->Session().predictedFrame()->Number() - before;
        // Ends this runner before the lambda is called again, so the second measurement starts
        // without it.
        runner->Shutdown();
        step();
        return ticks;
    };
    // Half a second holds thirty sixtieths. The pausable match may advance by one at most, while
    // the other has to catch up; ten is a loose lower bound.
    EXPECT_LE(ticksAfterAStall(true), 1);
    EXPECT_GE(ticksAfterAStall(false), 10);
}

TEST_F(SessionTest, ShutdownAllEndsEveryRunnerAtItsNextUpdate) {
    const auto first = DetrixRunner::StartGame("me", 1, localMatch()->detrixStartParameters());
    const auto second = DetrixRunner::StartGame("me", 1, localMatch()->detrixStartParameters());
    EXPECT_EQ(DetrixRunner::Default(), first);
    DetrixRunner::ShutdownAll(false);
    // ShutdownAll only requests the end here: both handles stay valid until the step below.
    EXPECT_TRUE(first && second);
    step();
    EXPECT_FALSE(first || second);
    EXPECT_FALSE(DetrixRunner::Default());
}

TEST_F(SessionTest, ALocalStartJoinsAPlayerForEachUserAndLeavesTheCountInTheSharedConfiguration) {
    // Two users come before one, so the second round shows that a smaller count overwrites the
    // larger one left in the shared configuration.
    for (const std::int32_t users : {2, 1}) {
        const auto runner = DetrixRunner::StartGame("me", users, localMatch()->detrixStartParameters());
        ASSERT_TRUE(stepUntil([&] { return !runner->Game().GetLocalPlayers().empty(); }, 60));
        EXPECT_EQ(std::ssize(runner->Game().GetLocalPlayers()), users);
        EXPECT_EQ(DetrixSessionConfig::deterministicConfig()->PlayerCount, users);
        runner->Shutdown();
        step();
    }
}

TEST_F(SessionTest, AnOnlineStartOutsideARelayRoomThrowsAndLeavesNoRunner) {
    auto params = localMatch()->detrixStartParameters();
    params.GameMode = DeterministicGameMode::Multiplayer;
    // The inner catch checks the message and rethrows, so that EXPECT_THROW still sees the
    // exception and its type.
    EXPECT_THROW(
        {
            try {
                (void)DetrixRunner::StartGame("me", 1, params);
            } catch (const InvalidOperationException& error) {
                EXPECT_THAT(error.message(), HasSubstr("Not connected to corvex"));
                throw;
            }
        },
        InvalidOperationException);
    // A start that throws must not leave a half-made runner behind as the default.
    EXPECT_FALSE(DetrixRunner::Default());
}

TEST_F(SessionTest, ASecondInputComponentReplacesTheFirstWithAnError) {
    const auto first = DetrixSessionInput::create({}, {});
    const auto second = DetrixSessionInput::create({}, {});
    EXPECT_EQ(DetrixInput::Instance().get(), second.get());
    EXPECT_THAT(takeErrors(), ElementsAre("Duplicate instances of DetrixInput behaviour found, using latest attached "
                                          "to Detrix Session Input"));
    // Disposing the latest component clears the instance. It does not fall back to the first one,
    // although that has not been disposed yet.
    second->Dispose();
    EXPECT_FALSE(DetrixInput::Instance());
    first->Dispose();
}

} // namespace
} // namespace game
