/*
 * Keeps views for the projectiles of the simulation's current frame and plays the effects of shots
 * and impacts. Each update first returns views that are finished, then walks the frame's
 * projectiles and moves the view stored under each key, or creates one. A view is either baked
 * sprites or a detailed node, and the two kinds live in separate maps. Instant rays arrive through
 * events and expire by time. Impacts end in `playImpactData`, where the developer's switch drops
 * the visuals but keeps sound and camera shake.
 */
#include "game/components/projectiles/projectiles_controller.h"

#include "core/math/vector_exts.h"
#include "game/character/appearance.h"
#include "game/match/controller/game_controller.h"
#include "game/match/player/camera_shake_controller.h"
#include "game/sounds/sound_system.h"
#include "platform/engine/loop/time.h"
#include "progression/data/assets/world_assets.h"
#include "progression/metagame/game_settings.h"
#include "sim/data/assets.h"
#include "sim/data/match/technologies.h"
#include "sim/state/events/event_types.h"
#include "sim/state/frame.h"
#include "sim/systems/detrix_game.h"
#include "sim/values/out_of_range.h"
#include "toolkit/console/dconsole.h"
#include "toolkit/console/dconsole_registrar.h"
#include "toolkit/nodes/node_exts.h"

namespace game {
namespace {

bool runProjectilesController() { return GameController::Init::runProjectilesController(); }

/// An asset that the frame names by id, by its guid, so that lookups can say what is missing.
template <class Data>
std::string guidOf(AssetRef<Data> reference) {
    const Data* data = reference.asset();
    return data ? data->guid : reference.ToString();
}

Vector3 toVector3(FPVector2 v) { return {v.x.asFloat(), v.y.asFloat(), 0}; }

} // namespace

// Reads the setting on each call. A change therefore applies to shots created afterwards, while
// existing views stay the kind they were created as.
bool ProjectilesController::useOptimizedVisuals() { return !GameSettings::instance().useHdParticles.value(); }

// Stretches a unit-long, centred laser over the segment. From (0, 0) to (4, 0) it is placed at (2,
// 0), with scale (4, 1, 1) and no turn.
void ProjectilesController::positionLaser(Vector3 from, Vector3 to, Transform& transform) {
    transform.setPosition(from + (to - from) / 2);
    transform.setEulerAngles({0, 0, VectorExts::segmentAngle(from, to) * math::rad2Deg});
    transform.setLocalScale({(to - from).magnitude(), 1, 1});
}

ProjectilesController::ProjectilesController(SoundSystem& soundSystem,
                                             PooledParticlesController& pooledParticlesController,
                                             CameraShakeController& cameraShakeController,
                                             const BakedParticlesSO::Init& bakedParticles)
    : soundSystem_(soundSystem),
      pooledParticlesController_(pooledParticlesController),
      cameraShakeController_(cameraShakeController),
      bakedParticles_(bakedParticles),
      projectilePools_([](const Handle<WeaponProjectile>& prototype) {
          return Pool::a(Pool::Init::noReparenting(
                             format("Projectile: {0}", prototype->node().name()),
                             [prototype] { return instantiate(prototype); }, {}, {}, false),
                         prototype->initialPoolSizeOverride.getOrElse(defaultPoolSize));
      }) {
    // A static initialiser runs once per process, so later matches do not register the page again.
    // The toggle's lambdas capture nothing and so do not depend on the controller that happened to
    // register them.
    static const bool pageRegistered = [] {
        DConsole::instance().registrarOnShow(
            NeverDisposeDisposableTracker::instance(), "Run projectiles", [](DConsole&, DConsoleRegistrar& registrar) {
                registrar.registerToggle(
                    "Run projectiles", [] { return runProjectilesController(); },
                    [](bool on) { GameController::Init::runProjectilesController() = on; });
            });
        return true;
    }();
    (void)pageRegistered;
    const bool optimized = useOptimizedVisuals();
    const auto visualsTemplate = bakedParticles.optimizedVisualsTemplate.get();
    optimizedPool_ = OptimizedPool::a(
        OptimizedPool::Init::noReparenting(
            "optimized projectiles", [visualsTemplate] { return instantiate(visualsTemplate); }, {}, {}, false),
        optimized && visualsTemplate ? optimizedPoolSize : 0);

    std::vector<Handle<WeaponProjectile>> templates;
    // Several attacks can share one template, so those already seen are skipped. Asking for a pool
    // is what creates and fills it.
    const auto warm = [&](const Handle<WeaponProjectile>& prototype) {
        if (!prototype || std::find(templates.begin(), templates.end(), prototype) != templates.end()) return;
        templates.push_back(prototype);
        projectilePools_.get(prototype);
    };
    // Rays are warmed in both modes, because `onInstantProjectileShot` has no baked path and
    // borrows from these pools regardless.
    for (const auto& ray : KestrumDB::AllOf<InstantRayAttackDataAsset>()) warm(ray->template_.get());
    for (const auto& shot : KestrumDB::AllOf<ProjectileAttackDataAsset>()) {
        const auto prototype = shot->template_.get();
        if (prototype && !(optimized && prototype->allowSpriteBaking)) warm(prototype);
    }
}

// The order matters: dead entries leave both maps before the projectiles are walked, so a view
// found by key in the last loop can be dereferenced.
void ProjectilesController::update(const DetrixGame& game) {
    PooledObjectsExts::removeExpiredPooledObjects(pooledWeaponProjectiles_, Time::time());
    const Frame& current = *game.Frames().Current;

    // Keys are gathered first and removed after the loop, because removing an entry while walking
    // the map would disturb the iteration.
    projectilesToRemove_.clear();
    for (const auto& [key, entry] : projectiles_) {
        // A view that went with its scene is only forgotten.
        if (!entry.view) {
            projectilesToRemove_.push_back(key);
            continue;
        }
        const bool exists = current.ProjectileExists(entry.projectile);
        // Called in every update while the shot exists, which keeps its last active time fresh.
        // Once the shot is gone the view switches off but stays in the map for its linger time. If
        // the shot is back in the frame before that ends, the same view is switched on again.
        entry.view->setActiveState(exists);
        if (!exists && entry.view->canDestroy()) {
            projectilesToRemove_.push_back(key);
            entry.pool->release(entry.view);
        }
    }
    for (const auto& key : projectilesToRemove_) projectiles_.remove(key);
    // The list is used again for the other map, which must not be handed the keys of this one.
    projectilesToRemove_.clear();

    // Baked visuals do not linger: they go back in the first update that finds their shot gone.
    for (const auto& [key, entry] : projectilesOptimized_) {
        if (entry.visuals && current.ProjectileExists(entry.projectile)) continue;
        projectilesToRemove_.push_back(key);
        if (entry.visuals) optimizedPool_->release(entry.visuals);
    }
    for (const auto& key : projectilesToRemove_) projectilesOptimized_.remove(key);

    const Frame* previousFrame = game.Frames().PredictedPrevious;
    for (const Projectile& projectile : current.GetAllProjectiles()) {
        // Null for a shot that was not in the previous frame, or when there is no such frame. The
        // view is then placed without interpolation.
        const Projectile* previous = previousFrame ? previousFrame->GetProjectile(projectile.entityRef()) : nullptr;
        // The key joins the shot's id with its attack, so the same id with another attack gets a
        // view of its own, not one with the wrong look.
        const DictKey key{projectile.id, projectile.shotData.data.id};
        if (const auto* optimized = projectilesOptimized_.find(key)) {
            applyOptimizedState(*optimized->visuals, projectile, previous, game);
        } else if (const auto* view = projectiles_.find(key)) {
            applyState(*view->view, projectile, previous, game);
        } else {
            createView(key, projectile, previous, game);
        }
    }
}

// Gives a new shot its view, baked if the setting is on and the template has baked data, otherwise
// detailed. An unknown attack throws here, whereas the event handlers below only log it.
void ProjectilesController::createView(const DictKey& key, const Projectile& projectile, const Projectile* previous,
                                       const DetrixGame& game) {
    const auto asset = KestrumDB2::FindAssetOrThrow<ProjectileAttackDataAsset>(guidOf(projectile.shotData.data));
    const auto prototype = asset->template_.get();
    // A shot without a look shows nothing.
    if (!prototype) return;
    if (useOptimizedVisuals()) {
        // The baked data is looked up by the template's node. A template without an entry falls
        // through to the detailed view even in optimized mode.
        if (const auto* baked = bakedParticles_.projectiles.find(prototype->node())) {
            const auto visuals = optimizedPool_->borrow();
            visuals->data = baked;
            projectilesOptimized_.add(key, {visuals, projectile.entityRef()});
            return applyOptimizedState(*visuals, projectile, previous, game);
        }
    }
    auto& pool = projectilePools_.get(prototype);
    const auto view = pool.borrow();
    view->entityRef = projectile.entityRef();
    SceneNodeExts::setLayerRecursively(view->node(), detrix::Layers::FRONT);
    projectiles_.add(key, {&pool, view, projectile.entityRef()});
    // No previous state is passed, so the view starts exactly at the shot's current position.
    applyState(*view, projectile, nullptr, game);
    // The node has just jumped from where it was last used, and the trail would draw a streak
    // across that gap. It is cleared after the placement for that reason, and before the view is
    // switched on.
    if (view->trail) view->trail->clear();
    view->setActiveState(true);
    if (view->trail) {
        const auto& techs = projectile.shotData.shooter.techs(*game.Frames().Current);
        // Set once per shot, since `applyState` scales the transform but does not touch the
        // trail's width.
        view->setTrailWidthMultiplier(techs.projectileSizeMultiplier.asFloat());
    }
}

void ProjectilesController::place(const Projectile& projectile, const Projectile* previous, const DetrixGame& game,
                                  Transform& transform) {
    const Vector2 position = toVector2(projectile.transform2D.position);
    // Blends between two simulation frames so that motion is smooth at any drawing rate: from x =
    // 2 to x = 4 with a factor of 0.25, the view stands at 2.5.
    transform.setPosition(
        previous ? Vector2::lerp(toVector2(previous->transform2D.position), position, game.InterpolationFactor())
                 : position);
    const Vector2 velocity = toVector2(projectile.velocity);
    // One that stands still keeps the way it faced.
    if (velocity.sqrMagnitude() > 0.001f) {
        transform.setRotation(Quaternion::euler(0, 0, std::atan2(velocity.y, velocity.x) * math::rad2Deg));
    }
}

// Brings a detailed view in line with its shot. Colours and sizes are worked out anew from the
// shot's state and the shooter's technologies, so repeated calls do not add up.
void ProjectilesController::applyState(WeaponProjectile& view, const Projectile& projectile, const Projectile* previous,
                                       const DetrixGame& game) {
    place(projectile, previous, game, view.transform());
    const float t = projectile.percentageTravelled.asFloat();
    const auto& techs = projectile.shotData.shooter.techs(*game.Frames().Current);
    for (const auto& color : view.spriteColorsOverTime) color.apply(t);
    const auto& data = *projectile.shotData.data;
    if (const auto& range = data.activateIfEnemyInRange) {
        // The drawn range takes in the shooter's technologies: a range of 3 with a multiplier of
        // 1.5 gives a scale of 4.5.
        const float scale = (range.get() * techs.activationRangeMultiplier).asFloat();
        for (const auto& transform : view.scaleActivationRange) transform->setLocalScale(Vector3::one * scale);
    }
    float size = techs.projectileSizeMultiplier.asFloat();
    // The travelled share is clamped for this curve only; the colours above receive it as it is.
    if (const auto& overTime = view.visualSizeOverTime) size *= overTime.get().at(math::clamp01(t));
    if (data.blackHole) size *= techs.blackHoleEffectStrengthMultiplier.asFloat();
    // The factors multiply: a technology size of 1.5, a curve value of 0.8 and a black hole
    // strength of 2 give 2.4. The assignment replaces the scale that the pooled node had before.
    view.transform().setLocalScale(Vector3::one * size);
}

// The cheap counterpart of `applyState`: it places the node and picks a sprite, but applies no
// technologies, colours or scale.
void ProjectilesController::applyOptimizedState(OptimizedProjectileVisuals& visuals, const Projectile& projectile,
                                                const Projectile* previous, const DetrixGame& game) {
    place(projectile, previous, game, visuals.transform());
    const auto& sprites = visuals.data->sprites;
    // One sprite further for each frame drawn.
    if (!sprites.empty()) visuals.spriteRenderer->sprite = sprites[Time::frameCount() % sprites.size()];
}

// Draws the ray and then plays its impact. The ray's view is borrowed on the spot and put on a
// timed list, not in the maps, so `update` returns it by the clock and does not look for a
// projectile.
void ProjectilesController::onInstantProjectileShot(const EventInstantProjectileShot& event, const DetrixGame& game) {
    const auto asset = KestrumDB2::FindAssetOrLog<InstantRayAttackDataAsset>(guidOf(event.projectile));
    if (!asset) return;
    const Vector3 from = toVector3(event.from), to = toVector3(event.to);
    if (runProjectilesController()) {
        if (const auto prototype = asset->template_.get()) {
            auto& pool = projectilePools_.get(prototype);
            const auto view = pool.borrow();
            pooledWeaponProjectiles_.Add({&pool, view, Time::time() + view->rayDisappearIn.seconds()});
            positionLaser(from, to, view->transform());
            SceneNodeExts::setLayerRecursively(view->node(), event.layer);
        }
    }
    const auto& techs = event.shooter.techs(*game.Frames().Current);
    const auto& impact = asset->Settings().impactOnHitSomething_(techs);
    // An impact needs both a radius from the event and an impact from the attack under the
    // shooter's technologies. It lies outside the switch above, so its sound plays even when no
    // ray is drawn.
    if (event.hitRadius && impact) {
        onObjectHit<ImpactDataAsset>(impact.get().guid, to, (to - from).xy(), event.hitRadius.get(), event.layer);
    }
}

// Picks the impact by how the projectile ended or bounced. Each kind has its own link, which may
// be absent, and then nothing plays.
void ProjectilesController::onProjectileHitObject(const EventProjectileHitObject& event, const DetrixGame& game) {
    const auto& data = *event.data;
    const auto& techs = event.shooter.techs(*game.Frames().Current);
    const Vector3 point = toVector3(event.point);
    const Vector2 direction = toVector2(event.projectileDirection);
    // The asset type appears in no argument and cannot be deduced, hence the explicit `template
    // operator()` calls below.
    const auto hit = [&]<class Impact>(const auto& link) {
        if (link) onObjectHit<Impact>(link.get().guid, point, direction, event.hitRadius, event.layer);
    };
    switch (event.type) {
        case ProjectileHitObjectType::Bounced:
            return hit.template operator()<ImpactDataAsset>(data.impactOnBounce_(techs));
        case ProjectileHitObjectType::HitObject:
            return hit.template operator()<ImpactDataAsset>(data.impactOnHitSomething_(techs));
        case ProjectileHitObjectType::NotHit:
            // A miss links to another asset type than the other two cases, which is why the lookup
            // is a template.
            return hit.template operator()<ImpactDataTargetNotRequiredAsset>(data.impactOnMiss_(techs));
    }
    // Reached only by a value outside the three cases, since each of them returns.
    failUnknownValue("type", event.type);
}

// Finds the asset and passes it to the overload that takes an `ImpactDataAsset`, so `Impact` must
// convert to that type. A missing asset is logged and plays nothing.
template <class Impact>
void ProjectilesController::onObjectHit(std::string_view guid, Vector3 position, Vector2 direction, FP hitRadius,
                                        int layer) const {
    if (const auto impact = KestrumDB2::FindAssetOrLog<Impact>(guid)) {
        onObjectHit(*impact, position, direction, hitRadius, layer);
    }
}

// The template's body is in this source file, so other sources can link only against the types
// instantiated here. A new impact type needs its own line.
template void ProjectilesController::onObjectHit<ImpactDataAsset>(std::string_view, Vector3, Vector2, FP, int) const;
template void ProjectilesController::onObjectHit<ImpactDataTargetNotRequiredAsset>(std::string_view, Vector3, Vector2,
                                                                                   FP, int) const;

void ProjectilesController::onObjectHit(const ImpactDataAsset& impact, Vector3 position, Vector2 direction,
                                        FP hitRadius, int layer) const {
    // Unsigned: a direction and its mirror image across the x axis turn the effect alike.
    const Quaternion rotation = Quaternion::euler(0, 0, Vector2::angle(Vector2::right, -direction));
    playImpactData(impact.template_.get(), position.xy(), rotation, hitRadius.asFloat(), layer, impact.hitSound.get(),
                   impact.cameraShakeParams);
}

// An area effect has no direction of impact, so it is not turned, and its scale is the area's
// radius.
void ProjectilesController::onDestroyAnchorableBodyAOE(const AOEData& aoe, Vector2 position, int layer,
                                                       FP aoeRadius) const {
    if (const auto impact = KestrumDB2::FindAssetOrLog<ImpactDataAOEAsset>(aoe.impact.guid)) {
        playImpactData(impact->template_.get(), position, Quaternion::identity, aoeRadius.asFloat(), layer,
                       impact->hitSound.get(), impact->cameraShakeParams);
    }
}

// The common end of all impacts. `scale` is the hit or area radius, so templates are authored for
// a radius of one.
void ProjectilesController::playImpactData(const Handle<ObjectHitParticles>& prototype, Vector2 position,
                                           Quaternion rotation, float scale, int layer,
                                           const Handle<GameplaySoundSimple>& hitSound,
                                           const Option<CameraShakeParams>& maybeCameraShakeParams) const {
    if (runProjectilesController() && prototype) {
        const Vector3 at{position.x, position.y, 0};
        const auto* baked = useOptimizedVisuals() ? bakedParticles_.impacts.find(prototype->node()) : nullptr;
        if (baked) {
            // The baked path takes no layer, so `layer` affects detailed particles only.
            pooledParticlesController_.spawnBakedParticles(*baked, at, rotation, scale);
        } else {
            pooledParticlesController_.spawnParticles(prototype, at, rotation, scale, layer);
        }
    }
    // Outside the switch, so turning the projectile views off does not silence impacts or stop the
    // camera shake.
    soundSystem_.play(hitSound, position);
    if (const auto& params = maybeCameraShakeParams) cameraShakeController_.shakeAt(params.get(), position);
}

} // namespace game
