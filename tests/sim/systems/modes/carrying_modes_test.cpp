/*
 * Tests the modes in which characters carry something: a ball, a flag or tokens. The start helpers
 * walk character 0 onto the object, and the tests then make it deliver, die or use an ability and
 * look at where the object ends up. ball() and flag() work that out anew from the frame at each
 * call, so a result from before a step should not be kept. Durations are on the game clock, which
 * moves two per step, so a time of 100 lasts 50 steps.
 */
#include "sim/data/assets/ability_data.h"
#include "sim/systems/modes/bombing_run_system.h"
#include "sim/systems/modes/ctf_system.h"
#include "sim/systems/modes/mode_scenario.h"

namespace detrix {
namespace {

using testing::ElementsAre;
using enum TeamEventType;
using BallState = GameModeBombingRunSystem::BallState;
using FlagOwner = CTFState::FlagOwner;

class CarryingMode : public ModeScenario {
protected:
    CarryingMode() {
        // Character 0 starts near the middle with its teammate 2 far behind, and character 1 is
        // the only opponent.
        addPlayer({-3, 0});
        addPlayer({35, 0}, Team::B);
        addPlayer({-35, 0});
    }

    std::vector<StandardQuestType> quests() {
        std::vector<StandardQuestType> types;
        for (const EventStandardQuest& quest : events<EventStandardQuest>()) types.push_back(quest.type);
        return types;
    }
    /// As the two abilities announce themselves.
    template <class Ability>
    void useAbility(bool drops) {
        Ability ability;
        ability.teamItemsBehaviour = {drops, drops, drops};
        if constexpr (std::same_as<Ability, CharacterAbilityGhost>) {
            f().Signals().GhostModeEntered(character(0), ability);
        } else {
            f().Signals().AssassinTeleported(character(0), ability);
        }
    }
};

class BombingRun : public CarryingMode {
protected:
    GameModeBombingRunSystem::Ball ball() { return GameModeBombingRunSystem::ballState(f(), edit(modes.bombingRun)); }

