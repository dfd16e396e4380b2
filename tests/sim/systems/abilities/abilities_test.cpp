/*
 * Plays short scripted duels to pin down how character abilities, turrets and shootable ropes
 * behave. The ability, technologies, extra players and map objects are set up before start();
 * after it the tests press buttons or set state directly, step the simulation, and read health,
 * state and the events gathered so far. Durations are in frames and the clock moves 2 frames a
 * step, 30 steps a second, so a duration of 60 is 30 steps. Player 0 begins at x 0 and player 1,
 * the usual opponent, at x 10, both with 100 health. Many expected values follow from a pistol hit
 * costing 25 and a punch 40.
 */
#include "sim/data/assets.h"
#include "sim/systems/abilities/character_ability_system.h"
#include "sim/systems/combat/duel.h"
#include "sim/systems/effects/fire_system.h"
#include "sim/values/fp_exts.h"

namespace detrix {
namespace {

// Adds to the duel one ability asset, named power, that give() hangs on the hero, plus helpers for
// turrets of the map and turrets that players build. The hero is shared, so a test can make
// another player use the same ability by tapping that player's button.
class Abilities : public Duel {
protected:
    /// Everyone has the ability; only the first player uses it.
    void give(std::string_view kind, std::string_view settings) {
        // Doubled braces come out as single ones, so give("Dash", "x: 1") yields "power: {type:
        // CharacterAbilityDash, Settings: {x: 1}}". An asset that the settings refer to by name,
        // such as a weapon or a body, is added by its test before this call.
        addAssets(format("power: {{type: CharacterAbility{0}, Settings: {{{1}}}}}", kind, settings));
        hero.ability = &asset<CharacterAbility>("power");
    }
    void use() { tap(0, &Controls::ability); }
    bool active() { return character().ability.active; }
    // Counts frames, not steps. The tests read it just after active() has turned false, when the
    // end mark is that of the cooldown, and allow 2 frames either way because that is one step of
    // the clock.
    int32_t cooldownLeft() { return character().ability.endMarkFrame - f().NumberGame(); }

    /// A map turret with the pistol, 10 in range, that sweeps the left half at 90 degrees a second.
    void addMapTurret(FPVector2 armBase, Team team, IntOption onBody = {}) {
        // Goes into the map extras, so it has to be called before start(). With onBody the turret
        // rides the crate of that index and armBase is an offset from the crate; without it
        // armBase is a place in the world.
        extras.turrets.push_back({{.armLength = 1,
                                   .angleRange = {Rotation::degrees(90), Rotation::degrees(270)},
                                   .angleSpeed = Rotation::degrees(90),
                                   .weapon = &pistol,
                                   .team = some(team)},
                                  armBase,
                                  onBody});
    }
    Turret& turret(int index) { return f().Entities().turrets[index]; }
    /// The steps between the first two shots of any turret.
    int stepsBetweenTurretShots() {
        std::vector<int> shotAt;
        for (int i = 0; i < 60 && shotAt.size() < 2; ++i) {
            // Events pile up until cleared, so without this a shot from an earlier step would be
            // counted again in every later one.
            clearEvents();
            step();
            for (const EventWeaponShot& shot : events<EventWeaponShot>())
                if (shot.shooter.turretOut(f())) shotAt.push_back(i);
        }
        // Shots in steps 4 and 7 give 3. The result is -1 when 60 steps bring fewer than two
        // shots, and also when the last step adds a third entry, so the helper suits a scene with
        // a single firing turret.
        return shotAt.size() == 2 ? shotAt[1] - shotAt[0] : -1;
    }

