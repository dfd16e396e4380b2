/*
 * Follows shots from the simulation to the screen: projectile views, instant rays, impacts, sound,
 * camera shake and damage indicators. The fixture joins a seeded bot match to a
 * ProjectilesController, and a test either plays the match until something happens or hands the
 * controller an event it built itself. Views and impacts are then looked up among the scene's
 * objects, counting those active in the hierarchy. The static switch that hides projectiles is
 * shared by all tests here, so the fixture sets it on both sides of each one.
 */
#include "game/character/appearance.h"
#include "game/components/effects/indicator.h"
#include "game/components/items/weapon_item.h"
#include "game/components/match_effects.h"
#include "game/components/projectiles/projectiles_controller.h"
#include "game/match/camera/crosshair.h"
#include "game/match/controller/game_controller.h"
#include "game/match/player/camera_shake_controller.h"
#include "game/sounds/sound_system.h"
#include "game/support/game_test.h"
#include "platform/engine/animation/camera_shaker.h"
#include "platform/engine/audio/audio_source.h"
#include "platform/engine/render/components/camera.h"
#include "platform/engine/text/world_text.h"
#include "progression/data/assets/game_config_asset.h"
#include "progression/data/assets/world_assets.h"
#include "sim/data/assets.h"
#include "sim/headless/bot_match.h"
#include "sim/state/events/event_types.h"
#include "sim/state/frame.h"
#include "sim/systems/detrix_game.h"

namespace game {
namespace {

/// A bot match with the shots of the match on screen.
class ProjectilesTest : public DatabaseTest {
protected:
    // Set again in the destructor because two tests turn this static switch off, and the value
    // would otherwise outlive them.
    ProjectilesTest() { GameController::Init::runProjectilesController() = true; }
    ~ProjectilesTest() override { GameController::Init::runProjectilesController() = true; }

    // Must run before a test touches match or controller, which are null until then. The fixed
    // seed makes the bots play the same match on each run.
    void start(GameMode mode = GameMode::TeamDeathmatch, int seed = 3) {
        const auto pairs = playablePairs(KestrumDB::content());
        const auto pair = std::find_if(pairs.begin(), pairs.end(), [&](const auto& p) { return p.second == mode; });
        match = std::make_unique<BotMatch>(KestrumDB::content(), BotMatchSettings{pair->first, mode, seed});
        controller = std::make_unique<ProjectilesController>(sounds, particles, shake, baked);
    }

    /// Steps until `done` holds, at most `limit` steps.
    template <class Done>
    bool playUntil(Done done, int limit = 3000) {
        // One round steps the simulation, then the controller that mirrors it, then the particles,
        // and last the engine by 1/30 s. The condition is tested after all four, so it sees views
        // that already match the frame. The default limit comes to 100 s of engine time.
        for (int i = 0; i < limit; ++i) {
            match->step();
            controller->update(match->game());
            particles.update();
            step(1, 1 / 30.f);
            if (done()) return true;
        }
        return false;
    }

    const Frame& f() const { return match->frame(); }
    int liveProjectiles() const {
        int count = 0;
        for ([[maybe_unused]] const Projectile& p : f().GetAllProjectiles()) ++count;
        return count;
    }
    // The search can also return objects whose node is switched off, so those are dropped and the
    // rest are the impacts on show.
    static std::vector<Handle<ObjectHitParticles>> activeImpacts() {
        auto impacts = findObjectsOfType<ObjectHitParticles>();
        std::erase_if(impacts, [](const auto& impact) { return !impact->node().activeInHierarchy(); });
        return impacts;
    }
    static std::vector<Handle<WeaponProjectile>> activeViews() {
        auto views = findObjectsOfType<WeaponProjectile>();
        std::erase_if(views, [](const auto& view) { return !view->node().activeInHierarchy(); });
        return views;
    }

