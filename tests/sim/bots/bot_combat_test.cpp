/*
 * Tests whom a bot picks as its target, where it aims, and when it presses fire, melee or its
 * ability. Some tests call the target selection or runBot directly, with a BotState of their own,
 * to look at one decision; the others step the whole match and read the input that the bot
 * produced. The config, the hero and the pistol are shared fixture state that a test adjusts to
 * isolate one rule. Characters are numbered in the order they are added, which is how the tests
 * refer to them.
 */
#include "sim/bots/bot_combat.h"

#include "sim/bots/bot_scenario.h"

namespace detrix {
namespace {

/// The bots stand still.
class BotCombat : public BotScenario {
protected:
    // A bot within 1000 of a waypoint counts as having reached it, so it has no reason to walk and
    // the distances set up by the tests hold.
    BotCombat() { cfg.stopMovingWithinWaypointRadius = cfg.stopMovingWithinWaypointHeight = 1000; }

    // Defaults to character 1 because the tests that step a bot add the player first and the bot
    // second.
    const Input& input(int who = 1) { return f().input(character(who)); }
    Option<BotTarget> shootingTarget() {
        return selectNewShootingTarget(f(), character(), cfg, cache.sightCandidates).valueOut(f());
    }
    /// Starts a team deathmatch of the players added and steps once: whom character 0 then shoots within `range`.
    Option<BotTarget> targetOnceStarted(FP range) {
        // The match has to be started and stepped before a target is looked for. The range is set
        // last, so it affects the search and not that step.
        start(GameMode::TeamDeathmatch);
        step();
        cfg.shootingRange = range;
        return shootingTarget();
    }
};

TEST_F(BotCombat, TheTargetIsTheClosestEnemyInRangeAndInSight) {
    addBox({2, 1}, {0.2_fp, 1});
    addPlayer({0, 0}, Team::A);
    addPlayer({-2, 0}, Team::A);
    // These become characters 2, 3 and 4. The one at 4 is nearest but stands behind the box, and
    // of the other two, 8 is closer than 12, so character 4 is chosen. The teammate at -2 is
    // neither a target nor an obstacle.
    for (const FP x : {4, -12, -8}) addPlayer({x, 0}, Team::B);
    const Option<BotTarget> target = targetOnceStarted(20);
    ASSERT_TRUE(target);
    EXPECT_EQ(target.get().maybeCharacter, &character(4));
    cfg.shootingRange = 7;
    EXPECT_TRUE(shootingTarget().isNone());
    cfg.shootingRange = 8;
    ASSERT_TRUE(shootingTarget()) << "an enemy at the range itself is in range";
    EXPECT_EQ(shootingTarget().get().maybeCharacter, &character(4));
}

// An enemy that cannot be targeted, still spawning, a ghost inside its host or invisible, is passed over for the next
// when the bot looks for a target, and no longer aimed at when it was the target already.
TEST_F(BotCombat, AnEnemyThatCannotBeTargetedIsNeitherChosenNorAimedAt) {
    addAssets("cloak: {type: CharacterAbilityInvisibility, Settings: {}}");
    // Gives the enemy an ability that makes it invisible while active, which the last case below
    // switches on by hand.
    hero.ability = &asset<CharacterAbility>("cloak");
    addPlayer({0, 0}, Team::A);
    // On either side, so that neither stands in the way of a shot at the other.
    for (const FP x : {4, -8}) addPlayer({x, 0}, Team::B);
    ASSERT_TRUE(targetOnceStarted(20));
    ASSERT_EQ(shootingTarget().get().maybeCharacter, &character(1));
    // So long a wait between rescans keeps the bot from replacing the target it was given, and the
    // aim then shows how it treats that target.
    cfg.aimRescanEvery = Duration{100000};
    // Where character 0 aims while it keeps character 1 as its target.
    const auto aim = [&] {
        // A new state for each call, so that nothing remembered from one case reaches the next.
        BotState state;
        state.lastAttackTarget = BotAttackTarget(character(1));
        BotSystem::resetBotState(state);
        Input aimed;
        BotSystem::runBot(f(), cfg, character(0), aimed, None, cache, {}, true, state);
        return aimed.targetingDirection();
    };
    // The starting point for the cases: character 1 is at 4, to the right, and is aimed at while
    // nothing is wrong with it.
    ASSERT_EQ(aim(), TargetingDirection::Right);

    const std::pair<const char*, std::function<void(Character&)>> cases[] = {
        {"spawning", [](Character& enemy) { enemy.spawnState = SpawnState::Spawning; }},
        {"a ghost", [&](Character& enemy) { enemy.ability.insideOfCharacter = character(2).entityRef(); }},
        {"invisible", [](Character& enemy) { enemy.ability.active = true; }},
    };
    for (const auto& [what, make] : cases) {
        SCOPED_TRACE(what);
        // The whole character is copied and put back at the end of the round, so each case changes
        // one thing on an otherwise ordinary enemy.
        const Character before = character(1);
        make(character(1));
        const Option<BotTarget> target = shootingTarget();
        ASSERT_TRUE(target);
        EXPECT_EQ(target.get().maybeCharacter, &character(2));
        // Default means that the bot aims nowhere. It does not turn Left towards character 2
        // either, since it still holds character 1 as its target.
        EXPECT_EQ(aim(), TargetingDirection::Default);
        character(1) = before;
    }
}

TEST_F(BotCombat, OfEnemiesEquallyCloseTheFirstListedIsTheTarget) {
    addPlayer({0, 0}, Team::A);
    // Characters 1 and 2 are both 6 away and character 3 is 7 away, so the order in the list
    // decides between the first two.
    for (const FP x : {6, -6, -7}) addPlayer({x, 0}, Team::B);
    const Option<BotTarget> target = targetOnceStarted(20);
    ASSERT_TRUE(target);
    EXPECT_EQ(target.get().maybeCharacter, &character(1));
}

TEST_F(BotCombat, ABotWaitsOutItsDelayAndFiresOnlyInItsBursts) {
    cfg.shootingRange = 10;
    cfg.shootDelay = Duration{10};
    // Ranges with equal ends leave nothing to chance, and the pause of 600 outlasts the 100 steps
    // watched at the end.
    cfg.shootToggle = {.shootDuration = {40, 40}, .delayDuration = {600, 600}};
    addPlayer({-5, 0});
    addBot();
    start();
    ASSERT_TRUE(stepUntil([&] { return input().ranged.isDown(); }, 20));
    EXPECT_EQ(character(1).botState.framesCanShoot, 10);
    EXPECT_EQ(input().targetingDirection(), TargetingDirection::Left);
    step(15);
    EXPECT_LT(character(0).health.hp, 100);
    EXPECT_FALSE(stepUntil([&] { return input().ranged.isDown(); }, 100));
}

TEST_F(BotCombat, ATargetStraightAboveTurnsTheAimUp) {
    cfg.shootingRange = 10;
    addPlayer();
    addBot();
    start();
    step();
    // Placed from the point the gun turns about, so the offset is purely vertical. The bot is then
    // run directly and not by a step, so the character cannot fall before it is aimed at.
    character(0).transform2D.position = character(1).gunRotationBase() + FPVector2(0, 5);
    BotState state;
    state.lastAttackTarget = BotAttackTarget(character(0));
    BotSystem::resetBotState(state);
    cfg.aimRescanEvery = Duration{100000};
    Input input;
    BotSystem::runBot(f(), cfg, character(1), input, None, cache, {}, true, state);
    EXPECT_GT(state.lastAim, 0);
}

TEST_F(BotCombat, ABotStrikesOnlyWhatIsWithinReach) {
    cfg.meleeCheckChance = Percentage{1};
    addPlayer({5, 0});
    addBot();
    start();
    EXPECT_FALSE(stepUntil([&] { return input().melee.isDown(); }, 10));
    place(0, {1, 0});
    // Waits for lost health and not just for the button, so the strike has to land as well.
    EXPECT_TRUE(stepUntil([&] { return character(0).health.hp < 100; }, 10));
}

// One ability and two distances, one on each side of the limit at which the bot begins to use it.
// The kind completes the name of the asset type and the settings are pasted into the asset's text.
struct AbilityCase {
    std::string_view kind, settings;
    /// Where the enemy stands.
    FP tooFar, closeEnough;
};

class BotAbility : public BotCombat, public testing::WithParamInterface<AbilityCase> {};

TEST_P(BotAbility, IsUsedOnceAnEnemyIsInRange) {
    const AbilityCase& each = GetParam();
    // For PushAway this gives "power: {type: CharacterAbilityPushAway, Settings: {range: 5,
    // ...}}".
    addAssets(format("power: {{type: CharacterAbility{0}, Settings: {{{1}}}}}", each.kind, each.settings));
    hero.ability = &asset<CharacterAbility>("power");
    cfg.tryToUseAbilityChance = Percentage{1};
    // Which of these intervals applies depends on the ability, so all are set to the same fixed 10
    // and each kind gets a try within the 20 steps allowed.
    cfg.tryToUseAbilityEvery = cfg.tryToUseAbilityEveryXFramesAssassin = {10, 10};
    cfg.tryToUseAbilityFireWeaponEveryXFrames = {10, 10};
    cfg.shootingRange = 10;
    // The bot may shoot while it waits; without projectiles its shots cannot hurt the enemy before
    // the ability is checked.
    pistol.projectiles = IntRange(0);
    addPlayer({each.tooFar, 0});
    addBot();
    start();
    const auto pressed = [&] { return input().ability.isDown(); };
    EXPECT_FALSE(stepUntil(pressed, 20));
    place(0, {each.closeEnough, 0});
    EXPECT_TRUE(stepUntil(pressed, 20));
}

// The distances lie around a limit: 6 and 4 for a range of 5, 7 and 5 for the upper freeze range
// of 6, 10 and 7 for a teleport of 8. Dash and FireWeapon name no range and are tried at 11 and 9,
// around the shooting range of 10.
INSTANTIATE_TEST_SUITE_P(
    Kinds, BotAbility,
    testing::Values(AbilityCase{"PushAway", "range: 5, damageOverTime: {damageType: plain_damage}", 6, 4},
                    AbilityCase{"IceBlock", "_duration: 40, health: 100, freezeEnemiesRange: [2, 6]", 7, 5},
                    AbilityCase{"Dash", "_duration: 20, _meleeWeapon: fist, dashDuration: 16", 11, 9},
                    AbilityCase{"Teleport",
                                "_duration: 4, range: 8, rangeFromOtherPlayer: 1, _meleeWeapon: fist,"
                                "teleportSpotCheckExtents: [0.3, 0.3], requiresTargetHpUnder: 2",
                                10, 7},
                    AbilityCase{"FireWeapon", "weapon: pistol", 11, 9}),
    [](const auto& each) { return std::string(each.param.kind); });

TEST_F(BotCombat, AWeaponAbilityIsFiredOnlyAtATargetBeyondItsLeastDistance) {
    addAssets("power: {type: CharacterAbilityFireWeapon, Settings: {weapon: pistol}}");
    hero.ability = &asset<CharacterAbility>("power");
    cfg.tryToUseAbilityChance = Percentage{1};
    cfg.tryToUseAbilityEvery = cfg.tryToUseAbilityFireWeaponEveryXFrames = {10, 10};
    cfg.shootingRange = 10;
    // Together with the shooting range this leaves a band from 5 to 10: an enemy at 3 is too near,
    // one at 7 is inside it.
    cfg.minDistanceFromTargetToFireWeapon = 5;
    pistol.projectiles = IntRange(0);
    addPlayer({3, 0});
    addBot();
    start();
    const auto pressed = [&] { return input().ability.isDown(); };
    EXPECT_FALSE(stepUntil(pressed, 20));
    place(0, {7, 0});
    EXPECT_TRUE(stepUntil(pressed, 20));
}

// A carrier that does not score lobs the ball away at once; one that scores keeps it.
TEST_F(BotCombat, ABallCarrierThatDoesNotScoreThrowsTheBallAway) {
    addPlayer({-30, 0}, Team::A);
    addBot({0, 0}, Team::B);
    start(GameMode::BombingRun);
    cfg.scorePoints = true;
    ASSERT_TRUE(stepUntil([&] { return character(1).hasBrBomb(f()); }, 60));
    // Some steps with the ball in hand while scoring is on, to show that holding it does not by
    // itself make the bot throw.
    step(3);
    EXPECT_FALSE(input().ranged.isDown());
    cfg.scorePoints = false;
    step();
    EXPECT_TRUE(input().ranged.isDown());
    // The input holds its aim in packed form, so the expected half is packed the same way before
    // they are compared.
    EXPECT_EQ(input().aim, Input::packAim(0.5_fp));
    EXPECT_EQ(input().targetingDirection(), TargetingDirection::Default);
}

TEST_F(BotCombat, AGhostEntersAWoundedTeammateAndLeavesItHealed) {
    addAssets(R"(
power:
  type: CharacterAbilityGhost
  Settings: {_duration: 60s, range: 6, rangeSetAnimationFinished: 0.3, goInsideRate: [10, 20], ghostMeleeWeapon: fist}
)");
    hero.ability = &asset<CharacterAbility>("power");
    // Entering and leaving are timed separately, and both are set to 10 so that each can happen
    // within the 20 steps watched.
    cfg.tryToUseAbilityEvery = cfg.ghostUseAbilityAfterEntering = {10, 10};
    addPlayer({4, 0}, Team::A);
    addBot({0, 0}, Team::A);
    start(GameMode::TeamDeathmatch);
    const auto pressed = [&] { return input().ability.isDown(); };
    // The teammate at 4 is within the range of 6 but unhurt, so there is no reason to enter it.
    EXPECT_FALSE(stepUntil(pressed, 20));
    character(0).health.hp = 50;
    ASSERT_TRUE(stepUntil(pressed, 20));
    // Moves past the step in which the button went down, or the next check would see that same
    // press again.
    step();
    // The host is still at 50, so the ghost stays inside. Restoring it to 100 is what brings the
    // second press, the one to leave.
    EXPECT_FALSE(stepUntil(pressed, 40));
    EXPECT_EQ(character(1).ability.insideOfCharacter, character(0).entityRef());
    character(0).health.hp = 100;
    EXPECT_TRUE(stepUntil(pressed, 20));
}

} // namespace
} // namespace detrix
