/*
 * Tests the two modes that are decided by who stands in an area: capturing an outpost and pushing
 * a cart. Each mode has its formulas checked directly with tables and then matches in which
 * characters are placed or walked into the area. Participants 0 and 2 are in team A and
 * participant 1 is in team B, and they start far out, so the area is empty until a test moves
 * someone. Expected step counts follow from the formulas, so changing a rate means changing them
 * too.
 */
#include "sim/systems/modes/conquest_system.h"
#include "sim/systems/modes/mode_scenario.h"
#include "sim/systems/modes/payload_system.h"

namespace detrix {
namespace {

class AreaMode : public ModeScenario {
protected:
    AreaMode() {
        addPlayer({-45, 0});
        addPlayer({45, 0}, Team::B);
        addPlayer({-48, 0});
    }
};

class Conquest : public AreaMode {
protected:
    const ConquestOutpostState& outpost() { return f().Global().gameModeState.conquest().outpostsStates[0]; }
};

TEST_F(Conquest, ProgressFollowsTheMajority) {
    // Negative values go towards team A. A lead of one is worth 0.125 and a lead of two 0.1875,
    // but a lead of four only 0.21875, so further players add less and less.
    const std::tuple<int, int, FP> changes[] = {{0, 0, 0},        {2, 2, 0},         {1, 0, -0.125_fp},
                                                {1, 2, 0.125_fp}, {0, 2, 0.1875_fp}, {4, 0, -0.21875_fp}};
    for (const auto& [a, b, change] : changes) {
        EXPECT_EQ(GameModeConquestSystem::calculateProgressChange(a, b, config.conquest), change) << a << ':' << b;
    }
    config.conquest.stopProgressWhenBothTeamsArePresent = true;
    // The same 1 against 2 gave 0.125 above.
    EXPECT_EQ(GameModeConquestSystem::calculateProgressChange(1, 2, config.conquest), 0);
}

TEST_F(Conquest, ACapturedOutpostScoresUntilTheLimit) {
    edit(modes.conquest).pointsLimit = some<uint16_t>(4);
    start(GameMode::Conquest);
    step();
    place(0, {-20, 0});
    // One player moves the progress by 0.125 a step, so seven steps reach 0.875 and the eighth
    // completes the capture.
    step(7);
    EXPECT_EQ(outpost().beingCapturedBy, Team::A);
    EXPECT_TRUE(outpost().owner.isNone());
    step();
    EXPECT_EQ(outpost().owner, Team::A);
    EXPECT_EQ(score(0), 10);
    // The teammate was nowhere near and still gets a share.
    EXPECT_EQ(score(2), 3);

    clearEvents();
    ASSERT_TRUE(stepUntil([&] { return hasEnded(); }));
    // At 60 and 120 on the game clock.
    EXPECT_EQ(events<EventGainedConquestScore>().size(), 2u);
    EXPECT_EQ(f().NumberGame(), 120);
    EXPECT_EQ(outpost().progress, 0);
    EXPECT_EQ(ending().matchResults.teamA.score, 4);
    // Two rounds of scoring, each worth 4 to this player, on top of the 3 for the capture.
    EXPECT_EQ(score(2), 3 + 2 * 4);
    EXPECT_EQ(score(1), 0);
}

TEST_F(Conquest, AnAbandonedAttackDriftsBackAndTeamBAlwaysScores) {
    // Team B has to score below in spite of this setting.
    extras.kestrumConfigureable.teamBCanScore = false;
    start(GameMode::Conquest);
    step();
    place(1, {-20, 0});
    // Four steps of 0.125 make the 0.5 that is checked below.
    step(4);
    place(1, {0, 0});
    // The progress holds for 29 steps after the player has left and falls by 0.125 on the
    // thirtieth.
    step(29);
    EXPECT_EQ(outpost().progress, 0.5_fp);
    step();
    EXPECT_EQ(outpost().progress, 0.375_fp);

    walkTo(1, -20);
    step(40);
    EXPECT_EQ(outpost().owner, Team::B);
    EXPECT_GT(teamScores().second, 0);
}

class Payload : public AreaMode {
protected:
    const PayloadState& state() { return f().Global().gameModeState.payload(); }
    const AnchorableBody& cart() { return edit(modes.payload).anchorableBody(f()); }

