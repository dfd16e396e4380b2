/*
 * Plays short duels in the simulation to pin down how shock, cold and fire build up on a
 * character, what they do at their thresholds and how they end. Technologies, assets and extra
 * players are set up before start(); after it a test hits the target, advances the simulation with
 * step() and reads meters, hp and events. Events stay gathered across steps, so an expected list
 * covers a test's whole course and also proves which hits showed nothing. Some tests write state
 * directly, such as a particle's life or a fire without a source, to reach a case that hits alone
 * would not give.
 */
#include "sim/data/assets/ability_data.h"
#include "sim/systems/combat/duel.h"
#include "sim/systems/effects/fire_system.h"

namespace detrix {
namespace {

using enum CharacterEffectType;
using testing::Contains;
using testing::ElementsAre;

class StatusEffects : public Duel {
protected:
    Character& victim() { return character(1); }
    // The last argument of hit carries the shock, cold and fire strengths in that order. Damage is
    // 0 in these three helpers, so any hp lost after them comes from the effect and not from the
    // hit.
    void shock(FP strength) { hit(victim(), shotBy(0), 0, {some(strength), None, None}); }
    void chill(FP strength) { hit(victim(), shotBy(0), 0, {None, some(strength), None}); }
    void scorch(FP strength) { hit(victim(), shotBy(0), 0, {None, None, some(strength)}); }

    std::vector<CharacterEffectType> effectsShown() {
        std::vector<CharacterEffectType> types;
        for (const auto& event : events<EventCharacterEffect>()) types.push_back(event.type);
        return types;
    }