    // Declaration order matters from here on: shake reads the CameraShaker of this camera, and
    // particles is built from baked. Match and controller come last, so they are destroyed before
    // the objects handed to the controller.
    Handle<Camera> camera = spawn("{position: [0, 0, -300], Camera: {}, CameraShaker: {}}")->getComponent<Camera>();
    SoundSystem& sounds = SoundSystem::create(RxVal<>::a(some(Viewport{ViewportDeployment{}})), {});
    BakedParticlesSO::Init baked{*create<BakedParticlesSO>()};
    PooledParticlesController particles{baked};
    CameraShakeController shake{camera->getComponent<CameraShaker>(), 50, {}, tracker};
    std::unique_ptr<BotMatch> match;
    std::unique_ptr<ProjectilesController> controller;
};

// Walks the whole content database, so a new weapon, shot, ray, impact or item without its look
// fails here under its own name. The ASSERT lines guard the dereferences that follow them.
TEST_F(ProjectilesTest, EveryWeaponShotImpactAndItemHasItsLook) {
    for (const auto& weapon : KestrumDB::AllOf<RangedWeaponDataAsset>()) {
        SCOPED_TRACE(weapon->name());
        const auto item = weapon->weaponTemplate.get();
        ASSERT_TRUE(item);
        EXPECT_TRUE(item->renderer && item->soundShoot && item->soundReload && item->soundEmptyClip);
        EXPECT_TRUE(weapon->crosshair.get());
        EXPECT_TRUE(weapon->inventorySprite);
    }
    for (const auto& shot : KestrumDB::AllOf<ProjectileAttackDataAsset>())
        EXPECT_TRUE(shot->template_.get()) << shot->name();
    for (const auto& ray : KestrumDB::AllOf<InstantRayAttackDataAsset>())
        EXPECT_TRUE(ray->template_.get()) << ray->name();
    for (const auto& impact : KestrumDB::AllOf<ImpactDataAsset>()) {
        const auto look = impact->template_.get();
        ASSERT_TRUE(look) << impact->name();
        // An impact may deliberately show nothing, but then it has to say so through isEmpty.
        // Lacking both the flag and the particles is an error.
        EXPECT_TRUE(look->isEmpty || look->particles) << impact->name();
    }
    for (const auto& item : KestrumDB::AllOf<ItemTypeDataAsset>()) {
        const auto look = item->template_.get();
        ASSERT_TRUE(look) << item->name();
        EXPECT_TRUE(look->renderer->sprite) << item->name();
    }
}

TEST_F(ProjectilesTest, EachProjectileHasAViewThatFollowsItAndGoesBackOnceItLingered) {
    start();
    // Two shots in flight at once are needed to tell a view that follows its own projectile from
    // one that follows whichever comes first.
    ASSERT_TRUE(playUntil([&] { return liveProjectiles() >= 2; }));
    EXPECT_EQ(controller->viewCount(), liveProjectiles());
    for (const Projectile& p : f().GetAllProjectiles()) {
        const auto views = activeViews();
        // Views are matched to projectiles by entity reference, since the order of the search says
        // nothing about which belongs to which.
        const auto view =
            std::find_if(views.begin(), views.end(), [&](const auto& v) { return v->entityRef == p.entityRef(); });
        ASSERT_NE(view, views.end());
        EXPECT_TRUE((*view)->isActive());
        // Between the last two predicted frames, turned the way it flies.
        const Projectile* before = match->game().Frames().PredictedPrevious->GetProjectile(p.entityRef());
        const Vector2 now = toVector2(p.transform2D.position);
        // With x at 2 in the previous frame, 4 in the current one and a factor of 0.5, the view
        // belongs at 3. A projectile missing from the previous frame has nothing to blend from and
        // is shown at its current position.
        const Vector2 shown =
            before ? Vector2::lerp(toVector2(before->transform2D.position), now, match->game().InterpolationFactor())
                   : now;
        EXPECT_LT(((*view)->transform().position().xy() - shown).magnitude(), 1e-3f);
        const Vector2 velocity = toVector2(p.velocity);
        // A projectile almost at rest has no usable direction, so its turn is not checked.
        if (velocity.sqrMagnitude() > 0.001f) {
            const float heading = std::atan2(velocity.y, velocity.x) * math::rad2Deg;
            // The two angles may differ by a full turn: 350 from the transform and -10 from atan2
            // are the same heading. The remainder brings that difference of 360 to 0.
            EXPECT_NEAR(std::remainder((*view)->transform().eulerAngles().z - heading, 360.f), 0, 0.01f);
        }
        EXPECT_EQ((*view)->node().layer(), 0);
    }
    // Every view leaves once its shot is gone and its linger time has passed.
    ASSERT_TRUE(playUntil([&] { return liveProjectiles() == 0; }));
    // A second of engine time passes while the match stands still, so no new shot can appear. The
    // controller must be updated once more afterwards, as that is when it lets go of views that
    // have lingered long enough.
    step(30, 1 / 30.f);
    controller->update(match->game());
    EXPECT_EQ(controller->viewCount(), 0);
    EXPECT_THAT(activeViews(), testing::IsEmpty());
}

// Here the views come from the MatchEffects object, which has a projectiles controller of its own.
// The fixture's controller is never updated in this test.
TEST_F(ProjectilesTest, AMatchsShotsReachTheirViewsAndImpacts) {
    start();
    MatchEffects effects(match->game(), particles, shake, *GameConfigAsset::instance());
    const auto impacts = [] {
        auto all = findObjectsOfType<ObjectHitParticles>();
        return std::count_if(all.begin(), all.end(), [](const auto& p) { return p->node().activeInHierarchy(); });
    };
    bool sawShot = false;
    // Ends as soon as a shot has been seen and an impact is showing, or after 3000 rounds. The
    // sighting is remembered in sawShot because the view may already be gone when its impact
    // appears.
    for (int i = 0; i < 3000 && !(sawShot && impacts() > 0); ++i) {
        match->step();
        effects.update(match->game());
        particles.update();
        step(1, 1 / 30.f);
        sawShot = sawShot || effects.projectiles().viewCount() > 0;
    }
    EXPECT_TRUE(sawShot);
    EXPECT_GT(impacts(), 0);
}

TEST_F(ProjectilesTest, ARaySpansItsSegmentForItsTimeAndTheSwitchHidesIt) {
    start();
    match->step();
    const auto sniper = KestrumDB::findByPath("db/attacks/sniper_ray").as<InstantRayAttackDataAsset>();
    EventInstantProjectileShot shot;
    // From (1, 2) to (7, 10) is a step of (6, 8). That gives the expected length 10, the midpoint
    // (4, 6) and the angle atan2(8, 6), about 53.13 degrees.
    shot.from = {FP(1), FP(2)};
    shot.to = {FP(7), FP(10)};
    shot.layer = detrix::Layer(8);
    shot.projectile = &sniper->Settings();
    shot.hitRadius = some(FP(1));
    controller->onInstantProjectileShot(shot, match->game());
    ASSERT_EQ(controller->rayCount(), 1);
    const auto ray = activeViews().at(0);
    EXPECT_EQ(ray->transform().position(), Vector3(4, 6, 0));
    // The ray is stretched along its own x axis, so the x scale equals the length of the segment.
    EXPECT_FLOAT_EQ(ray->transform().localScale().x, 10);
    EXPECT_NEAR(ray->transform().eulerAngles().z, 53.13f, 0.01f);
    EXPECT_EQ(ray->node().layer(), 8);

    // Turns the ray's time into steps of 1/60 s. The cast cuts off any fraction, and the extra
    // step carries the clock past the end.
    step(static_cast<int>(ray->rayDisappearIn.seconds() * 60) + 1);
    controller->update(match->game());
    EXPECT_EQ(controller->rayCount(), 0);
    EXPECT_THAT(activeViews(), testing::IsEmpty());

    GameController::Init::runProjectilesController() = false;
    const auto hits = [] {
        auto all = findObjectsOfType<ObjectHitParticles>();
        return std::count_if(all.begin(), all.end(), [](const auto& p) { return p->node().activeInHierarchy(); });
    };
    // Impacts of the first shot may still be active, so the count is compared with this one and
    // not with zero.
    const auto before = hits();
    controller->onInstantProjectileShot(shot, match->game());
    EXPECT_EQ(controller->rayCount(), 0);
    EXPECT_EQ(hits(), before);
}

// The events are built by hand, so position, direction and radius are known exactly and the
// expected transform can be worked out.
TEST_F(ProjectilesTest, AHitPlaysItsImpactTurnedAwayFromTheShotAndAnUnknownTypeThrows) {
    start();
    // One step gives the match a frame before the controller is handed the game.
    match->step();
    EventProjectileHitObject hit;
    hit.data = &KestrumDB::findByPath("db/attacks/rocket").as<ProjectileAttackDataAsset>()->Settings();
    hit.point = {FP(3), FP(4)};
    // The shot flies straight down, so the impact faces up, which is 90 degrees from the x axis.
    hit.projectileDirection = {FP(0), FP(-1)};
    hit.hitRadius = FP(2);
    hit.type = ProjectileHitObjectType::HitObject;
    controller->onProjectileHitObject(hit, match->game());
    auto spawned = findObjectsOfType<ObjectHitParticles>();
    std::erase_if(spawned, [](const auto& p) { return !p->node().activeInHierarchy(); });
    ASSERT_EQ(spawned.size(), 1u);
    EXPECT_EQ(spawned[0]->transform().position(), Vector3(3, 4, 0));
    // The hit radius of 2 becomes the scale of the impact.
    EXPECT_FLOAT_EQ(spawned[0]->transform().localScale().x, 2);
    // Against (0, 1): a quarter turn either way gives the same, unsigned angle.
    EXPECT_NEAR(spawned[0]->transform().eulerAngles().z, 90, 0.01f);

    // Against (-1, 0): half a turn.
    hit.projectileDirection = {FP(1), FP(0)};
    controller->onProjectileHitObject(hit, match->game());
    const auto impacts = activeImpacts();
    // The first impact may still be on show, so the new one is found as the one that is not
    // spawned[0].
    const auto turned = std::find_if(impacts.begin(), impacts.end(), [&](const auto& i) { return i != spawned[0]; });
    ASSERT_NE(turned, impacts.end());
    EXPECT_NEAR((*turned)->transform().eulerAngles().z, 180, 0.01f);

    // A grenade's bounce shows its own impact, which is none, not its explosion.
    hit.data = &KestrumDB::findByPath("db/attacks/grenade").as<ProjectileAttackDataAsset>()->Settings();
    hit.type = ProjectileHitObjectType::Bounced;
    const auto shown = activeImpacts().size();
    controller->onProjectileHitObject(hit, match->game());
    EXPECT_EQ(activeImpacts().size(), shown);

    // A value that is no known hit type has to throw, not pass silently as one of the others.
    hit.type = static_cast<ProjectileHitObjectType>(7);
    EXPECT_THROW(controller->onProjectileHitObject(hit, match->game()), ArgumentOutOfRangeException);
}

// With the developer switch off a hit shows no particles, but it is heard and shakes the camera all the same.
TEST_F(ProjectilesTest, AHitIsHeardAndShakesTheCameraWithTheSwitchOff) {
    start();
    match->step();
    GameController::Init::runProjectilesController() = false;
    EventProjectileHitObject hit;
    hit.data = &KestrumDB::findByPath("db/attacks/rocket").as<ProjectileAttackDataAsset>()->Settings();
    hit.point = {FP(3), FP(4)};
    hit.projectileDirection = {FP(1), FP(0)};
    hit.hitRadius = FP(2);
    hit.type = ProjectileHitObjectType::HitObject;
    // Taken before the hit, so that any offset found later comes from the shake.
    const Vector3 rest = camera->transform().localPosition();
    controller->onProjectileHitObject(hit, match->game());
    const auto sources = findObjectsOfType<AudioSource>();
    // The match has been stepped but the controller never updated, so the one playing source
    // belongs to this hit.
    EXPECT_EQ(std::count_if(sources.begin(), sources.end(), [](const auto& s) { return s->isPlaying(); }), 1);
    // The shake moves the camera as the engine steps, so a few steps must pass before its position
    // is compared.
    step(3);
    EXPECT_THAT(activeImpacts(), testing::IsEmpty());
    EXPECT_NE(camera->transform().localPosition(), rest);
}

TEST_F(ProjectilesTest, AViewLingersAfterItsShotAndARepeatedActivationRefreshesIt) {
    const auto view =
        instantiate(KestrumDB::findByPath("db/attacks/rocket").as<ProjectileAttackDataAsset>()->template_.get());
    // The linger time is 500 ms, or 30 steps of 1/60 s. The step counts below are chosen around
    // that limit.
    view->keepActiveAfterHit = qel::lib::Duration(500);
    view->setActiveState(true);
    EXPECT_TRUE(view->particles->isPlaying());
    step(20);
    // Activating a view that is already active has to renew its last active time. Without that,
    // the linger time would count from the first activation, 20 steps earlier.
    view->setActiveState(true);
    EXPECT_NEAR(view->lastActiveTime(), Time::time(), 1e-4);
    view->setActiveState(false);
    EXPECT_FALSE(view->disableOnHit.at(0)->activeSelf());
    EXPECT_FALSE(view->canDestroy());
    step(20);
    // A second deactivation must not restart the linger time. After 20 steps, 0.33 s have passed,
    // and with 12 more it is 0.53 s, past the limit. Had the time restarted here, those 12 steps
    // would be just 0.2 s.
    view->setActiveState(false);
    EXPECT_FALSE(view->canDestroy());
    step(12);
    EXPECT_TRUE(view->canDestroy());
}

TEST_F(ProjectilesTest, AnIndicatorRisesGrowsAndMergesOnlyWithItsOwnKind) {
    const auto indicator = spawn("{Indicator: {text: ., duration: 1s}, WorldText: {}}")->getComponent<Indicator>();
    const EntityRef entity{3, 1};
    indicator->init(12, {5, 5}, entity, IndicatorType::HealthLost);
    // The indicator starts 1.5 below the point it was given.
    EXPECT_EQ(indicator->transform().position(), Vector3(5, 3.5f, 0));
    EXPECT_EQ(indicator->text->text(), "12");
    // At 10.75 with a start at 10, three quarters of the one-second duration are over. The
    // indicator has risen to the given point, and its scale is sin(pi / 4), about 0.707.
    indicator->update(10.75f, 10);
    EXPECT_EQ(indicator->transform().position(), Vector3(5, 5, 0));
    EXPECT_NEAR(indicator->transform().localScale().x, std::sin(0.25f * math::pi), 1e-5);

    // With a duration of 1 s, a release at 11 means a start at 10. Merging is allowed for the
    // first 0.25 s, so 10.1 is in time and 10.3 is too late.
    const float releaseAt = 11;
    // A headshot is a loss of health too, so it may join a HealthLost number. A gain may not, nor
    // may a hit on another entity.
    EXPECT_TRUE(indicator->canAddTo(entity, IndicatorType::Headshot, releaseAt, 10.1f, 0.25f));
    EXPECT_FALSE(indicator->canAddTo(entity, IndicatorType::HealthGained, releaseAt, 10.1f, 0.25f));
    EXPECT_FALSE(indicator->canAddTo(EntityRef{4, 1}, IndicatorType::HealthLost, releaseAt, 10.1f, 0.25f));
    EXPECT_FALSE(indicator->canAddTo(entity, IndicatorType::HealthLost, releaseAt, 10.3f, 0.25f));
    indicator->init(1, {}, EntityRef(), IndicatorType::HealthLost);
    // The default entity reference stands for no entity, so two of them must not merge even though
    // they are equal.
    EXPECT_FALSE(indicator->canAddTo(EntityRef(), IndicatorType::HealthLost, releaseAt, 10, 0.25f));
    indicator->addValues(4);
    // 1 + 4 gives 5, which also shows that the second init replaced the earlier 12.
    EXPECT_EQ(indicator->text->text(), "5");
}

} // namespace
} // namespace game
