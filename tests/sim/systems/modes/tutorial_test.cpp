/*
 * Checks the tutorial's progress through its three steps, the commands a player can send and the
 * behaviour of the guiding bot. The shared arena supplies the steps and their triggers, and each
 * test adjusts them before the start. Commands take effect in the step that follows them, while
 * progress shows in the tutorial state and in the events recorded for each step index.
 */
#include "sim/data/assets/item_data.h"
#include "sim/data/assets/randomness_tables.h"
#include "sim/systems/commands.h"
#include "sim/systems/modes/mode_scenario.h"
#include "sim/systems/modes/tutorial_system.h"

namespace detrix {
namespace {

using testing::ElementsAre;

class Tutorial : public ModeScenario {
protected:
    Tutorial() {
        addAssets("{revolver: {type: RangedWeaponData}, coins: {type: ChanceTable, Settings: [[1, coin1]]}}");
        addPlayer();
    }

    TutorialState& state() { return f().Global().gameModeState.tutorial(); }

    template <class Event>
    std::vector<int> stepsOf() {
        std::vector<int> steps;
        for (const Event& event : events<Event>()) steps.push_back(event.currentStepIndex);
        return steps;
    }
    void command(const Command& command) {
        // The step is part of the helper because a sent command is handled only when the
        // simulation runs.
        send(0, command);
        step();
    }