    // Returns whatever sits in slot 0, which is the new particle only if that slot was free or was
    // the one replaced. Callers that change the result must therefore start without live
    // particles.
    FireParticle& dropParticle(FPVector2 at) {
        FireSystem::spawnParticle(f(), at, Layers::FRONT, {}, shotBy(0));
        return f().Entities().fireParticles[0];
    }
};

TEST_F(StatusEffects, QuickShocksStunOnceButAllFillTheMeter) {
    techs(1).shockResistanceMultiplierChange = Percentage(0.5_fp);
    start();
    // Resistance halves each shock: 40 and 40 leave 20 + 20 = 40 on the meter, and 120 adds 60 to
    // reach exactly 100. Only going above 100 counts as an overflow.
    shock(40);
    shock(40);
    EXPECT_THAT(effectsShown(), ElementsAre(ShortShock));
    EXPECT_EQ(victim().shockEffectData.meter, 40);
    shock(120);
    EXPECT_THAT(effectsShown(), ElementsAre(ShortShock)) << "a meter filled to the brim has not overflowed";
    EXPECT_EQ(victim().shockEffectData.meter, 100);

    // The first shot fails because the short stun still holds; five steps later the same press
    // takes 25 hp from the other player.
    fire(1);
    EXPECT_EQ(hp(0), 100);
    step(5);
    fire(1);
    EXPECT_EQ(hp(0), 75);
    step(60);
    EXPECT_EQ(victim().shockEffectData.meter, 0);
}

TEST_F(StatusEffects, TheAttackersTechnologiesStrengthenEachEffectAndTheIceOneColdOnly) {
    techs(0).effectStrengthMultiplierChange = Percentage(0.5_fp);
    techs(0).iceWeaponEffectStrengthMultiplierChange = Percentage(1);
    start();
    hit(victim(), shotBy(0), 0, {some(FP(10)), some(FP(10)), some(FP(10))});
    EXPECT_EQ(victim().shockEffectData.meter, 15);
    // The two bonuses multiply instead of adding up: 10 * 1.5 * 2 = 30, where a sum would give 25.
    EXPECT_EQ(victim().coldEffectData.meter, 30);
    EXPECT_EQ(victim().fireEffectData.meter, 15);
}

TEST_F(StatusEffects, TheTargetsResistancesWeakenColdAndFireAlikeAndTouchingFire) {
    techs(1).coldResistanceMultiplierChange = techs(1).fireResistanceMultiplierChange = Percentage(0.5_fp);
    start();
    chill(40);
    scorch(10);
    EXPECT_EQ(victim().coldEffectData.meter, 20);
    EXPECT_EQ(victim().fireEffectData.meter, 5);

    // Clears what the two hits left, so the fire meter read below comes from touching the particle
    // alone.
    victim().coldEffectData = {};
    victim().fireEffectData = {};
    dropParticle(position(1) + FPVector2{0, 0.5_fp});
    step();
    EXPECT_THAT(victim().fireEffectData.meter, IsAbout(1.667_fp, 0.05_fp));
    ASSERT_TRUE(victim().lastDamagedBy.isSome());
    EXPECT_EQ(victim().lastDamagedBy->damageType, DamageType::Fire);
}

TEST_F(StatusEffects, EachEffectCountsItsQuestForTheAttacker) {
    start();
    shock(101);
    scorch(30);
    // Lets the fire catch before cold arrives. The freezing hit comes last since fire eats away
    // cold, and 100 fills the meter in one go.
    step();
    chill(100);
    std::vector<StandardQuestType> quests;
    for (const EventStandardQuest& quest : events<EventStandardQuest>()) {
        // The target's quests raise the same event, so only the attacker's are kept.
        if (quest.playerId == id(0)) quests.push_back(quest.type);
    }
    EXPECT_THAT(quests, testing::IsSupersetOf({StandardQuestType::StunEnemies, StandardQuestType::FreezeEnemies,
                                               StandardQuestType::SetEnemiesOnFire}));
}

TEST_F(StatusEffects, ASwingsColdIsCreditedAsMelee) {
    start();
    const DamageSourceRefCharacterData swing{character(0).entityRef(), DamageSourceRefCharacterType::Melee, &pistol};
    // Even a hit with 0 damage sets the credit when it carries an effect, and the type must stay
    // Melee instead of being derived from the cold.
    hit(victim(), {DamageType::Melee, DamageSourceRef::character(swing)}, 0, {None, some(FP(10)), None});
    ASSERT_TRUE(victim().lastDamagedBy.isSome());
    EXPECT_EQ(victim().lastDamagedBy->damageType, DamageType::Melee);
}

TEST_F(StatusEffects, AShockMeterEmptiesOnTheStepItsResetTimeComes) {
    start();
    shock(40);
    // The boundary is exact: the meter is untouched after 59 steps and is emptied as a whole on
    // the 60th, with no gradual decay.
    step(59);
    EXPECT_EQ(victim().shockEffectData.meter, 40);
    step();
    EXPECT_EQ(victim().shockEffectData.meter, 0);
}

TEST_F(StatusEffects, AFireWithoutAKnownSourceLeavesNobodyCredited) {
    start();
    // This hit gives the target an attacker to forget. The fire is then lit by writing its fields,
    // which leaves its source unset, and the burn must overwrite the earlier credit with none.
    hit(victim(), shotBy(0), 1);
    victim().fireEffectData.meter = 30;
    victim().fireEffectData.isOnFire = true;
    step();
    EXPECT_TRUE(victim().lastDamagedBy.isNone());
}

TEST_F(StatusEffects, AnOverflowingShockEmptiesTheMeter) {
    start();
    shock(40);
    // 40 + 70 = 110 passes 100, and the excess 10 is not carried over.
    shock(70);
    EXPECT_EQ(victim().shockEffectData.meter, 0);
}

TEST_F(StatusEffects, OverflowingShockStunsLongAndLeavesImmunity) {
    start();
    shock(101);
    step(29);
    EXPECT_TRUE(victim().isStunned(f()));
    // 89 steps after the first stun a new overflow still does nothing; one step later, at 90, it
    // stuns again. The two LongShock entries prove that the middle shock was ignored.
    step(60);
    shock(101);
    EXPECT_FALSE(victim().isStunned(f()));
    step();
    shock(101);
    EXPECT_THAT(effectsShown(), ElementsAre(LongShock, LongShock));
}

TEST_F(StatusEffects, FullColdMeterFreezesIntoACubeThatShieldsAndMelts) {
    start();
    chill(60);
    chill(40);
    // Strikes someone who is already frozen, as 60 + 40 has filled the meter. It adds no second
    // event to the list checked at the end.
    chill(40);
    ASSERT_TRUE(victim().frozenInIceCube());
    hit(victim(), shotBy(0), 40);
    // Half of the 40 damage gets through the cube: 100 - 20 = 80.
    EXPECT_EQ(hp(1), 80);
    EXPECT_EQ(victim().coldEffectData.iceCubeHealth, 80);

    // Brackets the melting time: still frozen after 47 steps, defrosted by the 49th.
    step(47);
    EXPECT_TRUE(victim().frozenInIceCube());
    step(2);
    EXPECT_THAT(effectsShown(), ElementsAre(ColdHit, FrozeIntoCube, Defrost));
    EXPECT_EQ(victim().coldEffectData.meter, 0);
}

TEST_F(StatusEffects, FireMeltsTheIceCubeOfOneWhoTouchesItFaster) {
    addPlayer({20, 0});
    start();
    for (const int who : {1, 2}) {
        // Both characters get identical hits, so the particle dropped on the first is the only
        // thing that can make their cubes differ.
        for (const int strength : {60, 40, 40}) hit(character(who), shotBy(0), 0, {None, some(FP(strength)), None});
        ASSERT_TRUE(character(who).frozenInIceCube());
    }
    dropParticle(position(1));
    step();
    for (const int who : {1, 2}) hit(character(who), shotBy(0), 0, {None, None, some(FP(10))});
    step();
    const FP touching = character(1).coldEffectData.iceCubeHealth;
    const FP apart = character(2).coldEffectData.iceCubeHealth;
    EXPECT_LT(apart, 90);
    EXPECT_THAT(apart - touching, IsAbout(5 * f().DeltaTime(), 0.001_fp));
}

TEST_F(StatusEffects, ColdWearsOffAfterAWhileOrAtOnceInFire) {
    start();
    chill(50);
    step(29);
    EXPECT_EQ(victim().coldEffectData.meter, 50);
    // Cold first holds its full value for a while and then drains gradually, unlike shock, which
    // drops at once.
    step(30);
    EXPECT_THAT(victim().coldEffectData.meter, IsAbout(30, 0.1_fp));
    // Cold and fire cancel out. The 45 wipes out the roughly 30 of cold left, and what remains is
    // too weak to burn, though a fire of 40 on a warm target does.
    scorch(45);
    step();
    EXPECT_EQ(victim().coldEffectData.meter, 0);
    EXPECT_FALSE(victim().fireEffectData.isOnFire);
}

TEST_F(StatusEffects, SmallFireBurnsOutAndItsKillGoesToWhoLitIt) {
    addPlayer({20, 0});
    start();
    scorch(40);
    // Leaves this character 2 hp, so the burning and not the hit makes the kill that must be
    // credited to the shooter.
    hit(character(2), shotBy(0), 98, {None, None, some(FP(40))});
    step(70);
    EXPECT_FALSE(victim().fireEffectData.isOnFire);
    EXPECT_THAT(FP(hp(1)), IsAbout(90, 1));
    EXPECT_EQ(f().GetAllFireParticles().count(), 0);
    EXPECT_EQ(character(0).stats(f()).kills, 1);
}

TEST_F(StatusEffects, BigFireShedsParticlesUntilWaterPutsItOut) {
    addAssets("water: {type: ExtinguishFireData}");
    addTrigger({30, 1}, {2, 2}, "water");
    start();
    scorch(100);
    step(16);
    ASSERT_EQ(f().GetAllFireParticles().count(), 1);

    place(1, {30, 0});
    // Moves the particle into the water as well, so one step has to put out both the character and
    // the loose fire.
    f().Entities().fireParticles[0].transform2D.position = {31.5_fp, 1};
    step();
    EXPECT_FALSE(victim().fireEffectData.isOnFire);
    EXPECT_THAT(effectsShown(), Contains(FireExtinguished));
    EXPECT_EQ(f().GetAllFireParticles().count(), 0);
}

TEST_F(StatusEffects, FlamethrowerSetsItsTargetAlight) {
    arm<FireParticleAttackData>("{velocityRange: 8}");
    pistol.barrelOffset = {1, 0};
    pistol._betweenAttacks.time = Duration(0);
    participants[1].feet = {2.5_fp, 0};
    start();
    controls().ranged = true;
    ASSERT_TRUE(stepUntil([&] { return victim().fireEffectData.isOnFire; }, 30));
    EXPECT_EQ(victim().fireEffectData.fireSource.character, character(0).entityRef());
}

TEST_F(StatusEffects, FireSpreadsBetweenCharactersThatPassThroughEachOther) {
    // Without the configured layers the characters can overlap instead of being pushed apart,
    // which the position check at the end confirms.
    asset<SimulationConfig>("simulation").layers.clear();
    addPlayer({10.25_fp, 0});
    addPlayer({20, 0});
    addPlayer({20.25_fp, 0});
    start();
    scorch(50);
    // Lights the later character of the second pair, while the first pair is lit at its earlier
    // one. Spreading must not depend on the order in which characters are visited.
    hit(character(4), shotBy(0), 0, {None, None, some(FP(50))});
    step(10);
    EXPECT_TRUE(character(2).fireEffectData.isOnFire);
    EXPECT_TRUE(character(3).fireEffectData.isOnFire) << "fire passes both ways";
    EXPECT_EQ(character(2).fireEffectData.fireSource.character, character(0).entityRef());
    EXPECT_THAT(position(2).x, IsAbout(10.25_fp, 0.01_fp));
}

TEST_F(StatusEffects, NewParticleReplacesTheWeakestWhenAllSlotsAreTaken) {
    start();
    for (int count = 0; count < FireParticle::MAX_COUNT; ++count) dropParticle({-20, 5});
    // The reference names the slot, not the particle: after the replacement it reads the new one,
    // while the entity ref taken before no longer resolves.
    FireParticle& weakest = f().Entities().fireParticles[7];
    weakest.life = 1;
    const EntityRefFireParticle before = weakest.entityRef();
    dropParticle({-30, 5});
    EXPECT_FALSE(f().FireParticleExists(before));
    EXPECT_EQ(weakest.transform2D.position.x, -30);
}

TEST_F(StatusEffects, AParticleGoesOnTheStepItsLifeRunsOutAndTheFirstOfTheWeakestIsReplaced) {
    start();
    // Life equal to one step's time reaches exactly zero, which already counts as run out.
    dropParticle({-20, 5}).life = f().DeltaTime();
    step();
    EXPECT_EQ(f().GetAllFireParticles().count(), 0);

    for (int count = 0; count < FireParticle::MAX_COUNT; ++count) dropParticle({-20, 5});
    // With all lives equal, the lowest slot has to lose the tie.
    for (FireParticle& particle : f().GetAllFireParticles()) particle.life = 5;
    dropParticle({-30, 5});
    EXPECT_EQ(f().Entities().fireParticles[0].transform2D.position.x, -30);
}

TEST_F(StatusEffects, LizardEatsParticlesAndThoseItLetsGoHurt) {
    addAssets("lizard: {type: CharacterAbilityFireLizard, Settings: {_duration: 10s, heal: 5, damage: 15}}");
    hero.ability = &asset<CharacterAbility>("lizard");
    techs(0).fireLizardHealMultiplierChange = techs(0).fireLizardAbilityDamageMultiplierChange = Percentage(1);
    start();
    // Switches the ability on directly, with an end far beyond the two steps played.
    character().ability = CharacterAbilityState(true, f().NumberGame() + 600);
    dropParticle(position(0));
    step();
    // The bonus of 1 doubles the healing: 100 + 5 * 2 = 110, so eating may lift hp above its
    // starting value.
    EXPECT_EQ(hp(0), 110);
    EXPECT_EQ(f().GetAllFireParticles().count(), 0);

    // Marking the particle as the lizard's makes it hurt on touch by the ability's damage, also
    // doubled: 100 - 15 * 2 = 70.
    dropParticle(position(1)).fireLizard = character().entityRef();
    step();
    EXPECT_EQ(hp(1), 70);
}

} // namespace
} // namespace detrix
