/*
 * Checks weapons by playing duels step by step: the rhythm of shots and waits, ammo and heat, what
 * an attack creates, whom a swing may hit and how auto aim chooses a side. Most tests adjust the
 * shared pistol, fist or config, call start(), press controls and read events, hp or velocity.
 * Durations count in units of which one step uses up two, so a wait of 6 takes three steps. A few
 * tests call the weapon or aiming code directly, to show that asking about a shot leaves the world
 * alone while firing one does not.
 */
#include "sim/bots/line_of_sight.h"
#include "sim/data/map/body_data.h"
#include "sim/data/match/technologies_cache.h"
#include "sim/data/targeting/shooter.h"
#include "sim/state/frame_context.h"
#include "sim/state/signals/signals.h"
#include "sim/systems/combat/duel.h"
#include "sim/systems/damage/invulnerability_system.h"
#include "sim/systems/system_dependencies.h"
#include "sim/systems/weapons/auto_aim.h"
#include "sim/systems/weapons/weapon_system.h"
#include "sim/values/fp_exts.h"

namespace detrix {
namespace {

using testing::ElementsAre;
using testing::IsEmpty;
using testing::SizeIs;

class Weapons : public Duel {
protected:
    /// Plays one step for each character of `held`, where '#' holds the trigger, and marks the steps that fired.
    std::string shotsFor(std::string_view held) {
        // Events are cleared before each step, so a mark tells of its own step only. The result is
        // as long as `held`, and the trigger stays as the last mark left it when the call returns.
        std::string shots;
        for (const char mark : held) {
            controls().ranged = mark == '#';
            clearEvents();
            step();
            shots += events<EventWeaponShot>().empty() ? '.' : '!';
        }
        return shots;
    }
};

// One row of the timing table. `held` and `shots` are read side by side, one character for each
// step, so they must be equally long.
struct Pacing {
    // Becomes part of the test's name, so it must be unique and made of characters GoogleTest
    // accepts, without spaces.
    const char* name;
    bool automatic;
    int32_t warmUp, between, after;
    FP reloadBonus;
    const char* held;
    const char* shots;
};

class WeaponPacing : public Weapons, public testing::WithParamInterface<Pacing> {};

TEST_P(WeaponPacing, FiresInTheExpectedSteps) {
    const Pacing& pacing = GetParam();
    // With no damage the target outlives any number of shots, so a row may be made longer without
    // a death getting in the way.
    asset<InstantRayAttackData>("pistol_ray").damage = IntRange(0);
    pistol.automatic = pacing.automatic;
    pistol._warmUp.time = Duration(pacing.warmUp);
    pistol._betweenAttacks.time = Duration(pacing.between);
    pistol._afterUsage.time = Duration(pacing.after);
    techs(0).reloadSpeedMultiplierChange = Percentage(pacing.reloadBonus);
    start();
    EXPECT_EQ(shotsFor(pacing.held), pacing.shots);
}

// A few rows traced: Automatic waits 6 units, so shots are three steps apart. CancelledWarmUp
// loses its two held steps on release, starts again at the fourth and fires three steps later.
// ReleasedInPause has to wait out the time after usage too, so holding again does not fire on the
// next steps. FasterReload cuts both waits from 8 to 8 * (1 - 0.5) = 4 units, two steps each.
INSTANTIATE_TEST_SUITE_P(, WeaponPacing,
                         testing::Values(Pacing{"Automatic", true, 0, 6, 0, 0, "########", "!..!..!."},
                                         Pacing{"NoPause", true, 0, 0, 0, 0, "###.", "!!!."},
                                         Pacing{"OneShotForEachPress", false, 0, 0, 0, 0, "#####.#", "!.....!"},
                                         Pacing{"PressAsCoolDownEnds", false, 0, 0, 4, 0, "#..#.#", "!....!"},
                                         Pacing{"ShortestCoolDown", false, 0, 0, 1, 0, "#.#.#", "!...!"},
                                         Pacing{"WarmUp", true, 6, 4, 0, 0, "######", "...!.!"},
                                         Pacing{"CancelledWarmUp", true, 6, 4, 0, 0, "##.####", "......!"},
                                         Pacing{"ReleasedInPause", true, 0, 4, 4, 0, "#..####", "!.....!"},
                                         Pacing{"FasterReload", true, 8, 8, 0, 0.5_fp, "#####", "..!.!"}),
                         [](const auto& info) { return info.param.name; });

TEST_F(Weapons, EachWaitIsAnnounced) {
    asset<InstantRayAttackData>("pistol_ray").damage = IntRange(0);
    pistol.automatic = true;
    pistol._warmUp.time = Duration(6);
    pistol._betweenAttacks.time = Duration(4);
    start();
    clearEvents();
    controls().ranged = true;
    // The warm-up takes three steps and the shot follows on the fourth, so six steps are enough to
    // see the wait after it begin.
    step(6);
    std::vector<WaitType> waits;
    for (const EventCharacterWeaponWait& wait : events<EventCharacterWeaponWait>()) waits.push_back(wait.type);
    // Stops the test here if a wait is missing, since the lines below index into the list.
    ASSERT_GE(waits.size(), 2u);
    EXPECT_EQ(waits[0], WaitType::BeforeAttacks);
    EXPECT_EQ(waits[1], WaitType::BetweenAttacks);
}

TEST_F(Weapons, OverheatedWeaponWaitsUntilItIsCold) {
    pistol._betweenAttacks.time = Duration(0);
    // Three shots bring the heat to 12 and lock the weapon. It loses 1 per frame, two in a step,
    // so 12 / 2 = 6 silent steps pass before it fires again; cooling only below the limit is not
    // enough.
    pistol.heatPerShot = 4;
    pistol.overheatAt = 12;
    pistol.heatCooldownPerFrameOverheated = 1;
    start();
    EXPECT_EQ(shotsFor("###########"), "!!!......!!");
}

TEST_F(Weapons, EmptyPickUpGivesWayToTheStartingWeaponAfterItsSwitchTime) {
    addAssets("rifle: {type: RangedWeaponData, Settings: {automatic: true, _clipSize: 2, projectile: pistol_ray}}");
    // The time is set on the weapon switched to, not on the one that ran dry. After the rifle's
    // two rounds, 6 units make three silent steps before the pistol fires.
    pistol.switchCooldown.time = Duration(6);
    start();
    step(5);
    character().inventory.ranged = {.weapon = &asset<RangedWeaponData>("rifle"), .ammoInClip = 2};
    EXPECT_EQ(shotsFor("######"), "!!...!");
    EXPECT_TRUE(character().hasDefaultWeapon(f()));
}

TEST_F(Weapons, EmptyClipClicksOncePerPress) {
    // Makes the pistol need ammo that its clip does not have. The trigger stays held for all five
    // steps, yet only the press itself clicks.
    pistol.ammoPerShot = 1;
    start();
    controls().ranged = true;
    step(5);
    EXPECT_THAT(events<EventShootingEmptyClip>(), SizeIs(1));
    EXPECT_THAT(events<EventWeaponShot>(), IsEmpty());
}

TEST_F(Weapons, DryRunForetellsTheShotAndChangesNothing) {
    start();
    clearEvents();
    const uint64_t before = f().CalculateChecksum();
    // The call gets a copy of the weapon's state to work on. The frame is still passed as mutable,
    // so the checksum and the empty event list are what prove it stayed untouched.
    RangedWeaponState state = character().inventory.ranged;
    WaitStateOption wait;
    EXPECT_EQ(WeaponSystem::handleRangedOnUpdate(f(), character(), Button::fromHeld(true), state, wait, nullptr),
              HandleRangedOnUpdateResult::Attacked);
    EXPECT_EQ(f().CalculateChecksum(), before);
    EXPECT_EQ(f().Events().size(), 0);
}

TEST_F(Weapons, ShootingBackwardsTurnsTheShooterAndEndsItsProtection) {
    participants[0].facingRight = false;
    config.character.lastOppositeTargetingDirectionShotTimeout = Duration(20);
    start();
    // The protection would last far longer than this test, so only the shot can have ended it.
    InvulnerabilitySystem::makeCharacterInvulnerable(character(), f().NumberGame() + 2, Duration(600));
    step();
    ASSERT_TRUE(character().isInvincible());

    controls().target = TargetingDirection::Right;
    fire();
    EXPECT_EQ(hp(1), 75);
    EXPECT_TRUE(character().isFacingRight);
    EXPECT_FALSE(character().isInvincible());
}

TEST_F(Weapons, EqualSpreadFansOutAndRecoilPushesBack) {
    // 2 projectiles and 1 extra make three rays, with 0.2 between neighbours and the middle one
    // straight ahead.
    pistol.projectiles = IntRange(2);
    pistol.spreadType = RangedWeaponData::SpreadType::Equal;
    pistol.spread = Rotation(0.2_fp);
    // Both values are equal, so the result does not depend on whether the shooter stands. The push
    // is given once for the shot, not for each ray: -5, not -15.
    pistol.knockbackForceStanding = pistol.knockbackForceInAir = 5;
    techs(0).extraProjectiles = 1;
    start();
    fire();

    std::vector<FP> angles;
    for (const auto& ray : events<EventInstantProjectileShot>())
        angles.push_back(FPVector2Exts::angle(ray.to - ray.from));
    EXPECT_THAT(angles, ElementsAre(IsAbout(-0.2_fp, 0.01_fp), IsAbout(0, 0.01_fp), IsAbout(0.2_fp, 0.01_fp)));
    EXPECT_THAT(character().dynamicBody.velocity.x, IsAbout(-5, 0.1_fp));
}

TEST_F(Weapons, ThrowsItems) {
    addAssets("ball: {type: ItemTypeDataSpecial, Settings: {body: {shape: {type: Circle, radius: 0.1}, mass: 1}}}");
    arm<ItemAttackData>("{item: ball, velocityRange: 12}");
    start();
    fire();
    ASSERT_EQ(f().GetAllItems().count(), 1);
    const Item& ball = *f().GetAllItems().begin();
    EXPECT_THAT(ball.dynamicBody.velocity.x, IsAbout(12, 0.1_fp));
    // The item remembers its thrower, so that what it does later can be credited.
    EXPECT_EQ(ball.sourceRef.shooterOut().get().character, character().entityRef());
    EXPECT_TRUE(ball.destroyInFrame.isSome());
}

TEST_F(Weapons, PlacesBodiesThatTheShooterOwns) {
    addAssets("block: {type: GameBodyReference, Settings: {bodyData: {shape: {type: Circle, radius: 0.1}, maxHP: 5}}}");
    arm<GameBodyAttackData>("{body: block}");
    start();
    fire();
    ASSERT_EQ(f().anchorableBodyCount(), 1);
    // The placed body is the only one here, which is why index 0 finds it.
    EXPECT_EQ(crate(0).maybeOwner, character().entityRef());
}

TEST_F(Weapons, SwingLandsAfterItsWarmUpOnTheSideThatIsFaced) {
    asset<MeleeWeaponData>("fist")._warmUp.time = Duration(6);
    asset<MeleeAttackData>("punch").force = FPRange(500);
    participants[0].facingRight = false;
    // The two targets stand equally far away on opposite sides, so only the facing can decide
    // which of them is hit.
    participants[1].feet = {-1.25_fp, 0};
    addPlayer({1.25_fp, 0});
    start();

    tap(0, &Controls::melee);
    // One step short of the warm-up's end the target is still unhurt; the next step lands the blow
    // for 40.
    step(2);
    EXPECT_EQ(hp(1), 100);
    step();
    EXPECT_EQ(hp(1), 60);
    EXPECT_EQ(hp(2), 100);
    EXPECT_LT(character(1).dynamicBody.velocity.x, -1);
    // An angle of pi points left, the way the punch pushes.
    EXPECT_EQ(character(1).health.lastImpactAngle, FP::pi);
    EXPECT_EQ(events<EventStandardQuest>().at(0).type, StandardQuestType::PunchEnemy);
}

TEST_F(Weapons, MeleeFollowsTheFriendlyFireMode) {
    using Mode = GameConfig::MeleeFriendlyFireMode;
    addPlayer({1.25_fp, 0}, Team::A);
    start(GameMode::TeamDeathmatch);
    // The teammate's hp carries over from one mode to the next, so the mode that deals damage has
    // to come last.
    for (const auto& [mode, hits, hpLeft] :
         {std::tuple{Mode::None, 0, 100}, {Mode::ForceOnly, 1, 100}, {Mode::ForceAndDamage, 1, 60}}) {
        config.character.meleeFriendlyFireCharacter = mode;
        clearEvents();
        tap(0, &Controls::melee);
        step(3);
        EXPECT_THAT(events<EventCharacterMeleeAttackHit>(), SizeIs(hits));
        EXPECT_EQ(hp(2), hpLeft);
        // Punching a teammate is no quest's punch.
        EXPECT_THAT(events<EventStandardQuest>(), IsEmpty());
    }
}

TEST_F(Weapons, MeleeAtATeammatesBodyFollowsTheTurretsFriendlyFireMode) {
    using Mode = GameConfig::MeleeFriendlyFireMode;
    addPlayer({-5, 0}, Team::A);
    addCrate({1.5_fp, 1});
    start(GameMode::TeamDeathmatch);
    crate(0).maybeOwner = character(2).entityRef();
    // The two settings differ in each case, so a swing that obeyed the one for characters would
    // fail the check. Hp is refilled every round, which makes the order of the cases free: 50 - 40
    // = 10 where damage is allowed.
    for (const auto& [turret, characters, hits, hpLeft] : {std::tuple{Mode::ForceAndDamage, Mode::None, 1, 10},
                                                           {Mode::None, Mode::ForceAndDamage, 0, 50},
                                                           {Mode::ForceOnly, Mode::ForceAndDamage, 1, 50}}) {
        config.character.meleeFriendlyFireTurret = turret;
        config.character.meleeFriendlyFireCharacter = characters;
        crate(0).health.hp = 50;
        clearEvents();
        tap(0, &Controls::melee);
        step(12);
        EXPECT_THAT(events<EventCharacterMeleeAttackHit>(), SizeIs(hits));
        EXPECT_EQ(crate(0).health.hp, hpLeft);
    }
}

TEST_F(Weapons, ASwingLungesItsSwingerTheWayItFaces) {
    asset<MeleeWeaponData>("fist").knockbackForceStanding = 3;
    start();
    // Both swing at once while out of each other's reach, so the speed comes from their own lunge
    // and not from a hit. They face each other, hence the opposite signs.
    controls(0).melee = controls(1).melee = true;
    step();
    EXPECT_GT(character(0).dynamicBody.velocity.x, 1);
    EXPECT_LT(character(1).dynamicBody.velocity.x, -1);
}

TEST_F(Weapons, OnlyEnemiesAndHarmlessCratesAreWorthASwing) {
    addAssets("blast: {type: ImpactDataAOE, Settings: {radius: 1}}");
    addCrate({-10, 1});
    // Of the three crates only the first is plain; this one would blow up on its attacker and the
    // next is anchored, so neither is worth a swing.
    addCrate({-20, 1}).aoeOnDestruction = some(AOEData{.impact = &asset<ImpactDataAOE>("blast")});
    addCrate({-30, 1}).useAnchor = true;
    start();
    std::vector<MeleeHitTarget> targets;
    // Each spot is one unit to the left of its target, within reach of a swing to the right; at 0
    // there is nothing to hit.
    for (const auto& [x, worthIt] : {std::pair{9, true}, {0, false}, {-11, true}, {-21, false}, {-31, false}}) {
        place(0, {x, 0});
        EXPECT_EQ(WeaponSystem::canHitWithMelee(f(), character(), asset<MeleeWeaponData>("fist"), targets), worthIt)
            << x;
    }
}

TEST(AutoAim, MirrorsTheLeftSide) {
    using enum TargetingDirection;
    // Aim is the angle from the horizontal as a share of a quarter turn: 45 degrees up gives 0.5.
    // The left side uses the same scale, so up stays positive there, and a vector with no sideways
    // part counts as Right.
    for (const auto& [vector, aim, side] : {std::tuple{FPVector2::up, FP(1), Right},
                                            {FPVector2::down, -1, Right},
                                            {FPVector2::left, 0, Left},
                                            {{-1, 1}, 0.5_fp, Left},
                                            {{-1, -1}, -0.5_fp, Left}}) {
        EXPECT_THAT(AutoAim::vectorToAim(vector).aim, IsAbout(aim, 0.001_fp));
        EXPECT_EQ(AutoAim::vectorToAim(vector).direction, side);
    }
}

TEST_F(Weapons, AutoAimPicksTheNearestEnemyInSight) {
    addPlayer({-5, 0});
    addBox({20, 1}, {0.5_fp, 1});
    start();
    const auto side = [&](bool bothSides, FP reach) {
        // With `bothSides` false only the side the character faces is searched.
        return AutoAim::get(f(), character(), bothSides, reach).direction;
    };
    // The enemy on the left is 5 away and the one on the right 10, so the left wins while both
    // sides count and a reach of 9 to the right finds no one.
    EXPECT_EQ(side(true, 50), TargetingDirection::Left);
    EXPECT_EQ(side(false, 50), TargetingDirection::Right);
    EXPECT_EQ(side(false, 9), TargetingDirection::Default);
    // Puts the enemy behind the box at 20: still within the reach of 50, but out of sight.
    place(1, {25, 0});
    EXPECT_EQ(side(false, 50), TargetingDirection::Default);
}

TEST_F(Weapons, AutoAimPassesOverTeammatesAndAnEnemyStraightAboveWhenOneSideCounts) {
    addPlayer({-3, 0}, Team::A);
    start(GameMode::TeamDeathmatch);
    // The teammate at -3 is nearer than the enemy, so picking by distance alone would give Left.
    EXPECT_EQ(AutoAim::get(f(), character(), true, 50).direction, TargetingDirection::Right);
    // Straight above there is no sideways offset, so the enemy belongs to neither side and a
    // search of one side finds nothing.
    place(1, {0, 8});
    EXPECT_EQ(AutoAim::get(f(), character(), false, 50).direction, TargetingDirection::Default);
}

// Listens for the signal of a shot that touches a trigger body and counts it; it takes no part in
// the simulation itself.
struct TriggerCounter final : SystemBase, ISignalShotDynamicTrigger {
    int count = 0;