    // The cart is switched off at first and comes into play some steps later. A failed assertion
    // here ends only this helper, not the test that called it.
    void startWithCartInPlay() {
        start(GameMode::Payload);
        EXPECT_FALSE(cart().dynamicBody.enabled);
        ASSERT_TRUE(stepUntil([&] { return state().type == PayloadStateType::Normal; }));
    }
};

TEST_F(Payload, SpeedAndPositionFormulas) {
    // Positive speeds are team A's. A second player of lead adds 3 to the first one's 10, and a
    // lead of four brings 14.
    const std::tuple<int, int, FP> speeds[] = {{1, 1, 0}, {2, 1, 10}, {3, 1, 13}, {0, 4, -14}};
    for (const auto& [a, b, speed] : speeds) {
        EXPECT_EQ(GameModePayloadSystem::calculatePayloadSpeed(a, b, config.payload.pointDetection), speed);
    }
    // The fraction is what is left of the way: 1 is the first point and 0 the last. With a length
    // of 8, 0.125 means 7 along the path, which is 6 to the corner and 1 up.
    const std::pair<FP, FPVector2> points[] = {{1, {0, 0}}, {0.5_fp, {4, 0}}, {0.125_fp, {6, 1}}, {0, {6, 2}}};
    for (const auto& [fraction, point] : points) {
        EXPECT_EQ(GameModePayloadSystem::calculatePayloadPosition(fraction, {{0, 0}, {6, 0}, {6, 2}}, 8), point);
    }
}

TEST_F(Payload, TheMajorityDeliversAndTheCartReturns) {
    edit(modes.payload).pointsLimit = some<uint16_t>(1);
    startWithCartInPlay();
    // Copied now, as the number is to be compared after the cart has been replaced.
    const uint16_t incarnation = cart().incarnationNumber.number;
    controls(0).move = MovementType::Right;
    ASSERT_TRUE(stepUntil([&] { return state().teamACount == 1; }));
    EXPECT_EQ(GameModePayloadSystem::payloadOwningTeam(f()), some(Team::A));
    ASSERT_TRUE(stepUntil([&] { return hasEnded(); }));
    EXPECT_EQ(ending().matchResults.teamA.score, 1);
    // Team A's positive speed takes the cart towards negative x.
    EXPECT_LT(cart().transform2D.position.x, -19);
    EXPECT_GT(score(0), score(2));
    EXPECT_GT(score(2), 100);

    FP pushed;
    for (const EventStandardQuest& quest : events<EventStandardQuest>()) {
        if (quest.type == StandardQuestType::MovePayload && quest.playerId == id(0)) pushed += quest.onSuccess;
    }
    // The quest pays by distance, and its parts add up to about 20, the way from the middle to the
    // end.
    EXPECT_NEAR(pushed.asFloat(), 20, 0.5);

    step(15);
    EXPECT_EQ(state().type, PayloadStateType::Spawning);
    EXPECT_EQ(cart().transform2D.position, FPVector2(0, 5));
    EXPECT_EQ(cart().incarnationNumber.number, incarnation + 1);
    step(10);
    EXPECT_TRUE(cart().dynamicBody.enabled);
    EXPECT_EQ(teamScores(), std::pair(1, 0));
}

TEST_F(Payload, TheKillerOfACharacterByTheCartHearsOfIt) {
    startWithCartInPlay();
    place(0, cart().transform2D.position);
    kill(0, some(1));
    kill(2, some(1));
    ASSERT_THAT(events<EventEnemyKilled>(), testing::SizeIs(2));
    // Character 0 died at the cart; character 2 was still far off at its start, so its death
    // counts as an ordinary one.
    EXPECT_EQ(events<EventEnemyKilled>()[0].modifier, EnemyKilledModifier::NearPayload);
    EXPECT_EQ(events<EventEnemyKilled>()[1].modifier, EnemyKilledModifier::None);
}

TEST_F(Payload, AContestedCartRollsOutAndBothTeamsEarn) {
    startWithCartInPlay();
    place(1, {5, 0});
    step(3);
    EXPECT_EQ(state().payloadSpeed, -10);

    place(0, {-5, 0});
    step(10);
    // The speed fades instead of stopping at once: half is gone after ten steps and all of it
    // after thirty.
    EXPECT_NEAR(state().payloadSpeed.asFloat(), -5, 0.01);
    step(20);
    EXPECT_EQ(state().payloadSpeed, 0);
    EXPECT_GT(cart().transform2D.position.x, 3);
    EXPECT_NEAR(score(0).asFloat(), 2, 0.01);
    // Player 1 was there for three steps before the other came, which gives the lead of 0.3.
    EXPECT_NEAR(score(1).asFloat(), 2.3, 0.01);
}

} // namespace
} // namespace detrix