    // The body has 30 health, which two pistol hits use up, and its turret locks on within 15,
    // enough to reach player 1 from where player 0 starts. Tests call this before give(), whose
    // settings name the sentry.
    void addSentry() {
        addAssets(R"(
sentry:
  type: GameBodyReference
  Settings:
    bodyData: {shape: {type: Box, extents: [0.4, 0.4]}, mass: 1, physicsMaterial: upright, maxHP: 30, bodyMaterial: flesh}
    maybeTurret: {armBasePosition: [0, 0.6], kestrum: {armLength: 0.7, angleRange: [0, 180], angleSpeed: 90, lockingRange: 15, weapon: pistol}}
)");
    }
};

// The second press comes 4 frames after the start, inside the delay of 10, and is refused; the
// third comes 14 frames after it and cancels.
TEST_F(Abilities, AnAbilityRunsCoolsDownAndCanBeCancelledAfterItsDelay) {
    give("Invisibility", "_duration: 60, _cooldown: 20, isCancelable: {delayBeforeCanCancel: 10}");
    start();
    use();
    EXPECT_FALSE(character().canBeTargeted());
    step();
    use();
    EXPECT_TRUE(active()) << "too early to cancel";
    step(4);
    use();
    EXPECT_FALSE(active());

    // The button now stays down through the cooldown of 20 frames. After 5 steps 10 frames have
    // passed and nothing may happen; after 11 steps 22 have, and the held button has started the
    // ability again.
    controls().ability = true;
    step(5);
    EXPECT_FALSE(active());
    step(6);
    EXPECT_TRUE(active()) << "a held button starts it again once it is ready";
    EXPECT_TRUE(stepUntil([&] { return !active(); }, 31));
    // Two starts and two ends make four; the press that came too early adds no event.
    EXPECT_EQ(events<EventCharacterAbility>().size(), 4u);
}

// With a delay of 0 a cancel is allowed from the first frame, so the starting press itself could
// be taken for one. The ability must survive that press and still end on the next.
TEST_F(Abilities, ThePressThatStartsAnAbilityNeverCancelsIt) {
    give("Invisibility", "_duration: 60, _cooldown: 20, isCancelable: {delayBeforeCanCancel: 0}");
    start();
    use();
    EXPECT_TRUE(active());
    step();
    use();
    EXPECT_FALSE(active());
}

TEST_F(Abilities, MoveFasterOutrunsAWalker) {
    give("MoveFaster", "_duration: 120, speedMultiplier: 1.5");
    start();
    use();
    controls(0).move = controls(1).move = MovementType::Right;
    step(30);
    // Comparing the two speeds keeps the test free of the walking speed itself. Thirty steps are
    // 60 frames, half the ability's duration, so the multiplier is still in force when the speeds
    // are read.
    EXPECT_THAT(character(0).dynamicBody.velocity.x / character(1).dynamicBody.velocity.x, IsAbout(1.5_fp, 0.05_fp));
}

// The cannon is fired for the player without being put in his hands: weapon, clip and wait state
// stay as they were. The shot is announced by an event of its own, which is why no ordinary weapon
// shot may be recorded even after the projectile has hit.
TEST_F(Abilities, FireWeaponShootsAndLeavesTheOwnWeaponAlone) {
    addAssets(
        "cannon: {type: RangedWeaponData, Settings: {ammoPerShot: 1, _startingClipSize: 5, _clipSize: 5, "
        "barrelOffset: [0.6, 0], "
        "projectile: pistol_ray, projectiles: 1}}");
    give("FireWeapon", "weapon: cannon");
    start();
    const RangedWeaponState before = character().inventory.ranged;
    use();
    EXPECT_EQ(character().inventory.ranged.weapon, before.weapon);
    EXPECT_EQ(character().inventory.ranged.ammoInClip, before.ammoInClip);
    EXPECT_TRUE(character().waitState.isNone());
    ASSERT_THAT(events<EventCharacterAbilityFireWeapon>(), testing::SizeIs(1));
    EXPECT_EQ(events<EventCharacterAbilityFireWeapon>()[0].weapon, &asset<RangedWeaponData>("cannon"));
    EXPECT_TRUE(stepUntil([&] { return hp(1) < 100; }, 60));
    EXPECT_TRUE(events<EventWeaponShot>().empty());
}

// The ability arms the dash and the fire button launches it. At 60 a second a step covers 2, so 16
// frames, or 8 steps, carry the player about 16 and well past the enemy at 10. The enemy loses 30
// a single time although the dash may touch it in more than one step, and no pistol projectile
// comes from the press.
TEST_F(Abilities, ADashCutsWhatItPassesOnceAndStops) {
    give("Dash", "_duration: 200, _meleeWeapon: fist, dashDuration: 16, dashSpeed: 60, dashWidth: 0.4, dashDamage: 30");
    start();
    use();
    fire();
    step(14);
    EXPECT_GT(position().x, 10);
    EXPECT_THAT(character().dynamicBody.velocity.x, IsAbout(0, 1));
    step(90);
    EXPECT_THAT(FP(hp(1)), IsAbout(70, 1));
    EXPECT_EQ(hp(0), 100);
    EXPECT_EQ(projectileCount(), 0);
}

TEST_F(Abilities, ADashHoldsTheFireOfAHeldTrigger) {
    give("Dash", "_duration: 200, _meleeWeapon: fist, dashDuration: 16, dashSpeed: 60, dashWidth: 0.4, dashDamage: 30");
    start();
    use();
    controls().ranged = true;
    int dashing = 0;
    for (int steps = 0; steps < 20; ++steps) {
        step();
        // Steps outside the dash are skipped, since the trigger stays down and may fire there.
        // Events are not cleared, so a shot from any earlier step would also fail the check below.
        if (!character().isDashing(f())) continue;
        ++dashing;
        ASSERT_THAT(events<EventWeaponShot>(), testing::IsEmpty()) << steps;
    }
    // Without this the loop would pass even if no dash had ever begun.
    EXPECT_GT(dashing, 3);
    EXPECT_TRUE(stepUntil([&] { return !events<EventWeaponShot>().empty(); }, 30)) << "it fires once the dash is over";
}

// A change of 1 adds 100 percent, so each value doubles: 32 frames, speed 60, damage 60. Ten steps
// after the launch 20 frames have gone by, more than the plain 16, so a speed of 60 there shows
// both the longer and the faster dash. Untouched, the dash would cover about 8 and stop short of
// the enemy.
TEST_F(Abilities, TheDashTechnologiesLengthenSpeedUpAndSharpenADash) {
    give("Dash", "_duration: 400, _meleeWeapon: fist, dashDuration: 16, dashSpeed: 30, dashWidth: 0.4, dashDamage: 30");
    techs(0).dashDurationMultiplierChange = techs(0).characterAbilityStrengthMultiplierChange =
        techs(0).dashDamageMultiplierChange = Percentage(1);
    start();
    use();
    fire();
    step(10);
    EXPECT_THAT(character().dynamicBody.velocity.x, IsAbout(60, 1));
    step(100);
    EXPECT_THAT(FP(hp(1)), IsAbout(40, 1));
}

// The clock holds even values only, so frame 17 of a dash is never met and code that waits for
// exactly that frame would miss it. The length is cut to 16, and the enemy must still lose its 30
// once.
TEST_F(Abilities, ADashOfAnOddLengthEndsOnTheEvenStepBelowIt) {
    give("Dash", "_duration: 200, _meleeWeapon: fist, dashDuration: 17, dashSpeed: 60, dashWidth: 0.4, dashDamage: 30");
    start();
    use();
    fire();
    step(100);
    EXPECT_THAT(FP(hp(1)), IsAbout(70, 1));
}

// Each dashing step spends its own 2 frames and 2 more, so 40 frames are gone in 10 steps. The
// dash itself could last 100, which makes the end of the ability the thing that must stop the
// player and settle the damage. The teammate at 5 lies on the way and keeps its health.
TEST_F(Abilities, ADashSparesTeammatesAndIsFinishedWhenItsAbilityRunsOutMidway) {
    give("Dash",
         "_duration: 40, _meleeWeapon: fist, dashDuration: 100, dashSpeed: 60, dashWidth: 0.4, dashDamage: 30,"
         "reduceDurationEveryXFramesWhenDashing: 2, reduceDurationFramesWhenDashing: 2");
    addPlayer({5, 0}, Team::A);
    start(GameMode::TeamDeathmatch);
    use();
    fire();
    ASSERT_TRUE(stepUntil([&] { return !active(); }, 11)) << "dashing spends its time twice as fast";
    EXPECT_EQ(character().dynamicBody.velocity, FPVector2::zero);
    EXPECT_EQ(std::pair(hp(1), hp(2)), std::pair(70, 100));
    EXPECT_EQ(character(1).lastDamagedBy->damageType, DamageType::Dash);
}

// The enemy at -3 is nearer, but 99 health against 100 decides for the one at 10. The place behind
// it would be 11, which the box covers, so the player lands at 9 instead. The punch then takes 40
// from 99.
TEST_F(Abilities, ATeleportTakesTheWeakestEnemyAndLandsBeforeItWhenAWallIsBehind) {
    give("Teleport", "range: 12, rangeFromOtherPlayer: 1, teleportSpotCheckExtents: [0.3, 0.3], _meleeWeapon: fist");
    addPlayer({-3, 0}, Team::B);
    addBox({11.25_fp, 2}, {0.5_fp, 2});
    start(GameMode::TeamDeathmatch);
    character(1).health.hp = 99;
    use();
    EXPECT_THAT(position().x, IsAbout(9, 0.1_fp));
    EXPECT_EQ(hp(1), 59);
}

// A target must be under half its health, so the first press finds nobody and starts nothing, not
// even an event. With 1 health left the enemy qualifies and the punch kills it, which halves the
// cooldown from 100 to 50.
TEST_F(Abilities, ATeleportNeedsAWeakTargetLandsBehindItAndAKillShortensTheCooldown) {
    give("Teleport",
         "_duration: 4, _cooldown: 100, range: 12, rangeFromOtherPlayer: 1, teleportSpotCheckExtents: [0.3, 0.3],"
         "_meleeWeapon: fist, reduceCooldownOnKill: 0.5, requiresTargetHpUnder: 0.5");
    start();
    use();
    EXPECT_TRUE(events<EventCharacterAbility>().empty());

    character(1).health.hp = 1;
    step();
    use();
    EXPECT_THAT(position().x, IsAbout(11, 0.1_fp));
    EXPECT_TRUE(character(1).isDead());
    ASSERT_TRUE(stepUntil([&] { return !active(); }, 5));
    EXPECT_THAT(FP(cooldownLeft()), IsAbout(50, 2));
}

/// Player 0 may teleport to player 1 at 10, player 2 at 5, player 3 at -11 and a mob at -3, all within its reach.
class TeleportTargets : public Abilities {
protected:
    // One row: the health to set on players 1 to 3 and the mob, and the answer expected in the
    // words of target().
    struct Case {
        int32_t hp1, hp2, hp3, mobHp;
        const char* target;
    };

