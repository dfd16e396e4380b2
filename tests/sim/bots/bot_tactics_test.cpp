/*
 * Puts a match into a chosen state and checks where the bot logic would send one character,
 * without letting that character act on the answer. `Tactics` lays out a corridor with two players
 * of team A and one of team B; its tests drop items, move characters or edit the mode's state,
 * then compare `goal()` with a place. The changes pile up, so a later expectation in a test rests
 * on the state left by the earlier ones. `LoneBot` instead lets one bot play until its team
 * scores.
 */
#include "sim/bots/bot_scenario.h"
#include "sim/systems/items/item_system.h"

namespace detrix {
namespace {

// Indexes in the order of the `addPlayer` calls in the constructor below; reordering those calls
// would swap the roles.
constexpr int you = 0, mate = 1, enemy = 2;

/// The decisions are asked for on behalf of a player, so that nobody moves.
class Tactics : public BotScenario {
protected:
    Tactics() {
        addAssets(R"(
pack: {type: ItemTypeDataHealth, Settings: {restoredHP: 10, body: {shape: {type: Circle, radius: 0.4}, mass: 1}}}
rifle: {type: RangedWeaponData, Settings: {item: rifle_item, _clipSize: 9, _startingClipSize: 9, projectile: pistol_ray}}
rifle_item: {type: ItemTypeDataRangedWeapon, Settings: {rangedWeapon: rifle, body: {shape: {type: Circle, radius: 0.4}, mass: 1}}}
)");
        addCorridor();
        cfg.avoidEnemies = {.enemy = 7};
        addPlayer({-8, 0}, Team::A);
        addPlayer({-30, 0}, Team::A);
        addPlayer({35, 0}, Team::B);
    }

    // Input and state are new on each call, so no decision remembers the one before. The frame and
    // `cache`, with its random generator, carry on between calls.
    TacticalDecision decide(int who = you) {
        Input input;
        BotState state;
        return makeTacticalDecision({f(), character(who), cfg, input, state, cache.rng, cache.rng, cache, {}});
    }
    // A target that is an entity is resolved to where it stands now, so a comparison with
    // `position(enemy)` checks the place and not the identity.
    FPVector2 goal(int who = you) { return BotMovementTarget(decide(who).moveTarget).position(f()); }

