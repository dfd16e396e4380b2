/*
 * Checks the arithmetic and bookkeeping of damage and healing: multipliers, armour, pools of
 * fractions, kill credit, drops, blasts, map effects and zones. Most tests deal a hit directly
 * with hit(), which takes effect at once, while pools, zones and delayed effects do their work in
 * step(). The expected numbers rest on characters with 100 health, a pistol hit of 25 and a clock
 * of 2 frames a step, 30 steps a second. Shared assets and configuration are changed in place
 * before start().
 */
#include "sim/data/assets/item_data.h"
#include "sim/data/assets/randomness_tables.h"
#include "sim/data/map/collider_data.h"
#include "sim/systems/combat/duel.h"
#include "sim/systems/damage/contact_tests.h"
#include "sim/systems/damage/healing.h"
#include "sim/systems/damage/invulnerability_system.h"
#include "sim/systems/effects/map_effects.h"

namespace detrix {
namespace {

using testing::IsEmpty;
using testing::SizeIs;

// Adds to the duel quick access to health and the plain damage type, explosive barrels, and a way
// to run a body effect without a map trigger.
class DamageRules : public Duel {
protected:
    Health& health(int who) { return character(who).health; }

    AnchorableBodyData& addBarrel(FPVector2 center) {
        // A test may place several barrels, but the blast asset they share is added once.
        if (!assets.contains<ImpactDataAOE>("blast")) {
            addAssets("blast: {type: ImpactDataAOE, Settings: {radius: 3, damageAtEndOfRange: 1}}");
        }
        // A barrel has 20 health, less than one pistol hit or one blast of 30. The blast does full
        // damage right up to its radius of 3. The crate's data is returned so that a test can add
        // to it before the start.
        AnchorableBodyData& barrel = addCrate(center, 20);
        barrel.aoeOnDestruction = some(
            AOEData{.impact = &asset<ImpactDataAOE>("blast"), .damage = IntRange(30), .damageType = &plainDamage()});
        return barrel;
    }