    // Hides the fixture's own start(). The ability, the players and the mob's asset belong to the
    // setup and come before the real start; the mob is put into the running world and so has to
    // come after.
    void start(GameMode mode) {
        give("Teleport",
             "range: 12, rangeFromOtherPlayer: 1, teleportSpotCheckExtents: [0.3, 0.3], _meleeWeapon: fist");
        addPlayer({5, 0}, Team::B);
        addPlayer({-11, 0}, Team::B);
        addMobAsset();
        Abilities::start(mode);
        addMob({-3, 0.5_fp}, 60);
    }

    // No step runs between the rows, so nobody moves or heals and each row differs from the last
    // in health alone. A failure prints the four health values to tell which row it was.
    void expectTargets(std::initializer_list<Case> cases) {
        for (const Case& each : cases) {
            character(1).health.hp = each.hp1;
            character(2).health.hp = each.hp2;
            character(3).health.hp = each.hp3;
            f().Entities().mobs[0].health.hp = each.mobHp;
            EXPECT_EQ(target(), each.target) << each.hp1 << " " << each.hp2 << " " << each.hp3 << " " << each.mobHp;
        }
    }

    // Asks the ability system directly instead of pressing the button, so nobody teleports and the
    // question can be repeated. Characters are matched by address; the teleporting player himself
    // would show up as "another".
    std::string target() {
        const auto target = CharacterAbilitySystem::leastHealthEnemyTargetForTeleportAbility(
            f(), character(), asset<CharacterAbilityTeleport>("power"));
        if (!target) return "none";
        if (target.get().mobOut(f())) return "mob";
        for (int who = 1; who <= 3; ++who) {
            if (target.get().characterOut(f()) == &character(who)) return format("player {0}", who);
        }
        return "another";
    }
};

// The first row is a tie at 40 that the lower slot wins. In the next two player 3 wins although it
// stands farthest away, so distance does not count within the range. The mob has the least health
// in each row and is passed over.
TEST_F(TeleportTargets, TheLeastHealthWinsAndTheLowerSlotAmongEqualsAndMobsNotOffDefenderMaps) {
    start(GameMode::Deathmatch);
    expectTargets({
        {40, 40, 100, 10, "player 1"},
        {40, 40, 39, 10, "player 3"},
        {100, 41, 40, 10, "player 3"},
        {100, 40, 41, 10, "player 2"},
    });
}

// Half of 12 leaves a reach of 6. The players at distance 10 and 11 drop out despite their 10
// health, and player 2 at 5 is taken with 60.
TEST_F(TeleportTargets, ADistanceTechnologyShortensTheReach) {
    techs(0).teleportDistanceMultiplierChange = Percentage(-0.5_fp);
    start(GameMode::Deathmatch);
    expectTargets({{10, 60, 10, 10, "player 2"}});
}

// The mob now competes, but a tie at 40 goes to the character; at 39 the mob wins.
TEST_F(TeleportTargets, OnADefenderMapAMobWinsOnlyWithLessHealthThanEveryCharacter) {
    start(GameMode::Defender);
    expectTargets({
        {40, 60, 60, 40, "player 1"},
        {60, 60, 40, 40, "player 3"},
        {40, 60, 60, 39, "mob"},
    });
}

// The early swing leaves a melee wait that would hold back an ordinary second swing. The
// teleport's punch has to land in its own step regardless.
TEST_F(Abilities, ATeleportMeleesInItsStepAfterAnEarlierSwing) {
    give("Teleport", "range: 12, rangeFromOtherPlayer: 1, teleportSpotCheckExtents: [0.3, 0.3], _meleeWeapon: fist");
    start();
    tap(0, &Controls::melee);
    ASSERT_TRUE(character().waitStateMelee.isSome()) << "the swing at nobody waits";
    use();
    EXPECT_EQ(hp(1), 60);
}

TEST_F(Abilities, ATeleportMakesViewsJumpOnlyWhenItIsInstant) {
    give("Teleport",
         "_duration: 4, _cooldown: 4, range: 12, rangeFromOtherPlayer: 1, teleportSpotCheckExtents: [0.3, 0.3], "
         "_meleeWeapon: fist");
    start();
    // Both passes use one asset, so the flag is changed in place between them. Two punches take 80
    // of the target's 100 health, which leaves somebody to teleport to in the second pass.
    auto& teleport = const_cast<CharacterAbilityTeleport&>(asset<CharacterAbilityTeleport>("power"));
    for (const bool instantly : {false, true}) {
        teleport.teleportInstantly = instantly;
        const int32_t incarnation = character().incarnationNumber.number;
        use();
        ASSERT_TRUE(active());
        EXPECT_EQ(character().incarnationNumber.number, incarnation + (instantly ? 1 : 0)) << instantly;
        ASSERT_TRUE(stepUntil([&] { return character().ability.canBeActivated(f()); }));
    }
}

// A kill counts only in the step of the teleport, so both kills are made right after use() with no
// step between. The cooldown then stays at 100 because of who died: a teammate, and a mob under
// settings that exclude mobs.
TEST_F(Abilities, OnlyAnEnemysKillShortensATeleportsCooldownAndAMobsOnlyWhereItSaysSo) {
    give("Teleport",
         "_duration: 30, _cooldown: 100, range: 12, rangeFromOtherPlayer: 1, teleportSpotCheckExtents: [0.3, 0.3],"
         "_meleeWeapon: fist, reduceCooldownOnKill: 0.5, mobKillsReducesCooldown: false");
    addPlayer({-5, 0}, Team::A);
    addMobAsset();
    start(GameMode::TeamDeathmatch);
    Mob& mob = addMob({-20, 0.5_fp}, 60);
    use();
    hit(character(2), shotBy(0), 200);
    ASSERT_TRUE(character(2).isDead());
    // Raises the signal by hand, so the mob need not really be killed.
    f().Signals().MobKilled(character(), mob);
    ASSERT_TRUE(stepUntil([&] { return !active(); }, 40));
    EXPECT_THAT(FP(cooldownLeft()), IsAbout(100, 2));
}

/// The steps between the teleport and a kill of its target.
using TeleportKills = testing::WithParamInterface<int>;
// The parameter is the number of steps between use() and the killing hit.
class ATeleportsKill : public Abilities, public TeleportKills {};

// The hit is dealt by the test because the punch leaves the enemy at 60. Zero steps later halves
// the cooldown to 50; any later kill leaves it at 100.
TEST_P(ATeleportsKill, ShortensTheCooldownOnlyInItsStartStep) {
    give("Teleport",
         "_duration: 30, _cooldown: 100, range: 12, rangeFromOtherPlayer: 1, teleportSpotCheckExtents: [0.3, 0.3],"
         "_meleeWeapon: fist, reduceCooldownOnKill: 0.5");
    start();
    use();
    ASSERT_EQ(hp(1), 60) << "the teleport's punch leaves its target alive";
    step(GetParam());
    hit(character(1), shotBy(0), 100);
    ASSERT_TRUE(character(1).isDead());
    ASSERT_TRUE(stepUntil([&] { return !active(); }, 40));
    EXPECT_THAT(FP(cooldownLeft()), IsAbout(GetParam() == 0 ? 50 : 100, 2));
}
// 0 is the teleport's own step, 1 the first step that is too late, and 9, or 18 frames, is well
// inside the 30 frames during which the ability is still active.
INSTANTIATE_TEST_SUITE_P(StepsLater, ATeleportsKill, testing::Values(0, 1, 9));

TEST_F(Abilities, AGhostRidesAndHealsATeammateUntilItDies) {
    give("Ghost",
         "_duration: 600, range: 6, rangeSetAnimationFinished: 0.3, goInsideRate: [10, 20], healEveryXFrames: 10,"
         "healAmountNormal: 5, healAmountOverheal: 5, ghostMeleeWeapon: fist");
    addPlayer({-4, 0}, Team::A);
    start(GameMode::TeamDeathmatch);
    character(2).health.hp = 20;
    use();
    EXPECT_EQ(character().ability.insideOfCharacter, character(2).entityRef());
    controls(2).move = MovementType::Left;
    // In 140 frames there is room for up to 14 heals of 5. Reaching 40 from 20 takes 4, so the
    // bound leaves plenty of time for the flight into the host, who walks away meanwhile.
    step(70);
    EXPECT_THAT(position().x, IsAbout(position(2).x, 0.5_fp));
    EXPECT_GE(hp(2), 40);

    // A wait of 600 frames cannot run out by itself in the single step that follows, so if it is
    // gone, leaving the host has cleared it.
    character().waitStateMelee = WaitState(WeaponType::Melee, WaitType::AfterAttacks, f(), Duration(600));
    hit(character(2), shotBy(1), 1000);
    step();
    EXPECT_FALSE(active());
    EXPECT_TRUE(character().isInvincible());
    EXPECT_TRUE(character().waitStateMelee.isNone()) << "leaving the host ends its swing";
}

// A range of 3 doubles to 6 and so covers the teammate 4 away. The heal on entry is 10 percent of
// the maximum of 100, not of the 50 left, hence 60.
TEST_F(Abilities, AGhostReachesFurtherWithItsTechnologyAndEntersHealedAndFreeOfEffects) {
    give("Ghost",
         "_duration: 600, range: 3, rangeSetAnimationFinished: 0.3, goInsideRate: [10, 20], "
         "ghostMeleeWeapon: fist");
    techs(0).ghostAbilityRangeMultiplierChange = Percentage(1);
    techs(0).ghostHealPercentOfOwnHealthOnAbilityActivate = Percentage(0.1_fp);
    addPlayer({-4, 0}, Team::A);
    start(GameMode::TeamDeathmatch);
    character().health.hp = 50;
    character().shockEffectData.meter = 30;
    use();
    EXPECT_EQ(character().ability.insideOfCharacter, character(2).entityRef());
    EXPECT_EQ(hp(0), 60);
    EXPECT_EQ(character().shockEffectData.meter, 0);
}

// The 7 steps make 14 frames and carry the ghost past the speed-up mark at 10, where the higher of
// the two rates is due.
TEST_F(Abilities, AGhostFliesInFasterOnceItsSpeedUpPeriodHasPassed) {
    give("Ghost",
         "_duration: 600, range: 10, rangeSetAnimationFinished: 0.1, goInsideRate: [3, 30], "
         "goInsideRateSpeedup: 10, ghostMeleeWeapon: fist");
    addPlayer({-8, 0}, Team::A);
    start(GameMode::TeamDeathmatch);
    use();
    step(7);
    EXPECT_LT(position().x, -2);
}

// Here rangeSetAnimationFinished equals the range, so a host is close enough from the start and no
// time goes into flying. When player 2 becomes a ghost itself, player 0 must end up in player 3
// with it.
TEST_F(Abilities, TwoGhostsHealTheirHostOnceAndFollowItIntoAnother) {
    give("Ghost",
         "_duration: 600, range: 6, rangeSetAnimationFinished: 6, healEveryXFrames: 10, healAmountNormal: 5,"
         "healAmountOverheal: 5, ghostMeleeWeapon: fist");
    addPlayer({-2, 0}, Team::A);
    addPlayer({-3, 0}, Team::A);
    start(GameMode::TeamDeathmatch);
    use();
    step();
    tap(2, &Controls::ability);
    EXPECT_EQ(character(0).ability.insideOfCharacter, character(3).entityRef());
    character(3).health.hp = 20;
    step(10);
    // Ten steps hold two heals of 5. Two ghosts healing separately would have brought the host to
    // 40.
    EXPECT_EQ(hp(3), 30);
}

// Five steps are one heal. With the ghost at full health the host gets 8, from 20 to 28; with the
// ghost down to 50 it gets the normal 5, up to 33.
TEST_F(Abilities, AGhostHealsByItsNormalAmountOnlyWhileItIsItselfBelowItsHostsMaximum) {
    give("Ghost",
         "_duration: 600, range: 6, rangeSetAnimationFinished: 6, healEveryXFrames: 10, healAmountNormal: 5,"
         "healAmountOverheal: 8, ghostMeleeWeapon: fist");
    addPlayer({-2, 0}, Team::A);
    start(GameMode::TeamDeathmatch);
    use();
    character(2).health.hp = 20;
    step(5);
    EXPECT_EQ(hp(2), 28);
    character(0).health.hp = 50;
    step(5);
    EXPECT_EQ(hp(2), 33);
}

TEST_F(Abilities, AGhostSwingsWithTheFireButtonPastItsHostAndStealsLife) {
    give("Ghost",
         "_duration: 600, range: 6, rangeSetAnimationFinished: 6, ghostMeleeWeapon: fist, initialLifeStealMelee: 0.5");
    addPlayer({-2, 0}, Team::A);
    start(GameMode::TeamDeathmatch);
    character().health.hp = 50;
    use();
    // The host is moved next to the enemy and the ghost needs the following steps to be carried
    // along before it swings.
    place(2, {9, 0});
    step(2);
    fire();
    // The punch costs the enemy 40 and half of that returns to the ghost, from 50 to 70. The host
    // stands in between and is not hit.
    EXPECT_EQ((std::vector{hp(0), hp(1), hp(2)}), (std::vector{70, 60, 100}));
}

// The box is wide and shifted back so that it covers the host as well, and friendly fire is set to
// do damage. The host's full health therefore comes from being the host, not from the reach or
// from the team rules.
TEST_F(Abilities, AGhostsSwingNeverStrikesItsHost) {
    addAssets(
        "wide_fist: {type: MeleeWeaponData, Settings: {_betweenAttacks: 20, castOffset: [-0.5, 0], "
        "boxcastExtents: [2, 1], attack: punch}}");
    give("Ghost", "_duration: 600, range: 6, rangeSetAnimationFinished: 6, ghostMeleeWeapon: wide_fist");
    config.character.meleeFriendlyFireCharacter = GameConfig::MeleeFriendlyFireMode::ForceAndDamage;
    addPlayer({-2, 0}, Team::A);
    start(GameMode::TeamDeathmatch);
    use();
    place(2, {9, 0});
    step(2);
    fire();
    EXPECT_EQ((std::vector{hp(1), hp(2)}), (std::vector{60, 100}));
}

TEST_F(Abilities, AGhostsSwingReachesFurtherWithItsTechnology) {
    give("Ghost", "_duration: 600, range: 6, rangeSetAnimationFinished: 6, ghostMeleeWeapon: fist");
    // A change of 2 is added to the plain 1, so the range is tripled.
    techs(0).ghostMeleeRangeMultiplierChange = Percentage(2);
    addPlayer({-2, 0}, Team::A);
    start(GameMode::TeamDeathmatch);
    use();
    // The fist alone reaches 1.5 past the host's middle, the enemy's body starts 2 past it.
    place(2, {7.5_fp, 0});
    step(2);
    fire();
    EXPECT_EQ(hp(1), 60);
}

// The block takes the whole hit until its 30 health is used up, and the other 20 reach the holder.
// The enemy at 10 is within the freezing range of 12, so staying unfrozen shows that a shattered
// block does not burst. A defrost rate of 0 leaves the hit as the block's only loss.
TEST_F(Abilities, AnIceBlockThatIsShotToPiecesShieldsItsHolderButDoesNotBurst) {
    give("IceBlock",
         "_duration: 600, health: 30, damageAbsorbedByIceBlock: 1, iceCubeDefrostRate: 0, freezeEnemiesRange: 12");
    start();
    use();
    hit(character(), shotBy(1), 50);
    step();
    EXPECT_EQ(hp(0), 80);
    EXPECT_FALSE(active());
    EXPECT_FALSE(character(1).frozenInIceCube());
}

// Armour comes by 2 every 10 frames, four times in the 40 frames, which makes 8. The raised
// maximum leaves room for it. The teammate at 4 is closer than the enemy at 10, yet only the enemy
// freezes.
TEST_F(Abilities, AnIceBlockArmoursItsHolderThenFreezesEnemiesOnly) {
    give("IceBlock",
         "_duration: 40, health: 100, armorIncreaseRate: 2, addArmorEveryXFrames: 10, explosionAtEffectDuration: 0.5,"
         "freezeEnemiesRange: [2, 12]");
    hero.armor._max = 50;
    addPlayer({-4, 0}, Team::A);
    start(GameMode::TeamDeathmatch);
    use();
    EXPECT_TRUE(character().frozenInIceCube());
    ASSERT_TRUE(stepUntil([&] { return !active(); }, 25));
    step();
    EXPECT_EQ(character().health.armor, 8);
    EXPECT_EQ(
        (std::vector{character(0).frozenInIceCube(), character(1).frozenInIceCube(), character(2).frozenInIceCube()}),
        (std::vector{false, true, false}));
}

TEST_F(Abilities, AFireLizardNeedsFlamesAndDrawsThemIn) {
    give("FireLizard", "_duration: 6, range: 6, particleTravelSpeed: 15");
    start();
    use();
    EXPECT_FALSE(active());
    FireSystem::spawnParticle(f(), {-5, 1}, Layers::FRONT, {}, DamageSourceRef::environment());
    step();
    use();
    // Returns a copy of the flame, so it is called anew for each check; a stored result would not
    // follow the simulation.
    const auto flame = [&] { return f().Entities().fireParticles[0]; };
    EXPECT_TRUE(flame().dynamicBody.isKinematic());
    ASSERT_TRUE(stepUntil([&] { return !active(); }, 5));
    // Half a unit per step at speed 15, for the 3 steps of the ability, brings the flame from -5
    // to -3.5. Afterwards it is an ordinary moving body again.
    EXPECT_THAT(flame().transform2D.position.x, IsAbout(-3.5_fp, 0.1_fp));
    EXPECT_FALSE(flame().dynamicBody.isKinematic());
}

// The flame at 6 is 4 from player 1 and 6 from player 0; the one at 3 is nearer to player 0. Both
// are in reach of both lizards, and both buttons go down in the same step, so distance alone
// decides.
TEST_F(Abilities, AFlameGoesToTheNearerOfTwoLizards) {
    give("FireLizard", "_duration: 60, range: 12, particleTravelSpeed: 1");
    start();
    FireSystem::spawnParticle(f(), {6, 1}, Layers::FRONT, {}, DamageSourceRef::environment());
    FireSystem::spawnParticle(f(), {3, 1}, Layers::FRONT, {}, DamageSourceRef::environment());
    controls(0).ability = controls(1).ability = true;
    step();
    EXPECT_EQ(f().Entities().fireParticles[0].fireLizard, character(1).entityRef());
    EXPECT_EQ(f().Entities().fireParticles[1].fireLizard, character(0).entityRef());
}

// The flame is 5 away, outside the plain range of 3 and inside the doubled 6. A lizard without
// flames in reach does not start at all.
TEST_F(Abilities, AFireLizardReachesFurtherWithItsTechnology) {
    give("FireLizard", "_duration: 60, range: 3, particleTravelSpeed: 1");
    techs(0).fireLizardRangeMultiplierChange = Percentage(1);
    start();
    FireSystem::spawnParticle(f(), {-5, 1}, Layers::FRONT, {}, DamageSourceRef::environment());
    use();
    EXPECT_TRUE(active());
}

TEST_F(Abilities, ARocketJumpsStrengthTechnologyRaisesItsSpeed) {
    give("RocketJump", "_duration: 60, speed: 10");
    techs(0).characterAbilityStrengthMultiplierChange = Percentage(1);
    start();
    use();
    controls().move = MovementType::Right;
    step(2);
    EXPECT_THAT(character().dynamicBody.velocity.x, IsAbout(20, 0.01_fp));
}

// The launch velocity holds for 10 frames, or 5 steps, and steering takes over after it. Left and
// up together still give a speed of 10, so each axis gets 10 times 0.707.
TEST_F(Abilities, ARocketJumpIsSteered) {
    give("RocketJump", "_duration: 60, speed: 10, initialVelocity: [0, 20], initialVelocityDuration: 10");
    start();
    use();
    EXPECT_EQ(character().dynamicBody.velocity, (FPVector2{0, 20}));
    controls().move = MovementType::Left;
    controls().up = true;
    step(6);
    EXPECT_THAT(character().dynamicBody.velocity.x, IsAbout(-7.07_fp, 0.01_fp));
    EXPECT_THAT(character().dynamicBody.velocity.y, IsAbout(7.07_fp, 0.01_fp));
}

TEST_F(Abilities, PushAwayHurtsThoseAroundButNotItsHolder) {
    give("PushAway", "_duration: 60, range: 15, damageOverTime: {damagePerSecond: 60, damageType: plain_damage}");
    start();
    use();
    step(60);
    EXPECT_LT(hp(1), 95);
    EXPECT_EQ(hp(0), 100);
}

// The teammate is the nearer of the two, so its full health comes from ignoreTeammates and not
// from the range.
TEST_F(Abilities, PushAwaySparesTeammatesWhereItSaysSoAndGrowsWithTheStrengthTechnology) {
    give("PushAway",
         "_duration: 60, range: 15, ignoreTeammates: true, damageOverTime: {damagePerSecond: 60, damageType: "
         "plain_damage}");
    techs(0).characterAbilityStrengthMultiplierChange = Percentage(1);
    addPlayer({-3, 0}, Team::A);
    start(GameMode::TeamDeathmatch);
    use();
    step(30);
    EXPECT_EQ(hp(2), 100);
    EXPECT_LT(hp(1), 50);
}

// The 6 frames allow a body in each of three steps, one more than the limit. The spawn times show
// which one had to go: nothing thrown in the first step may be left.
TEST_F(Abilities, AThrowerKeepsItsNewestBodiesUpToItsLimit) {
    addAssets(R"(
box_body:
  type: GameBodyReference
  Settings:
    bodyData: {shape: {type: Box, extents: [0.2, 0.2]}, mass: 1, physicsMaterial: upright, maxHP: 30, bodyMaterial: flesh}
)");
    give("ShootGameBody", "_duration: 6, body: box_body, maxBodies: 2");
    start();
    const int32_t before = f().NumberGame();
    use();
    step(5);
    ASSERT_EQ(f().GetAllAnchorableBodies().count(), 2);
    for (const AnchorableBody& body : f().GetAllAnchorableBodies()) EXPECT_GT(body.spawnTime, before + 2);
}

TEST_F(Abilities, ABuiltTurretShootsItsOwnersEnemiesAndGivesWayToANewOne) {
    addSentry();
    give("ShootGameBody", "_cooldown: 10, body: sentry, maxBodies: 1");
    start();
    use();
    // A reference is kept rather than the slot, because the new turret may take over the slot of
    // the old one.
    const EntityRefTurret first = f().Entities().turrets[0].entityRef();
    place(0, {-4, 0});
    EXPECT_TRUE(stepUntil([&] { return hp(1) < 100; }, 90));
    EXPECT_EQ(hp(0), 100);
    use();
    step(2);
    EXPECT_FALSE(f().TurretExists(first));
    EXPECT_EQ(f().GetAllTurrets().count(), 1);
}

// Both values double: the body's 30 health becomes 60 and a pistol hit 50, so the second hit
// kills. Damage and kill must be reported to the owner, who never fires himself.
TEST_F(Abilities, ATurretHasItsOwnersTechnologiesAndItsKillsAreTheOwners) {
    addSentry();
    give("ShootGameBody", "body: sentry, maxBodies: 1");
    techs(0).turretMaxHealthMultiplierChange = techs(0).turretProjectileDamageMultiplierChange = Percentage(1);
    start();
    use();
    place(0, {-4, 0});
    EXPECT_EQ(crate(0).health.hp, 60);
    ASSERT_TRUE(stepUntil([&] { return hp(1) < 100; }, 90));
    EXPECT_EQ(hp(1), 50);
    EXPECT_EQ(events<EventEnemyDamaged>().at(0).damage, 50) << "the owner hears of its turret's hit";
    ASSERT_TRUE(stepUntil([&] { return character(1).isDead(); }, 30));
    EXPECT_EQ(character().stats(f()).kills, 1);
}

TEST_F(Abilities, HostileTurretsShootEachOtherBeforeAnyCharacter) {
    addSentry();
    give("ShootGameBody", "body: sentry, maxBodies: 1");
    start();
    tap(1, &Controls::ability);
    use();
    place(0, {-2, 0});
    place(1, {12, 0});
    // The turret built first may have locked on to a character before the other turret existed.
    // Clearing the locks makes both choose again with every target present.
    for (Turret& turret : f().GetAllTurrets()) turret.state.lockedTo = TurretLock::nothing();
    ASSERT_TRUE(stepUntil([&] { return f().Entities().turrets[0].state.lockedTo.isLocked(); }, 30));
    EXPECT_EQ(f().Entities().turrets[0].state.lockedTo.type, TurretLockType::Turret);
    EXPECT_TRUE(stepUntil([&] { return f().GetAllTurrets().count() < 2; }, 60));
}

// At 18 the enemy is within the locking range of 10 but behind the box, so the sweep goes on. At
// 22 it is in the open and is hit although it stands to the left and the sweep covers only the
// upper right: the angle range bounds the sweep, not the aim.
TEST_F(Abilities, AMapTurretSweepsUntilItSeesAnEnemyAndLetsGoBehindAWall) {
    addBox({20, 2}, {0.5_fp, 2});
    extras.turrets.push_back({{.armLength = 1,
                               .angleRange = {Rotation(), Rotation::degrees(90)},
                               .angleSpeed = Rotation::degrees(90),
                               .lockingRange = 10,
                               .weapon = &pistol,
                               .team = some(Team::A)},
                              {25, 1}});
    start(GameMode::TeamDeathmatch);
    const auto state = [&] { return f().Entities().turrets[0].state; };
    const FP angle = state().angle;
    place(0, {28, 0});
    place(1, {18, 0});
    step(20);
    EXPECT_NE(state().angle, angle);
    EXPECT_FALSE(state().lockedTo.isLocked());

    place(1, {22, 0});
    EXPECT_TRUE(stepUntil([&] { return hp(1) < 100; }, 40));
    place(1, {18, 0});
    step(16);
    EXPECT_FALSE(state().lockedTo.isLocked());
}

// Two pairs of hostile turrets face each other, far from both players. The lower target sits on a
// crate with 0 health, the upper one on a crate with 400, which needs 16 pistol hits and so
// outlasts the first 30 steps. The upper pair shows that a live target keeps its lock all along.
TEST_F(Abilities, AMapTurretLetsGoOfATurretWhoseBodyIsDeadAndSweepsOnWhenItsTargetIsGone) {
    addCrate({40, 0.5_fp}, 0);
    addCrate({40, 10.5_fp}, 400);
    addMapTurret({45, 0.5_fp}, Team::A);
    addMapTurret({0, 1}, Team::B, some(0));
    addMapTurret({45, 10.5_fp}, Team::A);
    addMapTurret({0, 1}, Team::B, some(1));
    start(GameMode::TeamDeathmatch);
    int stepsLockedOnTheDead = 0;
    for (int i = 0; i < 30; ++i) {
        step();
        if (turret(0).state.lockedTo.isLocked()) ++stepsLockedOnTheDead;
        EXPECT_EQ(turret(2).state.lockedTo.type, TurretLockType::Turret) << "step " << i;
    }
    EXPECT_EQ(stepsLockedOnTheDead, 2) << "a body without health is dead: only the steps that look lock on it";

    ASSERT_TRUE(stepUntil([&] { return !crate(1).isLive(); }, 60)) << "its shots break the body";
    const FP sweepStep = Rotation::degrees(3); // 90 a second, 30 steps a second
    FP angle = turret(2).state.angle;
    EXPECT_THAT(angle, IsAbout(FP::pi, 0.01_fp)) << "it aimed at the body";
    for (int i = 0; i < 5; ++i) {
        step();
        EXPECT_FALSE(turret(2).state.lockedTo.isLocked());
        // The sweep has to go on from the angle it last aimed at, 3 degrees a step, without
        // jumping back to its own range. The absolute value lets it go either way round.
        EXPECT_THAT(FPMath::abs(turret(2).state.angle - angle), IsAbout(sweepStep, 0.001_fp)) << "step " << i;
        angle = turret(2).state.angle;
    }
}

TEST_F(Abilities, ATurretOnATurnedCrateHoldsItsArmAngleRelativeToTheCrate) {
    addCrate({30, 0.5_fp}).rotation = Rotation(FP::piOver2);
    addMapTurret({0, 1}, Team::A, some(0));
    start(GameMode::TeamDeathmatch);
    place(0, {-20, 0});
    place(1, {35, 0});
    ASSERT_TRUE(stepUntil([&] { return turret(0).state.lockedTo.isLocked(); }, 30));
    step();
    // The crate stands at 0.5 and the arm base 1 above it, hence 1.5. The offset stays upright
    // although the crate is turned a quarter; only the arm's angle is relative to the crate.
    const FPVector2 toTarget = position(1) - FPVector2{30, 1.5_fp};
    EXPECT_THAT(crate(0).transform2D.rotation + turret(0).state.angle,
                IsAbout(FPVector2Exts::angle(toTarget), 0.001_fp))
        << "the arm drawn on the crate points at the target";
}

// A positive change shortens the wait here: 10 frames become 5. The clock reaches 2, 4 and 6, so
// the third step is the first at which the turret may fire again.
TEST_F(Abilities, ABuiltTurretReloadsAtItsOwnersTurretReloadPace) {
    addSentry();
    give("ShootGameBody", "body: sentry, maxBodies: 1");
    techs(0).turretReloadTimeMultiplierChange = Percentage(0.5_fp);
    start();
    use();
    place(0, {-4, 0});
    EXPECT_EQ(stepsBetweenTurretShots(), 3) << "half of the pistol's 10, on a clock of 2 a step";
}

// Unturned, the rope would end at x 6 on the crate and have its middle at 5.5. A quarter turn
// brings the body anchor from beside the centre to above it, so both ends are at 5 and so is the
// middle.
TEST_F(Abilities, ARopeFollowsItsBodysTurn) {
    addCrate({5, 6});
    extras.bulletTriggers.push_back({.anchorOnWorld = {5, 0}, .anchorOnBody = {1, 0}, .widthExtent = 0.2_fp});
    start();
    crate(0).transform2D.rotation = FP::piOver2;
    step();
    EXPECT_THAT((*f().GetAllBulletTriggers().begin()).transform2D.position.x, IsAbout(5, 0.05_fp));
}

TEST_F(Abilities, ShootingARopeRunsItsEffectsOnce) {
    addCrate({5, 6});
    extras.bulletTriggers.push_back({.anchorOnWorld = {5, 0}, .widthExtent = 0.2_fp, .activateOnce = true});
    extras.bulletTriggers[0].effects.effects = {
        {.type = Effect::Type::AnchorableBody, .anchorableBody = {.destroy = true}}};
    start();
    // Nothing may trigger the rope before the shot. The shot then has to do two things: set off
    // the effect that destroys crate 0 and fly on to the enemy behind.
    step(3);
    EXPECT_TRUE(crate(0).isLive());
    fire();
    EXPECT_TRUE(stepUntil([&] { return hp(1) < 100; }, 60)) << "shots pass through it";
    EXPECT_FALSE(crate(0).isLive());
    EXPECT_EQ(f().GetAllBulletTriggers().count(), 0);
}

} // namespace
} // namespace detrix
