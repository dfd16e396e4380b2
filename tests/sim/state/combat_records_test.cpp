/*
 * Checks the small records behind combat: health, heat, cold, weapon experience, turrets, and the
 * references that say who caused a shot or damage. The plain records are tested on their own,
 * while those that look up entities need a frame from the StateTest fixture. Those references find
 * their character, turret or body again when asked, so several tests destroy the entity and check
 * what the reference falls back to. The order of destroying and asking matters there, as one of
 * the lookups changes the turret it is called on.
 */
#include "sim/data/match/technologies.h"
#include "sim/state/state_test.h"

namespace detrix {
namespace {

using CombatRecords = StateTest;

TEST(HealthRecord, ArmourTakesItsShareAndRoundingFeedsThePool) {
    const struct {
        // Armour takes the damage times its share, but no more than it has: 25 against 10 armour
        // splits into 15 and 10. Health damage is rounded, so 2.75 becomes 3 and leaves nothing,
        // while 2.25 becomes 2 and leaves 0.25 in the pool. Damage above 65535 is cut there and
        // the remaining 4465 is pooled, not lost.
        uint16_t armor;
        FP damage, share;
        Damage split;
        FP pooled;
    } cases[] = {{10, 25, 1, {15, 10}, 0},
                 {50, 10, 0.5_fp, {5, 5}, 0},
                 {0, 2.75_fp, 1, {3, 0}, 0},
                 {0, 2.25_fp, 1, {2, 0}, 0.25_fp},
                 {0, 70000, 1, {65535, 0}, 4465}};
    for (const auto& expected : cases) {
        FP pool;
        EXPECT_EQ(Health{.armor = expected.armor}.calculateDamage(expected.damage, Percentage(expected.share), pool),
                  expected.split);
        EXPECT_EQ(pool, expected.pooled);
    }

    Health health{.hp = 5, .armor = 3};
    health.apply({.hp = 6, .armor = 4});
    // Health may go below zero, but armour stops at 0 although 4 is taken from 3.
    EXPECT_EQ(health.hp, -1);
    EXPECT_EQ(health.armor, 0);
}

// Damage from the pools goes to the last attacker as the kind of attack it made.
TEST(DamageSourceRecord, TheLastAttackerKeepsItsKindOfAttack) {
    const std::pair<DamageType, DamageSourceRefCharacterType> cases[] = {
        {DamageType::Ranged, DamageSourceRefCharacterType::Ranged},
        {DamageType::Melee, DamageSourceRefCharacterType::Melee},
        {DamageType::Fire, DamageSourceRefCharacterType::Other},
        {DamageType::Dash, DamageSourceRefCharacterType::Other}};
    for (const auto& [damageType, kind] : cases) {
        // Fire and dash share the kind Other in the reference, so the exact damage type has to be
        // carried beside it.
        const LastDamagedBy record(40, EntityRefCharacter(3, 2), {}, damageType);
        const DamageSourceWithType source = DamageSourceWithType::lastDamagedBy(record);
        EXPECT_EQ(source.damageType, damageType);
        EXPECT_EQ(source.sourceRef.characterDamageType(), some(kind)) << toText(damageType);
        EXPECT_EQ(source.sourceRef.characterShooterOut().get().character, EntityRefCharacter(3, 2));
    }
}

TEST_F(CombatRecords, WeaponExperienceGrowsByBothMultipliersAndOnlyForWeaponsThatGainIt) {
    rifle.gainsXP = false;
    Technologies techs = Technologies::empty();
    techs.weaponXpGainMultiplier = 2;
    PlayerStats stats;
    stats.addWeaponXP(rifle, 10, techs);
    stats.addWeaponXP(pistol, 4, techs);
    stats.addWeaponXP(pistol, 1, Technologies::empty());
    // The pistol gets the first slot although the rifle was added before it: a weapon without gain
    // takes no slot. Both pistol calls add to one entry, 4 x 0.5 x 2 = 4 and 1 x 0.5 = 0.5,
    // together 4.5.
    EXPECT_EQ(stats.weaponXPs[0].weapon.asset(), &pistol);
    EXPECT_EQ(stats.weaponXPs[0].xp, 4 * 0.5_fp * 2 + 0.5_fp);
    EXPECT_TRUE(stats.weaponXPs[1].weapon.isEmpty()) << "the rifle gains nothing";
}

TEST(WeaponHeatRecord, OverheatingLastsUntilItIsQuiteCold) {
    WeaponHeat heat;
    heat.addHeat(10, 10);
    // Heat added at the limit has no effect: 10 - 9 leaves 1, not 6. The weapon stays overheated
    // at 1 and recovers when the heat reaches 0, which is also its lower bound.
    heat.addHeat(5, 10);
    heat.reduceHeat(9);
    EXPECT_TRUE(heat.isOverheated());
    EXPECT_EQ(heat.heat(), 1);
    heat.reduceHeat(9);
    EXPECT_FALSE(heat.isOverheated());
    EXPECT_EQ(heat.heat(), 0);
}

TEST(ColdRecord, AnIceCubeAbsorbsWhatItCan) {
    const EffectsData::ColdData data{.damageAbsorbedByIceCube = Percentage(0.5_fp)};
    ColdEffectData cold{.iceCubeHealth = 8};
    // Half of 10 goes into the cube, which falls from 8 to 3. The next hit would be absorbed
    // whole, but just 3 are left, so 7 pass through and the cube is gone.
    EXPECT_EQ(cold.calculateDamage(10, data), 5);
    EXPECT_EQ(cold.calculateDamage(10, data, some(Percentage(1))), 7);
    EXPECT_FALSE(cold.frozenInIceCube());
}

TEST(TurretSweep, TurnsRoundOnlyBeyondItsRange) {
    const TurretData data{.kestrum = {.angleRange = {Rotation(-1), Rotation(1)}, .angleSpeed = Rotation(1)}};
    TurretState state(0, true);
    // This step lands exactly on the upper limit of 1, which does not turn the sweep. The next
    // would reach 1.5, so the angle is held at 1 and the direction changes.
    state.addStep(1, data);
    EXPECT_TRUE(state.increasingAngle);
    state.addStep(0.5_fp, data);
    EXPECT_EQ(state.angle, 1);
    EXPECT_FALSE(state.increasingAngle);
}

TEST_F(CombatRecords, ShotIdsComeInABlockForEachCharacter) {
    Frame& f = start();
    spawn(1);
    Character& owner = spawn(2);
    const ShooterRef character = ShooterRefCharacterData{owner.entityRef()};
    const ShooterRef turret = buildTurret(owner).entityRef();
    // The last number of the block. After 29999 the count wraps to 20000 instead of running into
    // the next character's block, and the turret continues it because it shares its owner's
    // counter.
    owner.bulletsFired = 9999;
    EXPECT_EQ(character.getProjectileId(f), 29999);
    EXPECT_EQ(turret.getProjectileId(f), 20000);
    // A shooter with no character behind it draws from a separate count, which the turret joins
    // once its owner is gone: first 0, then 1.
    EXPECT_EQ(ShooterRef(EntityRefMob()).getProjectileId(f), 0);
    f.DestroyCharacter(&owner);
    EXPECT_EQ(turret.getProjectileId(f), 1);
}

TEST_F(CombatRecords, AShotOutlivesItsShooter) {
    Frame& f = start();
    Character& owner = spawn(1, Team::A);
    const Character& enemy = spawn(3, Team::B);
    const Turret& enemyTurret = buildTurret(enemy);
    Turret& turret = buildTurret(owner);
    const ShooterRef byCharacter = ShooterRefCharacterData{owner.entityRef()};
    const ShooterRef byTurret = turret.entityRef();
    const DamageSourceRef source = byCharacter;
    // Compares addresses: the shot must draw from the owner's own generator, not from one with
    // equal state. Once the owner is gone it uses the frame's.
    EXPECT_EQ(&source.rng(f), &owner.rng());
    EXPECT_TRUE(byTurret.isEnemyWithCharacter(f, enemy));
    EXPECT_TRUE(byTurret.isEnemyWithTurret(f, enemyTurret, *enemyTurret.data(f)));
    EXPECT_TRUE(byCharacter == owner.entityRef());
    // Comparing with an entity reference matches character shooters; a turret shooter is unequal
    // even to its own turret.
    EXPECT_FALSE(byTurret == turret.entityRef());

    // A mob's shot strikes anyone, and is the map's doing.
    const ShooterRef byMob = f.CreateMob()->entityRef();
    EXPECT_TRUE(byMob.isEnemyWithCharacter(f, owner));
    EXPECT_TRUE(byMob.isEnemyWithTurret(f, turret, *turret.data(f)));
    for (const auto& [shooter, type] :
         {std::pair(byCharacter, DamageType::Ranged), std::pair(byTurret, DamageType::Turret),
          std::pair(byMob, DamageType::Environment)}) {
        EXPECT_EQ(DamageSourceWithType(shooter).damageType, type) << toText(shooter);
    }

    f.DestroyCharacter(&owner);
    f.DestroyTurret(&turret);
    f.PostSimulateCleanup();
    EXPECT_EQ(&source.rng(f), &f.RNG());
    EXPECT_EQ(&byCharacter.rng(f), &f.RNG());
    EXPECT_EQ(&byCharacter.techs(f), &Technologies::empty());
    // A shooter that no longer exists has no team and is nobody's enemy, unlike a mob, which has
    // no owner either but strikes everyone here.
    for (const ShooterRef& gone : {byCharacter, byTurret}) {
        EXPECT_FALSE(gone.isEnemyWithCharacter(f, enemy));
        EXPECT_FALSE(gone.isEnemyWithTurret(f, enemyTurret, *enemyTurret.data(f)));
        EXPECT_TRUE(gone.team(f).isNone());
    }
}

TEST_F(CombatRecords, ATurretsDamageGoesToItsOwnerWithTheWeaponHeldNow) {
    Frame& f = start();
    Character& owner = spawn(1);
    const auto source = DamageSourceRef::turret(buildTurret(owner).entityRef());
    // The weapon is set after the source was made, so finding the rifle shows that it is read when
    // the attacker is asked for.
    owner.inventory.ranged.weapon = &rifle;
    EXPECT_EQ(source.attackerOut(f).get().character, owner.entityRef());
    EXPECT_EQ(source.attackerOut(f).get().holdingWeapon.asset(), &rifle);
    f.DestroyCharacter(&owner);
    EXPECT_TRUE(source.attackerOut(f).isNone());
}

TEST_F(CombatRecords, ABuiltTurretNeedsItsBodyAndItsData) {
    Frame& f = start();
    Turret& turret = buildTurret(spawn(1, Team::B));
    const BotAttackTarget target(turret);
    EXPECT_EQ(target.valueOut(f).get().team, Team::B);

    // Without its data the turret has no parent and cannot be targeted, but it is not destroyed,
    // and its body can still be reached.
    turretBody.maybeTurret = None;
    EXPECT_EQ(turret.data(f), nullptr);
    EXPECT_TRUE(turret.getParent(f).isNone());
    EXPECT_TRUE(target.valueOut(f).isNone());
    EXPECT_TRUE(turret.isLive());

    AnchorableBody* body = turret.anchorableBodyOut(f);
    body->transform2D.position = {1, 2};
    const BotMovementTarget destination = body->entityRef();
    EXPECT_EQ(destination.position(f), FPVector2(1, 2));
    f.DestroyAnchorableBody(body);
    EXPECT_EQ(destination.position(f), FPVector2::zero);
    // findParent just reports that the body is gone, whereas getParent also destroys the turret,
    // so it has to be asked last. The data is still missing here, so it is the lost body that
    // makes the difference.
    EXPECT_TRUE(turret.findParent(f).isNone());
    EXPECT_TRUE(turret.isLive());
    EXPECT_TRUE(turret.getParent(f).isNone());
    EXPECT_FALSE(turret.isLive());
}

TEST_F(CombatRecords, AMapTurretStandsFreeOrOnTheMapsOwnBody) {
    extras.turrets = {{.kestrum = {.team = some(Team::A)}}, {.maybeAnchorableBodyIndex = some(0)}};
    Frame& f = start();
    Turret& standing = *f.CreateTurret();
    Turret& mounted = *f.CreateTurret();
    mounted.typeData = TurretIndex{1};
    AnchorableBody* body = f.CreateAnchorableBody();

    // A free turret does have a parent value, with a null body; None is kept for a turret whose
    // body cannot be found.
    EXPECT_EQ(standing.getParent(f).get().body, nullptr);
    EXPECT_EQ(mounted.getParent(f).get().body, body);
    // A body marked as created during play no longer matches the map's index 0, so the mounted
    // turret loses its parent.
    body->idx = AnchorableBody::DYNAMICALLY_INITIALIZED;
    EXPECT_TRUE(mounted.getParent(f).isNone());

    EXPECT_FALSE(standing.isEnemyWith(f, extras.turrets[0], spawn(1, Team::A)));
    // Having no team makes a character or turret an enemy of this team A turret, but a turret is
    // never its own enemy.
    EXPECT_TRUE(standing.isEnemyWith(f, extras.turrets[0], spawn(2)));
    EXPECT_TRUE(standing.isEnemyWith(f, extras.turrets[0], mounted));
    EXPECT_FALSE(standing.isEnemyWith(f, extras.turrets[0], standing));
}

} // namespace
} // namespace detrix
