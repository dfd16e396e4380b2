/*
 * Runs a headless Defender match and shows its mobs through a MobController, checking views, aim,
 * tints, effects, sounds and damage numbers. Data flows one way: match->step() advances the frame,
 * and controller.update() then makes, moves or releases views to agree with it. The controller's
 * event handlers act on views that exist already, so each test calls update() before it sends an
 * event or asks for a view. The match and the engine's clock advance separately, which lets a test
 * move one and hold the other.
 */
#include "game/components/projectiles/pooled_particles_controller.h"
#include "game/match/mobs/mob_controller.h"
#include "game/sounds/sound_system.h"
#include "game/support/game_test.h"
#include "platform/engine/audio/audio_source.h"
#include "platform/engine/loop/time.h"
#include "progression/data/assets/game_config_asset.h"
#include "progression/data/assets/weapon_data_asset.h"
#include "sim/data/assets.h"
#include "sim/headless/bot_match.h"
#include "sim/state/frame.h"
#include "sim/state/frame_exts.h"

namespace game {
namespace {

using testing::IsEmpty;

// `match` stays null until start() is called, so a test that uses f() has to call start() first.
// The weapon test needs only the database and skips it.
class MobViewsTest : public DatabaseTest {
protected:
    /// A Defender match that has run until mobs are about.
    void start() {
        match = std::make_unique<BotMatch>(KestrumDB::content(), BotMatchSettings{"bastion", GameMode::Defender, 5});
        // The first mobs take a while to appear; the bound of 3000 steps ends the wait if none
        // ever do.
        for (int i = 0; i < 3000 && match->frame().GetAllMobs().count() == 0; ++i) match->step();
        ASSERT_GT(match->frame().GetAllMobs().count(), 0);
    }

    const Frame& f() const { return match->frame(); }