    void Update(Frame&) override {}
    void ShotDynamicTrigger(Frame&, Entity&) override { ++count; }
};

TEST_F(Weapons, OnlyRealShotsSetOffTriggerBodies) {
    addCrate({5, 1});
    start();
    // The crate stands between shooter and target. As a trigger it must neither block sight nor
    // stop the shot, only report it.
    crate(0).dynamicBody.isTrigger = true;

    const auto counter = std::make_shared<TriggerCounter>();
    // The copied frame gets a context of its own, because the counter hears signals only as a
    // system of the frame's context. The test keeps its shared pointer to read the count
    // afterwards.
    const auto context = std::make_shared<FrameContext>();
    context->technologiesCache = std::make_shared<TechnologiesCache>(f().serverGameData(), extras);
    context->addSystem(counter);
    Frame watched(context);
    watched.CopyFrom(f());
    // Looked up again by id, since a reference taken from the first frame would change that frame
    // and not the copy.
    Character& shooter = *watched.findCharacterById(id(0));

    EXPECT_EQ(AutoAim::get(f(), character(), true, 50).direction, TargetingDirection::Right);
    EXPECT_TRUE(targetVisible(watched, shooter, position(1), character(1).entityRef()));
    EXPECT_EQ(counter->count, 0);

    SystemDependencies dependencies;
    // Fires directly and without a step, so the single count comes from this one shot. The target
    // behind the trigger still loses 25 hp.
    WeaponSystem(dependencies).shootWithRangedWeapon(watched, Shooter(shooter, &pistol), pistol, false);
    EXPECT_EQ(counter->count, 1);
    EXPECT_EQ(watched.findCharacterById(id(1))->health.hp, 75);
}

} // namespace
} // namespace detrix