    void startWithBall() {
        start(GameMode::BombingRun);
        // The ball lies at x 0, so walking to 1 passes over it.
        walkTo(0, 1);
        ASSERT_EQ(ball().character, &character(0));
    }
};

TEST_F(BombingRun, OnlyTheEnemysGateScores) {
    edit(modes.bombingRun).pointsLimit = some<uint16_t>(1);
    startWithBall();
    // This is the carrier's own gate, where nothing may happen.
    walkTo(0, -20);
    EXPECT_EQ(ball().state, BallState::PickedUp);

    controls(0).move = MovementType::Right;
    ASSERT_TRUE(stepUntil([&] { return hasEnded(); }));
    EXPECT_THAT(teamEvents(), ElementsAre(BombTaken, TeamScored));
    EXPECT_THAT(quests(), testing::Contains(StandardQuestType::DeliverBombs));
    EXPECT_TRUE(ending().matchResults.isWinner(id(0)));
    EXPECT_EQ(score(0), 10);
    // The carrier gets 10 for the delivery and its teammate 3.
    EXPECT_EQ(score(2), 3);
    EXPECT_TRUE(character(0).hasDefaultWeapon(f()));

    // The ball stays away for 19 steps and is back in the middle on the twentieth.
    step(19);
    EXPECT_EQ(ball().state, BallState::NoBall);
    step();
    EXPECT_EQ(ball().item->transform2D.position, FPVector2(0, 1));
}

TEST_F(BombingRun, ABallDroppedByADashReturnsAfterItsFloorTime) {
    startWithBall();
    walkTo(0, 10);
    f().Signals().StartedDashing(character(0), CharacterAbilityDash());
    ASSERT_EQ(ball().state, BallState::AsItem);
    EXPECT_EQ(ball().item->transform2D.position, position(0));

    // Moved away, or the character would pick the ball up again at once.
    place(0, {-10, 0});
    step(50);
    EXPECT_EQ(ball().state, BallState::AsItem);
    // The floor time of 100 is 50 steps, so the ball is still there after the fiftieth and gone
    // after the next.
    step();
    EXPECT_EQ(ball().state, BallState::NoBall);
    step(21);
    EXPECT_EQ(ball().state, BallState::AsItem);
    // Neither the drop nor the return raises a team event.
    EXPECT_THAT(teamEvents(), ElementsAre(BombTaken));
}

TEST_F(BombingRun, ABallBackInItsSafeZoneStartsItsFloorTimeAfresh) {
    start(GameMode::BombingRun);
    ASSERT_EQ(ball().state, BallState::AsItem);
    // Moves the item directly in the frame, so that nobody has to carry it and no pickup disturbs
    // the timing.
    const auto moveBall = [&](FP x) { f().GetItem(ball().item->entityRef())->transform2D.position = {x, 1}; };
    moveBall(10);
    // Thirty steps outside use up part of the fifty. If they still counted later, the ball would
    // go after twenty more, well before the 45 that it has to last.
    step(30);
    moveBall(0);
    // Longer than the whole floor time, so this also shows that time in the safe zone does not
    // count.
    step(60);
    moveBall(10);
    // The floor time is 100, or 50 steps.
    for (int steps = 0; steps < 45; ++steps) {
        step();
        ASSERT_EQ(ball().state, BallState::AsItem) << steps;
    }
    EXPECT_TRUE(stepUntil([&] { return ball().state == BallState::NoBall; }, 10));
}

TEST_F(BombingRun, ATeleportDropsTheBallOnlyIfItsAbilitySaysSo) {
    startWithBall();
    useAbility<CharacterAbilityGhost>(false);
    // The ability must not leave an item behind, not even for a moment.
    EXPECT_EQ(countItems("ball_item"), 0);
    useAbility<CharacterAbilityTeleport>(false);
    EXPECT_EQ(ball().state, BallState::PickedUp);
    useAbility<CharacterAbilityTeleport>(true);
    EXPECT_EQ(ball().state, BallState::AsItem);
}

TEST_F(BombingRun, ACarrierThatTeleportsDropsTheBallWhereItsAbilitySaysSo) {
    addAssets(
        "jump: {type: CharacterAbilityTeleport, Settings: {range: 50, rangeFromOtherPlayer: 1, "
        "teleportSpotCheckExtents: [0.3, 0.3], _meleeWeapon: fist}}");
    // The definition above does not set the drop behaviour, so it is set on the loaded asset,
    // which is otherwise constant.
    const_cast<CharacterAbilityTeleport&>(asset<CharacterAbilityTeleport>("jump")).teamItemsBehaviour = {true, true,
                                                                                                         true};
    hero.ability = &asset<CharacterAbility>("jump");
    startWithBall();
    // Goes through the real ability here, to prove that it raises the signal which useAbility()
    // only imitates.
    tap(0, &Controls::ability);
    EXPECT_EQ(ball().state, BallState::AsItem);
}

TEST_F(BombingRun, ACarrierThatGoesIntoAHostDropsTheBallWhereItsAbilitySaysSo) {
    addAssets("haunt: {type: CharacterAbilityGhost, Settings: {_duration: 600, range: 100, ghostMeleeWeapon: fist}}");
    const_cast<CharacterAbilityGhost&>(asset<CharacterAbilityGhost>("haunt")).teamItemsBehaviour = {true, true, true};
    hero.ability = &asset<CharacterAbility>("haunt");
    startWithBall();
    tap(0, &Controls::ability);
    // Without this check, an ability that failed to start would look like a fault in dropping the
    // ball.
    ASSERT_TRUE(character(0).isInGhostMode());
    EXPECT_EQ(ball().state, BallState::AsItem);
}

TEST_F(BombingRun, ACarrierThatStartsADashKeepsTheBall) {
    addAssets(
        "dash: {type: CharacterAbilityDash, Settings: {_duration: 200, _meleeWeapon: fist, dashDuration: 16, "
        "dashSpeed: 60, dashWidth: 0.4}}");
    hero.ability = &asset<CharacterAbility>("dash");
    startWithBall();
    tap(0, &Controls::ability);
    // Unlike the signal raised by hand in the earlier dash test, a dash that is really carried out
    // with this asset leaves the ball with its carrier.
    EXPECT_EQ(ball().state, BallState::PickedUp);
}

TEST_F(BombingRun, ADeadCarriersBallIsGoneAndItsKillerHearsWhatItHeld) {
    startWithBall();
    kill(0, some(1));
    // No item is left behind and no new ball is out yet.
    EXPECT_EQ(ball().state, BallState::NoBall);
    ASSERT_THAT(events<EventEnemyKilled>(), testing::SizeIs(1));
    EXPECT_EQ(events<EventEnemyKilled>()[0].modifier, EnemyKilledModifier::HoldingBomb);
}

TEST_F(BombingRun, ABallThatDropsOnDeathStaysWhereItsCarrierDied) {
    // This one setting turns the outcome of the test above round.
    asset<RangedWeaponData>("ball").forceDropUponDeath = true;
    startWithBall();
    kill(0);
    EXPECT_EQ(ball().state, BallState::AsItem);
    // Exactly one, so no second ball has appeared in the middle.
    EXPECT_EQ(countItems("ball_item"), 1);
}

class CaptureTheFlag : public CarryingMode {
protected:
    CTFState::CTFFlagState flag(Team team) {
        return GameModeCTFSystem::ctfState(f(), edit(modes.captureTheFlag)).flagStateFor(team);
    }