    Handle<GameConfigAsset> config = GameConfigAsset::instance();
    PooledParticlesController particles{BakedParticlesSO::Init(*create<BakedParticlesSO>())};
    std::unique_ptr<BotMatch> match;
};

TEST_F(MobViewsTest, AMobWeaponAimsByItsHeightAndAUnknownAttackReachesTwentyFive) {
    struct Case {
        FPVector2 end;
        float degrees;
    };
    // The angle depends on the height and on the distance sideways, not on the side: {-5, 5} and
    // {5, 5} both give -45. Left and right are told apart by mirroring the view, not by the angle.
    // Up is negative.
    for (const auto& c : {Case{{0, 5}, -90}, Case{{0, -5}, 90}, Case{{5, 0}, 0}, Case{{-5, 0}, 0}, Case{{-5, 5}, -45},
                          Case{{5, 5}, -45}}) {
        EXPECT_NEAR(components::Mob::weaponAngle({}, c.end), c.degrees, 1e-3)
            << c.end.x.asFloat() << ", " << c.end.y.asFloat();
    }
    // These make sure that the loop met both kinds of weapon; without them it would pass on a
    // database that had neither.
    bool sawRay = false, sawOther = false;
    for (const auto& asset : KestrumDB::AllOf<RangedWeaponDataAsset>()) {
        const RangedWeaponData* weapon = &asset->Settings();
        const auto* attack = weapon->projectile_(ThreeAType::A);
        const FP range = components::Mob::weaponRange(*weapon);
        // A ray weapon reaches as far as its own attack says, and an attack that is neither ray
        // nor projectile gets 25. Projectile weapons are passed over here.
        if (const auto* ray = assetCast<InstantRayAttackData>(attack)) {
            sawRay = true;
            EXPECT_EQ(range, ray->range) << weapon->guid;
        } else if (!assetCast<ProjectileAttackData>(attack)) {
            sawOther = true;
            EXPECT_EQ(range, FP(25)) << weapon->guid;
        }
    }
    EXPECT_TRUE(sawRay && sawOther);
}

TEST_F(MobViewsTest, EveryMobHasAViewThatFollowsItAndGoesBackToItsPoolWhenItIsGone) {
    start();
    MobController controller(particles, config->charactersData, {}, tracker);
    // The first update makes a view for each mob in the frame. None means that no mob is marked as
    // the assassin's target.
    controller.update(match->game(), EntityRefMob::None);
    ASSERT_EQ(controller.activeCount(), f().GetAllMobs().count());
    // Mobs may come and go during these steps, so the counts are compared again afterwards.
    for (int i = 0; i < 60; ++i) {
        match->step();
        controller.update(match->game(), EntityRefMob::None);
        step(1, 1 / 30.f);
    }
    ASSERT_EQ(controller.activeCount(), f().GetAllMobs().count());
    ASSERT_GT(controller.activeCount(), 0u);
    for (const auto& mob : f().GetAllMobs()) {
        const auto view = controller.viewOf(mob.entityRef());
        ASSERT_TRUE(view);
        // The view stands exactly where the frame has the mob, without easing behind it.
        EXPECT_FLOAT_EQ(view->transform().position().x, mob.transform2D.position.x.asFloat());
        EXPECT_EQ(view->healthStatus().value().hp, mob.health.hp);
        // Facing is shown by the sign of the x scale.
        EXPECT_EQ(view->visuals->localScale().x > 0, mob.isFacingRight);
    }

    // The view stays through the event of its death and goes at the next update in which the mob is gone.
    const detrix::Mob dead = *f().GetAllMobs().begin();
    // Kept from before the death, because the controller stops handing the view out once the mob
    // is gone, and the last check still needs it.
    const auto view = controller.viewOf(dead.entityRef());
    // Heard from where it falls.
    SoundSystem::create(RxVal<>::a(some(Viewport{ViewportDeployment{view->transform().position().xy()}})), {});
    // Counts every source that is playing, whatever it plays, so only the difference between two
    // calls tells anything.
    const auto playing = [] {
        const auto sources = findObjectsOfType<AudioSource>();
        return std::count_if(sources.begin(), sources.end(), [](const auto& source) { return source->isPlaying(); });
    };
    // A view with no death sound would make the count below meaningless.
    ASSERT_TRUE(view->death);
    const auto heard = playing();
    // The event plays the death but does not hide the view; only an update does that.
    controller.onMobDied({.mob = dead.entityRef(), .mobData = dead.data.asset(), .position = dead.transform2D.position},
                         match->game());
    EXPECT_EQ(playing(), heard + 1) << "its death";
    EXPECT_TRUE(view->node().activeSelf());
    // Steps until the frame drops the mob, and updates only while it is still there. The
    // controller has thus not yet seen a frame without it when the loop ends.
    for (int i = 0; i < 6000 && f().MobExists(dead.entityRef()); ++i) {
        match->step();
        if (f().MobExists(dead.entityRef())) controller.update(match->game(), EntityRefMob::None);
    }
    ASSERT_FALSE(f().MobExists(dead.entityRef()));
    EXPECT_TRUE(controller.viewOf(dead.entityRef())) << "until the next update";
    controller.update(match->game(), EntityRefMob::None);
    EXPECT_FALSE(controller.viewOf(dead.entityRef()));
    // The node is switched off, not destroyed, so the handle taken earlier can still be asked.
    EXPECT_FALSE(view->node().activeSelf()) << "released to its pool";
}

TEST_F(MobViewsTest, TheAssassinMarkShowsOnlyOnceTheTargetChangesAfterItsViewExists) {
    start();
    MobController controller(particles, config->charactersData, {}, tracker);
    const EntityRefMob target = (*f().GetAllMobs().begin()).entityRef();
    // The mob is already the target when its view is made, and this alone does not show the mark.
    controller.update(match->game(), target);
    const auto view = controller.viewOf(target);
    ASSERT_TRUE(view);
    EXPECT_FALSE(view->assassinBeingTargetedIndicator->activeSelf()) << "made in the same update";
    // Dropping the target and choosing it again gives the controller a change to react to, now
    // that the view exists.
    controller.update(match->game(), EntityRefMob::None);
    controller.update(match->game(), target);
    EXPECT_TRUE(view->assassinBeingTargetedIndicator->activeSelf());
    controller.update(match->game(), EntityRefMob::None);
    EXPECT_FALSE(view->assassinBeingTargetedIndicator->activeSelf());
}

TEST_F(MobViewsTest, AHitTintsBeforeALongShockAndAShockBeforeTheCold) {
    start();
    MobController controller(particles, config->charactersData, {}, tracker);
    controller.update(match->game(), EntityRefMob::None);
    // A copy, so that the shock and cold set below do not touch the match; spriteColor judges the
    // mob it is handed.
    detrix::Mob mob = *f().GetAllMobs().begin();
    const auto view = controller.viewOf(mob.entityRef());
    // Shock and cold are both in force from here on, and each colour is reached by ending the one
    // that ranks above it: hit, shock, cold, then white.
    mob.shockEffectData.longShock = true;
    mob.shockEffectData.lastHitFrame = f().NumberGame();
    mob.shockEffectData.shockedUntilFrame = f().NumberGame() + 600;
    mob.coldEffectData.meter = mob.data.asset()->effects().coldData.maxMeter;
    const auto& hit = config->charactersData.gettingHitData;

    view->damaged({.mob = mob.entityRef()}, config->charactersData);
    EXPECT_EQ(view->spriteColor(f(), mob, config->charactersData), hit.color);
    // Only the engine's clock moves past the hit's cooldown. The match is not stepped, so the game
    // frame still equals lastHitFrame and the shock has not advanced from its first colour.
    step(1, hit.cooldown.seconds() + 0.01f);
    EXPECT_EQ(view->spriteColor(f(), mob, config->charactersData), view->shockColorStart) << "the shock's phase is 0";
    // A shock that lasts until the current frame counts as over.
    mob.shockEffectData.shockedUntilFrame = f().NumberGame();
    const auto cold = config->charactersData.coldTintColors.calculateColor(mob.coldEffectData.meter,
                                                                           mob.data.asset()->effects().coldData);
    // The tint is optional, so it is checked before its colour is taken.
    ASSERT_TRUE(cold.isSome());
    EXPECT_EQ(view->spriteColor(f(), mob, config->charactersData), cold.get());
    // With an empty meter no tint is left and the sprite keeps its own colours.
    mob.coldEffectData.meter = 0;
    EXPECT_EQ(view->spriteColor(f(), mob, config->charactersData), Color::white);
}

TEST_F(MobViewsTest, EveryEffectTypePlaysAndAnUnknownOneIsAnError) {
    start();
    MobController controller(particles, config->charactersData, {}, tracker);
    controller.update(match->game(), EntityRefMob::None);
    const EntityRefMob ref = (*f().GetAllMobs().begin()).entityRef();
    const auto view = controller.viewOf(ref);
    // Walks the values from 0 up to Healed, so it covers all the types only as long as Healed is
    // the highest.
    for (int type = 0; type <= static_cast<int>(MobEffectType::Healed); ++type)
        controller.onMobEffect({.mob = ref, .type = static_cast<MobEffectType>(type)}, match->game());
    // Goes to the view directly. 40 matches no type, and the view has to throw instead of ignoring
    // it.
    EXPECT_THROW(view->effect({.mob = ref, .type = static_cast<MobEffectType>(40)}, config->charactersData),
                 ArgumentOutOfRangeException);
}

TEST_F(MobViewsTest, DamageFromSomethingOtherThanAPlayerShowsNoNumber) {
    start();
    std::vector<std::int32_t> numbers;
    MobController::Collaborators collaborators;
    // Finds no attacker for anyone, as when the damage did not come from a player.
    collaborators.findAttacker = [](EntityRefCharacter) { return Option<MobController::Attacker>(); };
    collaborators.spawnDamageNumber = [&](std::int32_t damage, Vector2, IndicatorType, EntityRefCharacter,
                                          EntityRefMob) { numbers.push_back(damage); };
    MobController controller(particles, config->charactersData, collaborators, tracker);
    controller.update(match->game(), EntityRefMob::None);
    const EntityRefMob ref = (*f().GetAllMobs().begin()).entityRef();
    // The event names no attacker. The 12 would end up in `numbers` if a number were spawned all
    // the same.
    controller.onMobDamaged({.mob = ref, .damage = 12}, match->game());
    EXPECT_THAT(numbers, IsEmpty());
    // hitCooldown() is a moment on the engine's clock, not a duration: later than now means that
    // the hit is still showing.
    EXPECT_GT(controller.viewOf(ref)->hitCooldown(), Time::time()) << "the mob still shows the hit";
}

// A map turret looks hostile until it knows who watches it.
TEST_F(MobViewsTest, AMapTurretLooksHostileUntilItKnowsItsViewer) {
    // Spawned from the template alone, with no viewer given, so this is the state the template
    // itself sets up.
    const auto turret = spawn("extends: templates/world/turret");
    EXPECT_TRUE(turret->find("Arm/Hostile")->activeSelf());
    EXPECT_FALSE(turret->find("Arm/Friendly")->activeSelf());
}

} // namespace
} // namespace game