    DamageTypeData& plainDamage() { return asset<DamageTypeData>("plain_damage"); }
    void activate(const AnchorableBodyEffect& effect) { EffectsExts::activate(effect, f(), rngCache, damageDone); }
};

// Ten armour takes 10 of the 30. Each hit of 2.4 then costs 2 at once and leaves 0.4 behind; the
// three remainders make 1.2, of which the next step deals 1.
TEST_F(DamageRules, ArmourSoaksItsShareAndFractionsAreDealtLater) {
    start();
    health(1).armor = 10;
    hit(character(1), shotBy(0), 30);
    EXPECT_EQ(health(1).armor, 0);
    EXPECT_EQ(hp(1), 80);

    for (int count = 0; count < 3; ++count) hit(character(1), shotBy(0), 2.4_fp);
    EXPECT_EQ(hp(1), 74);
    step();
    EXPECT_EQ(hp(1), 73);
}

// 10 doubles for flesh, triples globally and grows by half for the attacker, which makes 90. A
// positive received change protects, so 0.5 halves that to 45.
TEST_F(DamageRules, MultipliersOfAttackerMaterialMatchAndTargetAllApply) {
    plainDamage().overrides.push_back({2, &asset<BodyMaterialTypeData>("flesh")});
    config.globalDamageMultiplier = 3;
    techs(0).rangedDamageMultiplierChange = Percentage(0.5_fp);
    techs(1).receivedDamageMultiplierChange = Percentage(0.5_fp);
    start();
    hit(character(1), shotBy(0), 10);
    EXPECT_EQ(hp(1), 55);
    EXPECT_EQ(events<EventEnemyDamaged>().at(0).damage, 45);
    EXPECT_GT(character(0).stats(f()).weaponXPs[0].xp, 0);
}

// A hit of 1 is doubled by the attacker and, with a received change of -0.5, raised by half to 3.
// Leftover points have been through this already, so 2 cost 2. Points in the damage over time pool
// have not, so 2 cost 6.
TEST_F(DamageRules, LeftoverPointsFallAsTheyWereScaledAndPoolsAreScaledOnce) {
    techs(0).rangedDamageMultiplierChange = Percentage(1);
    techs(1).receivedDamageMultiplierChange = Percentage(-0.5_fp);
    start();
    hit(character(1), shotBy(0), 1);
    ASSERT_EQ(hp(1), 97);
    for (const auto& [pool, loss] : {std::pair{&Health::leftOverDamagePool, 2}, {&Health::damageOverTimePool, 6}}) {
        const int32_t before = hp(1);
        health(1).*pool = 2;
        step();
        EXPECT_EQ(before - hp(1), loss);
    }
}

TEST_F(DamageRules, OneImpactPerStepDealsOnlyTheLargest) {
    plainDamage().onlyAllowDamageFromOneImpactPerFrame = true;
    pistol.projectiles = IntRange(3);
    start();
    // The hits cost 40, then the 20 by which 60 exceeds it, then nothing, as 50 is below the
    // largest.
    for (const int damage : {40, 60, 50}) hit(character(0), shotBy(1), damage);
    EXPECT_EQ(hp(0), 40);

    controls().ranged = true;
    // Shots come 5 steps apart, so two fit into the 6. Each sends three projectiles but counts as
    // 25.
    step(6);
    EXPECT_EQ(hp(1), 50);
}

// The window ends 3 + 7 = 10 frames from now. At 8 frames the hit costs no health and its shock
// does not build up either, but it is still reported; at 10 the protection is over.
TEST_F(DamageRules, InvulnerabilityLastsForItsWindow) {
    start();
    InvulnerabilitySystem::makeCharacterInvulnerable(character(1), f().NumberGame() + 3, Duration(7));
    step(4);
    hit(character(1), shotBy(0), 30, {some(FP(50)), None, None});
    EXPECT_EQ(hp(1), 100);
    EXPECT_EQ(character(1).shockEffectData.meter, 0);
    EXPECT_THAT(events<EventCharacterHitInvincible>(), SizeIs(1));
    step();
    EXPECT_FALSE(character(1).isInvincible());
}

// The hit of 1 kills, and the hit of 50 that follows on the dead body is still reported as damage
// but may not repeat the death, the credit, the heal or the drop. The heal of 25 goes beyond the
// usual 100, and the dropped rifle keeps its 7 rounds.
TEST_F(DamageRules, KillIsCreditedOnceAndDropsThePickedUpWeapon) {
    addAssets(R"(
rifle: {type: RangedWeaponData, Settings: {item: rifle_item, _clipSize: 9, forceDropUponDeath: true}}
rifle_item:
  type: ItemTypeDataRangedWeapon
  Settings: {rangedWeapon: rifle, body: {shape: {type: Circle, radius: 0.2}, mass: 1}}
)");
    techs(0).healPercentageOfYourHPOnKill = Percentage(0.25_fp);
    start();
    character(1).inventory.ranged = {.weapon = &asset<RangedWeaponData>("rifle"), .ammoInClip = 7};
    hit(character(1), shotBy(0), 99);
    ASSERT_TRUE(character(1).isAlive());
    hit(character(1), shotBy(0), 1);
    hit(character(1), shotBy(0), 50);

    EXPECT_THAT(events<EventCharacterDamage>(), SizeIs(3));
    ASSERT_THAT(events<EventCharacterDeath>(), SizeIs(1));
    EXPECT_EQ(events<EventEnemyKilled>().at(0).maybeWeapon, &pistol);
    EXPECT_EQ(character(0).stats(f()).kills, 1);
    EXPECT_EQ(character(1).stats(f()).deaths, 1);
    EXPECT_EQ(hp(0), 125);
    ASSERT_EQ(f().GetAllItems().count(), 1);
    EXPECT_EQ((*f().GetAllItems().begin()).ammo, 7);
}

// The 25 percent heal is tied to the rifle alone, and the shooter holds the pistol when the hit
// lands. Looking at the held weapon would leave him at 100.
TEST_F(DamageRules, HealOnKillTakesTheKillingWeaponsTechnologiesNotTheHeldOnes) {
    addAssets("rifle: {type: RangedWeaponData, Settings: {_clipSize: 9, projectile: pistol_ray}}");
    TechnologyValues withRifle;
    withRifle.healPercentageOfYourHPOnKill = Percentage(0.25_fp);
    participants[0].weaponTechnologies = {{&asset<RangedWeaponData>("rifle"), withRifle}};
    start();
    // A shot of the rifle that lands after its shooter has taken up the pistol again.
    hit(character(1), ShooterRef({character(0).entityRef(), &asset<RangedWeaponData>("rifle")}), 100);
    ASSERT_TRUE(character(1).isDead());
    EXPECT_EQ(hp(0), 125);
}

TEST_F(DamageRules, ATeammatesHitsAndKillAreShownButNotReportedAsAnEnemys) {
    addPlayer({-10, 0}, Team::A);
    start(GameMode::TeamDeathmatch);
    // A hit without damage still raises the damage event, but there is no number to indicate.
    hit(character(1), shotBy(0), 0);
    EXPECT_THAT(events<EventCharacterDamage>(), SizeIs(1));
    EXPECT_THAT(events<EventDamageIndicator>(), IsEmpty());

    hit(character(2), shotBy(0), 150);
    EXPECT_THAT(events<EventDamageIndicator>(), SizeIs(1));
    ASSERT_THAT(events<EventCharacterDeath>(), SizeIs(1));
    EXPECT_THAT(events<EventEnemyDamaged>(), IsEmpty());
    EXPECT_THAT(events<EventEnemyKilled>(), IsEmpty());
    EXPECT_EQ(character(0).stats(f()).weaponXPs[0].xp, 0);
}

TEST_F(DamageRules, ADeathByAMobIsRecordedAsTheMobs) {
    addMobAsset();
    start();
    const Mob& mob = addMob({5, 1}, 60);
    hit(character(1), {DamageType::Other, DamageSourceRef::mob(mob.entityRef())}, 200);
    ASSERT_THAT(events<EventCharacterDeath>(), SizeIs(1));
    EXPECT_EQ(events<EventCharacterDeath>()[0].maybeKillerData.mobRef, mob.entityRef());
    EXPECT_TRUE(events<EventCharacterDeath>()[0].maybeKillerData.killerData.isNone());
}

TEST_F(DamageRules, OnlyAWeaponOtherThanTheStartingOneIsDroppedWhereTheMatchDropsWeapons) {
    addAssets(R"(
rifle: {type: RangedWeaponData, Settings: {item: rifle_item, _clipSize: 9}}
rifle_item:
  type: ItemTypeDataRangedWeapon
  Settings: {rangedWeapon: rifle, body: {shape: {type: Circle, radius: 0.2}, mass: 1}}
)");
    // Gives the pistol something to drop, so that its absence afterwards is due to being the
    // starting weapon. The ammunition tells the two apart: 4 belongs to the rifle, 5 to the
    // pistol.
    pistol.item = &asset<ItemTypeData>("rifle_item");
    config.items.dropItemUponDeath = true;
    addPlayer({20, 0}, Team::B);
    start();
    character(1).inventory.ranged.ammoInClip = 5;
    character(2).inventory.ranged = {.weapon = &asset<RangedWeaponData>("rifle"), .ammoInClip = 4};
    for (const int who : {1, 2}) hit(character(who), shotBy(0), 200);

    ASSERT_THAT(events<EventCharacterDeath>(), SizeIs(2));
    ASSERT_EQ(f().GetAllItems().count(), 1);
    EXPECT_EQ((*f().GetAllItems().begin()).ammo, 4);
}

// The drop is forced, but the weapon names no item. That has to pass quietly, without an item and
// without a logged error.
TEST_F(DamageRules, AWeaponWithNothingToPickUpIsNotDropped) {
    addAssets("fan: {type: RangedWeaponData, Settings: {_clipSize: 3, forceDropUponDeath: true}}");
    start();
    character(1).inventory.ranged = {.weapon = &asset<RangedWeaponData>("fan"), .ammoInClip = 2};
    hit(character(1), shotBy(0), 200);

    ASSERT_THAT(events<EventCharacterDeath>(), SizeIs(1));
    EXPECT_EQ(f().GetAllItems().count(), 0);
    EXPECT_THAT(log.errors(), IsEmpty());
}

// Both victims are hit in the same frame. The first dies 10 frames later, just within the timeout,
// and is credited to the attacker; the second dies at 12 and belongs to nobody.
TEST_F(DamageRules, DeathByTheMapGoesToARecentAttackerOnly) {
    config.character.lastDamagedByTimeout = Duration(10);
    addPlayer({20, 0});
    start();
    hit(character(1), shotBy(0), 1);
    hit(character(2), shotBy(0), 1);
    step(5);
    hit(character(1), DamageSourceWithType::environment(), 200);
    step();
    hit(character(2), DamageSourceWithType::environment(), 200);

    const auto deaths = events<EventCharacterDeath>();
    EXPECT_EQ(deaths.at(0).maybeKillerData.killerData.get().character, character(0).entityRef());
    EXPECT_EQ(deaths.at(0).maybeKillerData.killerData.get().usingRangedWeapon, None);
    EXPECT_TRUE(deaths.at(1).maybeKillerData.killerData.isNone());
    EXPECT_EQ(character(0).stats(f()).kills, 1);
}

// An eighth of 40 is 5. The four hits of 2 return 0.25 each, which would be lost if every hit were
// rounded, and together make the one point seen after the step.
TEST_F(DamageRules, LifeStealKeepsItsFractions) {
    techs(0).lifeSteal = Percentage(0.125_fp);
    start();
    hit(character(1), shotBy(0), 40);
    EXPECT_EQ(hp(0), 105);
    for (int count = 0; count < 4; ++count) hit(character(1), shotBy(0), 2);
    step();
    EXPECT_EQ(hp(0), 106);
}

TEST_F(DamageRules, MobIsStunnedByDirectHitsAndReportsItsLoss) {
    addMobAsset();
    start();
    Mob& mob = addMob({5, 1}, 60);
    hit(mob, shotBy(0), 25, {None, some(FP(10)), None});
    EXPECT_EQ(mob.health.hp, 35);
    EXPECT_TRUE(mob.isStunned(f()));
    EXPECT_EQ(events<EventMobEffect>().at(0).type, MobEffectType::ColdHit);
    EXPECT_EQ(events<EventMobDamaged>().at(0).maybeKiller, character(0).entityRef());

    mob.coldEffectData.iceCubeHealth = 100;
    hit(mob, shotBy(0), 10);
    EXPECT_EQ(mob.health.hp, 30) << "the ice cube takes half of the hit";

    mob.health.invulnerable = true;
    hit(mob, shotBy(0), 10, {some(FP(10)), None, None});
    EXPECT_EQ(mob.shockEffectData.meter, 0);
}

// Being inside another character is what makes player 0 a ghost, and it is set by hand here. His
// pistol hit on the mob must not count as souls; his melee hit must.
TEST_F(DamageRules, AMobsLossIsSoulsForAGhostsSwingOnly) {
    addMobAsset();
    addPlayer({-10, 0}, Team::A);
    start();
    Mob& mob = addMob({5, 1}, 60);
    character(0).ability.insideOfCharacter = character(2).entityRef();
    const DamageSourceRefCharacterData swing{character(0).entityRef(), DamageSourceRefCharacterType::Melee, &pistol};
    hit(mob, shotBy(0), 5);
    hit(mob, {DamageType::Melee, DamageSourceRef::character(swing)}, 5);
    ASSERT_THAT(events<EventMobDamaged>(), SizeIs(2));
    EXPECT_FALSE(events<EventMobDamaged>()[0].soulsAbsorption);
    EXPECT_TRUE(events<EventMobDamaged>()[1].soulsAbsorption);
}

// The shot breaks the barrel at 5, whose blast just reaches the one at 8. Only the second is near
// enough to the enemy, who loses 30 once. The blame has to pass along the chain to the player who
// fired.
TEST_F(DamageRules, BarrelsSetEachOtherOffAndDropLoot) {
    addAssets(R"(
ball: {type: ItemTypeDataSpecial, Settings: {body: {shape: {type: Circle, radius: 0.1}, mass: 1}}}
loot: {type: ChanceTable, Settings: {entries: [{chance: 1, itemOrEntry: ball}]}}
)");
    addBarrel({5, 1});
    addBarrel({8, 1}).maybeLootOnDestroy = &asset<RandomnessTable>("loot");
    start();
    fire();
    ASSERT_THAT(events<EventDestroyAnchorableBody>(), SizeIs(2));
    EXPECT_EQ(events<EventDestroyAnchorableBody>()[0].aoeRadius, 3);
    EXPECT_EQ(hp(1), 70);
    EXPECT_EQ(character(1).lastDamagedBy->character, character(0).entityRef());
    EXPECT_EQ(f().GetAllItems().count(), 1);
}

TEST_F(DamageRules, BodyDestroyedByAnEffectExplodesOnce) {
    addBarrel({2, 1});
    addBarrel({12, 1});
    start();
    activate({.bodyIndex = 0, .destroy = true});
    // The damage alone would destroy the barrel, and the destroy flag asks for it again. One blast
    // of 30 shows that it goes off a single time.
    activate({.bodyIndex = 1, .doDamage = some<uint16_t>(50), .destroy = true});
    EXPECT_THAT(events<EventDestroyAnchorableBody>(), SizeIs(2));
    EXPECT_EQ(hp(0), 70);
    EXPECT_EQ(hp(1), 70);
}

TEST_F(DamageRules, EffectOnAnInvulnerableBodyStillDoesTheRest) {
    addCrate({5, 5}).invulnerable = true;
    expectError("Wanted to do 9 damage to anchorable body 0, but it was invulnerable!");
    start();
    activate({.mass = some(FP(2)), .doDamage = some<uint16_t>(9)});
    step(5);
    EXPECT_LT(crate(0).transform2D.position.y, 4.9_fp);

    activate({.anchorEnabled = some(true), .overrideBodyEnabling = some(false)});
    EXPECT_TRUE(crate(0).useAnchor);
    EXPECT_FALSE(crate(0).dynamicBody.enabled);
}

// The second activation comes 6 frames after the first and starts the 10 frames anew. After 4 more
// steps 14 have passed since the first but only 8 since the second, so nothing has happened yet.
// One step later the effect runs, and it does not run again.
TEST_F(DamageRules, DelayedEffectsRunOnceAfterTheirLatestStart) {
    addCrate({5, 5});
    const Effect chip{.type = Effect::Type::AnchorableBody, .anchorableBody = {.doDamage = some<uint16_t>(10)}};
    extras.delayedEffects.push_back({Duration(10), {{chip}}});
    start();
    for (const int steps : {3, 4}) {
        EffectsExts::activate(Effect{.type = Effect::Type::Delayed}, f(), rngCache, damageDone);
        step(steps);
    }
    EXPECT_EQ(crate(0).health.hp, 50);
    step();
    EXPECT_EQ(crate(0).health.hp, 40);
    step(10);
    EXPECT_EQ(crate(0).health.hp, 40);
}

TEST_F(DamageRules, PoolsDealAndHealWholePointsOnly) {
    start();
    for (const auto& [pool, change, left] :
         {std::tuple{2.75_fp, -2, 0.75_fp}, {0.99_fp, 0, 0.99_fp}, {-2.5_fp, 2, -0.5_fp}, {-0.9_fp, 0, -0.9_fp}}) {
        health(0) = {.damageOverTimePool = pool, .hp = 50};
        step();
        EXPECT_EQ(hp(0), 50 + change);
        EXPECT_EQ(health(0).damageOverTimePool, left);
    }
}

// The first crate takes 20 points out of its pool but has room for 10; the rest is lost and the
// -0.5 stays. The second is above its maximum already and is neither mended nor cut back.
TEST_F(DamageRules, NegativePoolsMendBodiesAndMobsUpToTheirMaximum) {
    addMobAsset();
    addCrate({5, 5});
    addCrate({8, 5});
    start();
    crate(0).health = {.damageOverTimePool = -20.5_fp, .hp = 40};
    crate(1).health = {.damageOverTimePool = -5, .hp = 70};
    addMob({30, 0.5_fp}, 55).health.damageOverTimePool = -9;
    step();
    EXPECT_EQ(crate(0).health.hp, 50);
    EXPECT_EQ(crate(0).health.damageOverTimePool, -0.5_fp);
    EXPECT_EQ(crate(1).health.hp, 70);
    EXPECT_EQ(f().Entities().mobs[0].health.hp, 60);
    EXPECT_THAT(events<EventCharacterHeal>(), IsEmpty());
}

// Entering costs 10 and each step inside 1, so the first step leaves 89 and four more leave 85.
// Switching the collider off and on counts as a new entry, with another 11.
TEST_F(DamageRules, ZoneStrikesOnEntryAndThenWearsDown) {
    addAssets(R"(
spikes:
  type: DamageOverTimeZoneData
  Settings: {damage: {damagePerSecond: 30, damageType: plain_damage}, instantDamage: {damage: 10, applyVelocity: [0, 3]}}
)");
    const int32_t spikes = addTrigger({-20, 2}, {3, 3}, "spikes");
    start();
    place(0, {-20, 1});
    step();
    EXPECT_EQ(hp(0), 89);
    EXPECT_GT(character().dynamicBody.velocity.y, 1);
    step(4);
    EXPECT_EQ(hp(0), 85);

    f().Global().staticColliderEnabled.Clear(spikes);
    step(3);
    EXPECT_EQ(hp(0), 85);
    f().Global().staticColliderEnabled.Set(spikes);
    step();
    EXPECT_EQ(hp(0), 74);
}

// The lasting damage is 0, so the loss is the entry strike alone, 10 doubled for flesh.
TEST_F(DamageRules, AnEntryStrikeIsScaledByTheBodyMaterial) {
    plainDamage().overrides.push_back({2, &asset<BodyMaterialTypeData>("flesh")});
    addAssets(R"(
spikes:
  type: DamageOverTimeZoneData
  Settings: {damage: {damagePerSecond: 0, damageType: plain_damage}, instantDamage: {damage: 10, applyVelocity: [0, 0]}}
)");
    addTrigger({-20, 2}, {3, 3}, "spikes");
    start();
    place(0, {-20, 1});
    step();
    EXPECT_EQ(hp(0), 80);
}

TEST_F(DamageRules, AnEntryPushTurnsWithItsZone) {
    addAssets(R"(
shove:
  type: DamageOverTimeZoneData
  Settings: {damage: {damagePerSecond: 0, damageType: plain_damage}, instantDamage: {damage: 0, applyVelocity: [0, 30]}}
)");
    addTrigger({-20, 2}, {3, 3}, "shove");
    // A quarter turn clockwise makes the zone's upward push point to the right. The push works
    // although the strike does no damage.
    map.staticColliders.back().rotation = -FP::piOver2;
    start();
    place(0, {-20, 1});
    step();
    EXPECT_GT(character().dynamicBody.velocity.x, 1);
}

// One point a step, doubled for the zone and doubled again for the heal, gives 40 in 10 steps.
// Doubling once would end at 70, below the bound of 80. The other player has no such technology
// and passes 100 from 95.
TEST_F(DamageRules, ZonesHealByTheHealingTechnologyAndPastTheMaximumWhereTheySaySo) {
    addAssets(R"(
spring: {type: DamageOverTimeZoneData, Settings: {damage: {damagePerSecond: -30, damageType: plain_damage}}}
deep_spring:
  type: DamageOverTimeZoneData
  Settings: {damage: {damagePerSecond: -30, damageType: plain_damage}, healsOverHealth: true}
)");
    addTrigger({0, 1}, {1, 1}, "deep_spring");
    addTrigger({10, 1}, {1, 1}, "spring");
    techs(1).healingMultiplierChange = Percentage(1);
    start();
    health(0).hp = 95;
    health(1).hp = 50;
    step(10);
    EXPECT_GT(hp(0), 100);
    EXPECT_GT(hp(1), 80) << "the zone's share and the heal's own are both raised";
}

// Twelve frames after the hit the attacker is no longer remembered, so the death that the pool
// brings adds no kill.
TEST_F(DamageRules, APoolThatOutlivesTheAttackersTimeoutKillsInNobodysName) {
    config.character.lastDamagedByTimeout = Duration(10);
    start();
    hit(character(1), shotBy(0), 1);
    step(6);
    health(1).damageOverTimePool = 200;
    step();
    ASSERT_TRUE(character(1).isDead());
    EXPECT_EQ(character(0).stats(f()).kills, 0);
}

TEST_F(DamageRules, HealingZoneStopsAtTheMaximum) {
    addAssets(
        "spring: {type: DamageOverTimeZoneData, Settings: {damage: {damagePerSecond: -30, damageType: plain_damage}}}");
    addTrigger({0, 1}, {1, 1}, "spring");
    start();
    health(0).hp = 95;
    step(20);
    EXPECT_EQ(hp(0), 100);
}

TEST_F(DamageRules, RegenerationWaitsForTheFightToEnd) {
    config.autoHeal = {.timeoutAfterCombat = Duration(20), .periodBetweenHeals = Duration(10), .amount = 5};
    start();
    health(0).hp = 50;
    fire();
    step(9);
    EXPECT_EQ(hp(1), 75);
    // Fifteen steps are 30 frames, enough for the timeout of 20 and two heals of 5.
    step(6);
    EXPECT_EQ(hp(1), 85);
    EXPECT_EQ(hp(0), 50);
}

// Each call returns what was really gained. The pack's 3 is halved to 1.5 and counts as 2; the
// next heal stops at 100, and the one that may go beyond stops at 150. A plain heal above 100
// gives nothing and takes nothing away.
TEST_F(DamageRules, HealsArmourAndAmmunitionStopAtTheirLimits) {
    techs(0).healthPickupMultiplierChange = Percentage(-0.5_fp);
    pistol._clipSize = 10;
    start();
    health(0).hp = 93;
    EXPECT_EQ(Functions::heal(f(), character(), 3, false, HealType::HealthPack), 2);
    EXPECT_EQ(Functions::heal(f(), character(), 20, false, HealType::AutoHeal), 5);
    EXPECT_EQ(Functions::heal(f(), character(), 90, true, HealType::AutoHeal), 50);
    EXPECT_EQ(Functions::heal(f(), character(), 20, false, HealType::AutoHeal), 0);
    EXPECT_EQ(hp(0), 150);

    Functions::gainArmor(f(), character(), 140, true);
    Functions::gainArmor(f(), character(), 25, false);
    ASSERT_THAT(events<EventCharacterGainArmor>(), SizeIs(1));
    EXPECT_EQ(events<EventCharacterGainArmor>()[0].armor, 10);

    character().inventory.ranged.ammoInClip = 8;
    // A clip of 10 that holds 8 takes 2 of the 5 rounds and after that none.
    EXPECT_EQ(Functions::addAmmo(character().inventory, character().techs(f()), 5), 2);
    EXPECT_EQ(Functions::addAmmo(character().inventory, character().techs(f()), 5), 0);
}

TEST_F(DamageRules, AGhostsHealHasItsOwnMultiplierAndIsShown) {
    techs(0).ghostPassiveHealingMultiplierChange = Percentage(1);
    start();
    health(0).hp = 50;
    EXPECT_EQ(Functions::heal(f(), character(), 3, false, HealType::Ghost), 6);
    EXPECT_THAT(events<EventCharacterEffect>(), SizeIs(1));
}

TEST_F(DamageRules, ArmourFromAnAbilityHasItsOwnMultiplier) {
    techs(0).armoringFromAbilityMultiplierChange = Percentage(1);
    start();
    Functions::gainArmor(f(), character(), 5, true);
    EXPECT_EQ(health(0).armor, 10);
}

TEST_F(DamageRules, ABodyKeepsToOneWayPlatformsUpToItsAngleBothEndsIncluded) {
    addCrate({5, 5}).loseOneWayPlatformCollisionAngle = some(0.5_fp);
    start();
    for (const auto& [rotation, collides] : {std::pair{0.5_fp, true}, {-0.5_fp, true}, {0.51_fp, false}}) {
        crate(0).transform2D.rotation = rotation;
        EXPECT_EQ(Functions::canCollideOWP(f(), crate(0)), collides) << rotation.asFloat();
    }
}

// At 0.1 below the surface the direction of movement decides: going down is a landing that has
// sunk in a little, going up is passing through from below. Exactly level, no movement is needed.
TEST(ContactTests, BodyThatHasJustSunkInStillCountsAsOnTop) {
    const FPVector2 below(0, -0.1_fp);
    EXPECT_TRUE(Functions::isOnTop(0.1_fp, FPVector2::up, {}, below, {}, {0, -2}));
    EXPECT_FALSE(Functions::isOnTop(0.1_fp, FPVector2::up, {}, below, {}, {0, 2}));
    EXPECT_TRUE(Functions::isOnTop(0.1_fp, FPVector2::up, {}, {}, {}, {})) << "level with it";
}

} // namespace
} // namespace detrix