    void startWithFlag() {
        start(GameMode::CaptureTheFlag);
        // Team B's flag is at 20 and team A's at -20.
        walkTo(0, 20);
        ASSERT_EQ(flag(Team::B).maybeFlagCharacter, &character(0));
    }
};

TEST_F(CaptureTheFlag, ADeliveryWaitsUntilTheOwnFlagIsHome) {
    edit(modes.captureTheFlag).pointsLimit = some<uint16_t>(1);
    startWithFlag();
    // The opponent takes team A's flag and moves off with it, so the flag is not at home when
    // character 0 arrives there.
    place(1, {-20, 0});
    step(2);
    place(1, {-30, 0});
    walkTo(0, -20);
    EXPECT_EQ(teamScores(), std::pair(0, 0));

    kill(1);
    EXPECT_EQ(flag(Team::A).flagOwner, FlagOwner::DroppedItem);
    step(25);
    // The place of the dropped flag is read only now, after the steps in which it may have moved.
    place(2, {flag(Team::A).position.x, 0});
    ASSERT_TRUE(stepUntil([&] { return hasEnded(); }));
    EXPECT_THAT(teamEvents(), ElementsAre(FlagTaken, FlagTaken, FlagReturned, TeamScored));
    EXPECT_THAT(quests(), testing::IsSupersetOf({StandardQuestType::ReturnFlags, StandardQuestType::DeliverFlags}));
    EXPECT_EQ(ending().matchResults.teamA.score, 1);
    // One point as a share of the teammate's return and 10 for the delivery.
    EXPECT_EQ(score(0), 1 + 10);
    // Four for returning the flag and 3 as a share of the delivery.
    EXPECT_EQ(score(2), 4 + 3);

    step(20);
    EXPECT_EQ(flag(Team::B).flagOwner, FlagOwner::SpawnPoint);
    EXPECT_EQ(countItems("flag_b"), 1);
    // The delivered flag goes home without an event of its own.
    EXPECT_EQ(teamEvents().size(), 4u);
}

TEST_F(CaptureTheFlag, TheKillerOfItsFlagsCarrierHearsOfTheFlag) {
    startWithFlag();
    kill(2, some(1));
    kill(0, some(1));
    ASSERT_THAT(events<EventEnemyKilled>(), testing::SizeIs(2));
    // Character 2 carried nothing, which makes it the counterexample.
    EXPECT_EQ(events<EventEnemyKilled>()[0].modifier, EnemyKilledModifier::None);
    EXPECT_EQ(events<EventEnemyKilled>()[1].modifier, EnemyKilledModifier::HoldingFlag);
}

TEST_F(CaptureTheFlag, ADroppedFlagGoesHomeByItself) {
    // 400 on the game clock is 200 steps, so the flag still lies there after 199 and is home after
    // two more.
    edit(modes.captureTheFlag).flagItemMaxFloorTime = Duration{400};
    startWithFlag();
    walkTo(0, 10);
    // Both abilities first run without dropping, so that the drop below is due to the setting
    // alone.
    useAbility<CharacterAbilityGhost>(false);
    useAbility<CharacterAbilityTeleport>(false);
    EXPECT_EQ(flag(Team::B).flagOwner, FlagOwner::Character);
    useAbility<CharacterAbilityGhost>(true);
    // Kept away from the flag, so that it has to go home without anyone's help.
    place(0, {-10, 0});
    step(199);
    EXPECT_EQ(flag(Team::B).flagOwner, FlagOwner::DroppedItem);
    step(2);
    EXPECT_EQ(flag(Team::B).flagOwner, FlagOwner::SpawnPoint);
    EXPECT_EQ(countItems("flag_b"), 1);
}

class Harvest : public CarryingMode {
protected:
    const HarvestState& state() { return f().Global().gameModeState.harvest(); }