    // The base constructor has already added the steps when this reference is bound, so tests edit
    // the settings the mode will use.
    TutorialSettings& settings = edit(modes.tutorial);
};

TEST_F(Tutorial, WalkingThroughAllStepsEndsIt) {
    const int32_t zone = addTrigger({-10, 1}, {1, 1});
    Effect& toggle = settings.effects.emplace_back();
    toggle.type = Effect::Type::StaticCollider;
    toggle.staticCollider.colliderIndex = zone;
    toggle.staticCollider.setEnabled = ToggleState::Toggle;
    // The end is exclusive, so step 0 runs just the effect at index 0 when it ends. A toggle that
    // ran twice would switch the zone back on.
    settings.steps[0].endEffectsIndicesEnd = 1;
    start(GameMode::Tutorial);
    walkTo(0, 13);
    EXPECT_FALSE(f().Global().staticColliderEnabled.IsSet(zone));
    // Reaching x = 12 completes the tutorial without an ended event for step 2, and step 0 has no
    // started event.
    EXPECT_THAT(stepsOf<EventTutorialStepEnded>(), ElementsAre(0, 1));
    EXPECT_THAT(stepsOf<EventTutorialStepStarted>(), ElementsAre(1, 2));
    EXPECT_EQ(events<EventTutorialPlayerArrivedAtStepStartTrigger>().size(), 3u);
    EXPECT_EQ(state().stepState, TutorialStepState::TutorialComplete);
    EXPECT_FALSE(hasEnded());
    // Completion alone does not end the match; the separate trigger at x = 16 does.
    walkTo(0, 16);
    EXPECT_EQ(ending().matchResultsForKestrum.players.size(), 1u);
}

TEST_F(Tutorial, AStepWaitsForItsWeaponAndItsDelayCanBeSkipped) {
    const RangedWeaponDataLink revolver = &asset<RangedWeaponData>("revolver");
    settings.steps[0].requiresWeaponInHandToStart = some(revolver);
    settings.steps[0].delayBeforeStart = Duration{600};
    addBot({-20, 0}, Team::B);
    start(GameMode::Tutorial);
    place(0, {4, 0});
    // The step still lacks its weapon, so there is no delay to skip and this has no effect.
    command(SkipTutorialStep());
    step(3);
    EXPECT_THAT(stepsOf<EventTutorialStepEnded>(), ElementsAre());

    command(SetRangedWeapon(0, revolver));
    step(3);
    EXPECT_THAT(stepsOf<EventTutorialStepEnded>(), ElementsAre(0));
    // Only the sender's character takes it.
    EXPECT_EQ(character(1).inventory.ranged.weapon.asset(), &pistol);
    // Step 0 has ended, but the delay of 600 frames holds the index until the skip below.
    EXPECT_EQ(state().currentStep, 0);
    command(SkipTutorialStep());
    EXPECT_EQ(state().currentStep, 1);
    command(ExitTutorial());
    EXPECT_TRUE(hasEnded());
}

TEST_F(Tutorial, TouchStepsAreSkippedSilentlyUpToTheLast) {
    settings.steps[1].shouldSkipOnNonTouchDevices = true;
    settings.steps[2].shouldSkipOnNonTouchDevices = true;
    start(GameMode::Tutorial);
    command(SkipNontouchTutorialSteps());
    place(0, {4, 0});
    step(10);
    // Steps 1 and 2 are both skipped, yet the index stops at the last step instead of moving to 3.
    EXPECT_EQ(state().currentStep, 2);
    EXPECT_EQ(state().stepState, TutorialStepState::TutorialComplete);
    EXPECT_THAT(stepsOf<EventTutorialStepStarted>(), ElementsAre());
}

TEST_F(Tutorial, AChosenWeaponGoesToTheSpawnerAndAnUnknownOneIsIgnored) {
    rewind = false;
    extras.itemSpawners = {{.position = {-10, 1}, .lockItemPosition = true, .table = &asset<RandomnessTable>("coins")}};
    start(GameMode::Tutorial);
    // None of these ids belongs to a ranged weapon, so each leaves a warning and the coin stays in
    // the spawner.
    for (const std::string& guid : {std::string(), std::string("nonsense"), hero.guid}) {
        command(SetRangedWeapon(0, guid));
    }
    EXPECT_EQ(log.warnings().size(), 3u);
    EXPECT_EQ(countItems("coin1"), 1);

    command(SetRangedWeapon(0, &asset<RangedWeaponData>("ball")));
    step();
    EXPECT_EQ(countItems("coin1"), 0);
    EXPECT_EQ(countItems("ball_item"), 1);
}

TEST_F(Tutorial, TheGuideStopsScoringShortOfTheLimitAndThePlayerReachesIt) {
    settings.pointsLimit = some<uint16_t>(8);
    settings.maybeConquestOutpostColliderIdx = addTrigger({-10, 1}, {1, 2});
    settings.steps[0].botCanActivateConquestOutpostInThisStep = true;
    settings.steps[0].startPoint = {-10, 1};
    settings.steps[1].conquestOutpostActiveInThisStep = true;
    addBot({-10, 0});
    // Without projectiles the guide and the player cannot shoot each other while both stand at the
    // outpost.
    pistol.projectiles = IntRange(0);
    start(GameMode::Tutorial);
    // 200 steps are 400 frames, and an outpost gives 2 points every 60 frames. That is time enough
    // to pass 8, so a score of 6 shows that the guide holds back from the limit.
    step(200);
    EXPECT_EQ(state().currentStep, 1);
    EXPECT_EQ(teamScores(), std::pair(0, 6));

    place(0, {-10, 0});
    ASSERT_TRUE(stepUntil([&] { return hasEnded(); }));
    EXPECT_EQ(teamScores(), std::pair(8, 6));
}

TEST_F(Tutorial, TheGuidePacesBetweenTheStepsPoints) {
    start(GameMode::Tutorial);
    const TutorialStep& first = settings.steps[0];
    const auto decideAt = [&](FPVector2 position, int32_t clock) {
        // Sets position and clock by hand and steps nothing, so only the decision itself changes
        // the tutorial state.
        character(0).transform2D.position = position;
        f().Global().runningGameFrameNumber = clock;
        return GameModeTutorialSystem::botDecision(f(), character(0), settings);
    };
    EXPECT_EQ(decideAt(first.startPoint, 10), first.startPoint);
    state().stepState = TutorialStepState::GoingToEndPoint;
    EXPECT_EQ(decideAt(first.startPoint, 10), first.endPoint);
    // 0.5 * 3 / 2 = 0.75 is outside the check distance of 0.5, so the guide has not arrived yet.
    EXPECT_EQ(decideAt(first.endPoint + FPVector2{first.pointCheckDistance * 3 / 2, 0}, 10), first.endPoint);
    EXPECT_EQ(state().stepState, TutorialStepState::GoingToEndPoint);
    // The arrival at frame 100 starts a stay of 20 frames: at 118 it still waits, and at 120 it
    // turns back.
    EXPECT_EQ(decideAt(first.endPoint, 100), first.endPoint);
    EXPECT_EQ(decideAt(first.endPoint, 118), first.endPoint);
    EXPECT_EQ(decideAt(first.endPoint, 120), first.startPoint);
    EXPECT_EQ(decideAt(first.startPoint, 130), first.startPoint);

    const auto hints = events<EventTutorialHint>();
    // One hint for each arrival, at the end at frame 100 and at the start at frame 130.
    ASSERT_EQ(hints.size(), 2u);
    EXPECT_FALSE(hints[0].atStart);
    EXPECT_TRUE(hints[1].atStart);
    EXPECT_EQ(hints[1].duration, 20);
}

} // namespace
} // namespace detrix