    void drop(std::string_view item, FPVector2 at) {
        ItemSystem::createItem(f(), at, &asset<ItemTypeData>(item), {.lockPosition = true});
    }
    // The 30 ticks at `x` give the character time to pick up what lies there. The second move
    // takes no tick, so the next decision sees the carrier at `thenGoTo`.
    void visit(int who, FP x, FP thenGoTo) {
        place(who, {x, 0});
        step(30);
        place(who, {thenGoTo, 0});
    }
};

// Health comes before a weapon and a weapon before the hunt. Of 100 hp, 51 lies above the share of
// 0.5 and leaves the pack alone, while 50 meets it exactly.
TEST_F(Tactics, ABotHuntsUnlessItNeedsAWeaponOrHealth) {
    cfg.tactical.seekHpAt = Percentage{0.5_fp};
    start(GameMode::TeamDeathmatch);
    drop("pack", {-4, 1});
    character().health.hp = 51;
    EXPECT_EQ(goal(), position(enemy));
    drop("rifle_item", {10, 1});
    EXPECT_EQ(goal(), FPVector2(10, 1));
    character().health.hp = 50;
    EXPECT_EQ(goal(), FPVector2(-4, 1));
    asset<ItemTypeData>("pack").ignoredByBots = true;
    EXPECT_EQ(goal(), FPVector2(10, 1));
    cfg.takeItems = false;
    EXPECT_EQ(goal(), position(enemy));
}

TEST_F(Tactics, ABotTakesArmorItLacksButNoCoin) {
    addAssets(R"(
coin: {type: ItemTypeDataCoin, Settings: {value: 5, body: {shape: {type: Circle, radius: 0.4}, mass: 1}}}
vest: {type: ItemTypeDataArmor, Settings: {armor: 100, body: {shape: {type: Circle, radius: 0.4}, mass: 1}}}
)");
    start(GameMode::TeamDeathmatch);
    drop("coin", {-6, 1});
    drop("vest", {4, 1});
    EXPECT_EQ(goal(), FPVector2(4, 1));
    asset<ItemTypeData>("vest").ignoredByBots = true;
    EXPECT_EQ(goal(), position(enemy));
    asset<ItemTypeData>("vest").ignoredByBots = false;
    character().health.armor = character().data->armor.max(character().techs(f()));
    EXPECT_EQ(goal(), position(enemy));
}

TEST_F(Tactics, TheBallIsFetchedCarriedEscortedAndChased) {
    edit(modes.bombingRun).teamBGate = {20, 1};
    // Being ignored as an item does not stop the ball from being the objective: it is still the
    // goal below.
    asset<ItemTypeData>("ball_item").ignoredByBots = true;
    start(GameMode::BombingRun);
    EXPECT_EQ(goal(), FPVector2(0, 1));
    cfg.scorePoints = false;
    EXPECT_EQ(goal(), position(enemy));
    cfg.scorePoints = true;
    // With no ball on the map, a bot that scores waits at its spawn point and any other hunts.
    const FPVector2 ballAt = f().searchForItem(&asset<ItemTypeData>("ball_item"))->transform2D.position;
    f().DestroyEntityInternal(f().searchForItem(&asset<ItemTypeData>("ball_item"))->entityRef());
    // Moved away from (0, 1), where the ball lay, so that this goal can come from the spawn point
    // alone.
    edit(modes.bombingRun).ballSpawnPoint = {-10, 1};
    EXPECT_EQ(goal(), FPVector2(-10, 1));
    cfg.scorePoints = false;
    EXPECT_EQ(goal(), position(enemy));
    cfg.scorePoints = true;
    edit(modes.bombingRun).ballSpawnPoint = ballAt;
    step();

    visit(mate, 0, 10);
    EXPECT_EQ(goal(mate), FPVector2(20, 1));
    EXPECT_EQ(decide(mate).weightModifiers, cfg.avoidEnemies);
    EXPECT_EQ(goal(enemy), position(mate));
    EXPECT_EQ(goal(), position(mate));
    // From the carrier at 10 the enemy at 35 is 25 away, inside the range; from the escort at -8
    // it is 43 away.
    cfg.shootingRange = 30;
    EXPECT_EQ(goal(), position(enemy)) << "the range counts from the carrier";
}

TEST_F(Tactics, ACarrierIsEscortedOnlyWhileTheOwnFlagIsHome) {
    start(GameMode::CaptureTheFlag);
    EXPECT_EQ(goal(), FPVector2(20, 1));
    visit(mate, 20, 10);
    EXPECT_EQ(goal(mate), FPVector2(-20, 1));
    EXPECT_EQ(goal(), position(mate));
    // Now both flags are carried, and the bot leaves its own carrier to go after the enemy at -30.
    visit(enemy, -20, -30);
    EXPECT_EQ(goal(), position(enemy));
}

TEST_F(Tactics, AHarvesterSeeksTokensUntilItsTeamsLeadDependsOnIt) {
    edit(modes.harvest).spawnPosition = {-6, 30};
    config.harvest.spawnOnMapStart = 0;
    start(GameMode::Harvest);
    // True for a corridor node: height 1 and x a multiple of 10, tested on the raw fixed-point
    // value. The goal is asked for twice and may be another node the second time.
    const auto roams = [&] { return goal().y == 1 && goal().x.raw % FP(10).raw == 0; };
    EXPECT_TRUE(roams());
    f().Global().gameModeState.harvest().spawnAt = f().NumberGame() + 300;
    EXPECT_EQ(goal(), FPVector2(-6, 30));
    drop("token", {15, 2});
    EXPECT_EQ(goal(), FPVector2(15, 2));
    visit(enemy, 15, 3);
    EXPECT_EQ(goal(), position(enemy));

    // The enemy carries the token it took at x = 15. A lead of 2 sends it to a node and a lead of
    // 3 back to the spawn place, so the limit lies between.
    f().Global().teamBScore = 2;
    f().Global().teamAScore = 0;
    EXPECT_EQ(goal(enemy).y, 1) << "a node";
    f().Global().teamBScore = 3;
    EXPECT_EQ(goal(enemy), FPVector2(-6, 30));
}

// From -8 the outposts are 12 and 28 away, from 0 both are 20. Ownership by the bot's team takes
// an outpost out of the choice, but progress of 0.1 on it brings it back.
TEST_F(Tactics, TheOutpostChosenIsTheClosestThatIsNotSafe) {
    cfg.conquest.priorityDistance = 8000;
    start(GameMode::Conquest);
    auto& outposts = f().Global().gameModeState.conquest().outpostsStates;
    EXPECT_EQ(goal(), FPVector2(-20, 1));
    place(you, {0, 0});
    EXPECT_EQ(goal(), FPVector2(-20, 1)) << "the first of equals";
    outposts[0].owner = Team::A;
    EXPECT_EQ(goal(), FPVector2(20, 1));
    outposts[1].owner = Team::A;
    EXPECT_EQ(goal(), position(enemy));
    outposts[1].progress = 0.1_fp;
    EXPECT_EQ(goal(), FPVector2(20, 1));
}

TEST_F(Tactics, AnArmedBotFollowsThePayloadAndSoDoesAutoMove) {
    start(GameMode::Payload);
    EXPECT_EQ(decide().targetType, BotTargetType::Position);
    character().inventory.ranged.weapon = &asset<RangedWeaponData>("rifle");
    character().inventory.ranged.ammoInClip = 9;
    EXPECT_EQ(decide().targetType, BotTargetType::Payload);
    cfg.scorePoints = false;
    EXPECT_EQ(decide().targetType, BotTargetType::Position);
    cfg.scorePoints = true;

    // The state is reset on each call, so the target returned is the one that this single `runBot`
    // chose.
    const auto autoMoveTarget = [&] {
        BotState state;
        BotSystem::resetBotState(state);
        Input input;
        BotSystem::runBot(f(), cfg, character(), input, None, cache, {}, true, state);
        return state.movementTarget.position(f());
    };
    EXPECT_EQ(autoMoveTarget(), FPVector2(0, 5));
    step(45);
    // The target follows the body: 45 ticks on, it is within 1 of the body's x and more than 2
    // from the 0 where it began.
    EXPECT_LT(FPMath::abs(autoMoveTarget().x - f().Entities().anchorableBodies[0].transform2D.position.x), 1);
    EXPECT_GT(FPMath::abs(autoMoveTarget().x), 2);
}

class LoneBot : public BotScenario, public testing::WithParamInterface<GameMode> {};

TEST_P(LoneBot, ScoresByTheModesObjective) {
    edit(modes.bombingRun).teamAGate = {-20, 1};
    addCorridor();
    addPlayer({-45, 0}, Team::A);
    addBot({10, 0}, Team::B);
    start(GetParam());
    EXPECT_TRUE(stepUntil([&] { return teamScores().second > 0; }, 600));
}

INSTANTIATE_TEST_SUITE_P(Modes, LoneBot,
                         testing::Values(GameMode::BombingRun, GameMode::CaptureTheFlag, GameMode::Harvest,
                                         GameMode::Conquest),
                         [](const auto& each) { return toText(each.param); });

} // namespace
} // namespace detrix