    void startWithTokens() {
        start(GameMode::Harvest);
        step(5);
        // The way to 4 collects the three tokens that the tests count on.
        walkTo(0, 4);
        ASSERT_EQ(character(0).stats(f()).harvestTokens(), 3);
    }
};

TEST_F(Harvest, CarriedTokensScoreUntilTheLimit) {
    edit(modes.harvest).pointsLimit = some<uint16_t>(6);
    startWithTokens();
    EXPECT_EQ(events<EventHarvestTokensHeld>().back().tokens, 3);
    // Points have been coming in since the first token, so the test looks at the gain of a single
    // step.
    const FP before[] = {score(0), score(2)};
    step();
    // Three tokens at 0.5 each for the holder, and half of that for the teammate.
    EXPECT_EQ(score(0) - before[0], 1.5_fp);
    EXPECT_EQ(score(2) - before[1], 0.75_fp);

    ASSERT_TRUE(stepUntil([&] { return hasEnded(); }));
    // This is 120 steps, as the clock moves two per step.
    EXPECT_EQ(f().NumberGame(), 240);
    EXPECT_EQ(ending().matchResults.teamA.score, 6);
}

TEST_F(Harvest, TokensScatterOnDeathAndNewOnesComeOnTime) {
    // Set before the start, so that the first interval already has this length.
    config.harvest.spawnTokenEvery = Duration{100};
    startWithTokens();
    EXPECT_EQ(state().tokensTeamA, 3);
    useAbility<CharacterAbilityGhost>(false);
    EXPECT_EQ(countItems("token"), 0);
    kill(0, some(1));
    EXPECT_EQ(state().tokensTeamA, 0);
    // The dead character's three tokens lie on the ground again, and the team's count has dropped
    // to 0 at once.
    EXPECT_EQ(countItems("token"), 3);
    EXPECT_TRUE(events<EventCharacterDeath>().at(0).diedHoldingHarvestTokens);
    EXPECT_EQ(events<EventEnemyKilled>().at(0).modifier, EnemyKilledModifier::HoldingHarvestTokens);

    // Three tokens were there from the start, so the fourth is the first one that comes by the
    // timer.
    ASSERT_TRUE(stepUntil([&] { return state().tokensSpawned == 4; }));
    EXPECT_EQ(f().NumberGame(), 100);
}

} // namespace
} // namespace detrix
