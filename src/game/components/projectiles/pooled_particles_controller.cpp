/*
 * Plays one-shot effects from pools, either as detailed particle systems or as baked sprite
 * sequences. A spawn borrows a node, places it, starts it and records it in a list of playing
 * effects; `update` walks both lists and gives back what has finished. Particle effects end at a
 * time fixed when they are spawned, baked ones when their sprites run out. Both follow the same
 * engine clock.
 */
#include "game/components/projectiles/pooled_particles_controller.h"

#include "game/components/projectiles/projectiles_controller.h"
#include "platform/engine/loop/time.h"
#include "progression/data/assets/world_assets.h"
#include "toolkit/nodes/node_exts.h"

namespace game {
namespace {

// Makes the pool of one template. The creating lambda copies the handle, because it is called long
// after the `prototype` reference has ended.
auto makePool(const Handle<ObjectHitParticles>& prototype) {
    using Pool = SceneNodePool<Handle<ObjectHitParticles>>;
    // Takes the effect out from under any node that it was attached to, so that it does not go
    // when that node is destroyed.
    const auto detach = [](const Handle<ObjectHitParticles>& effect) { effect->node().setParent(nullptr, false); };
    return Pool::a(Pool::Init::noReparenting(
                       prototype->name(), [prototype] { return instantiate(prototype); }, {}, detach, false),
                   prototype->initialPoolSizeOverride.getOrElse(PooledParticlesController::defaultPoolSize));
}

void place(Transform& transform, Vector3 position, Quaternion rotation, float scale) {
    transform.setPosition(position);
    transform.setRotation(rotation);
    transform.setLocalScale(Vector3::one * scale);
}

} // namespace

PooledParticlesController::PooledParticlesController(const BakedParticlesSO::Init& bakedParticles) : pools_(makePool) {
    const bool optimized = ProjectilesController::useOptimizedVisuals();
    // Templates that allow baking are skipped in optimized mode, where sprites are expected to
    // stand in for them. One that still has to be spawned gets its pool on first use.
    for (const auto& impact : KestrumDB::AllOf<ImpactDataAsset>()) {
        if (impact->template_ && !(optimized && impact->template_->allowSpriteBaking)) preparePool(impact->template_);
    }
    using Pool = SceneNodePool<Handle<OptimizedProjectileVisuals>>;
    const auto create = [prototype = bakedParticles.explosionsTemplate] { return instantiate(prototype.get()); };
    // The pool exists in both modes, but its nodes are made ahead only in optimized mode.
    optimizedPool_ = Pool::a(Pool::Init::noReparenting("optimized explosions", create, {}, {}, false),
                             optimized ? optimizedPoolSize : 0);
}

void PooledParticlesController::update() {
    PooledObjectsExts::removeExpiredPooledObjects(playing_, Time::time());
    // Showing the sprite and testing for the end are one step: the call that finds no sprite left
    // is also the one that returns the visuals.
    playingBaked_.RemoveWhere([this](const BakedEffect& effect) {
        if (showSprite(effect)) return false;
        optimizedPool_->release(effect.visuals);
        return true;
    });
}

bool PooledParticlesController::showSprite(const BakedEffect& effect) {
    const auto& data = *effect.visuals->data;
    const float index = (Time::time() - effect.startedAt) / data.interval;
    // With 10 sprites at an interval of 0.05, an age of 0.12 gives 2.4 and shows sprite 2, and an
    // age of 0.5 gives 10 and ends the effect. The negated test also ends it when the index is not
    // a number, as 0/0 is for a zero interval.
    if (!(index < data.sprites.size())) return false;
    effect.visuals->spriteRenderer->sprite = data.sprites[static_cast<size_t>(index)];
    return true;
}

Handle<ObjectHitParticles> PooledParticlesController::spawnParticles(Handle<ObjectHitParticles> prototype,
                                                                     Vector3 position, Quaternion rotation, float scale,
                                                                     int layer) {
    if (prototype->isEmpty) return nullptr;
    auto& pool = pools_.get(prototype);
    const auto effect = pool.borrow();
    // Placed before it plays, or its first particles would come out where the node was last used.
    place(effect->transform(), position, rotation, scale);
    SceneNodeExts::setLayerRecursively(effect->node(), layer);
    effect->play();
    // The entry keeps the pool's address, so `pools_` must not move its pools while an effect is
    // playing.
    playing_.Add({&pool, effect, Time::time() + effect->returnToPoolAfter.seconds()});
    return effect;
}

void PooledParticlesController::spawnBakedParticles(const BakedParticlesSO::Data& bakedData, Vector3 position,
                                                    Quaternion rotation, float scale) {
    const BakedEffect effect{optimizedPool_->borrow(), Time::time()};
    effect.visuals->data = &bakedData;
    place(effect.visuals->transform(), position, rotation, scale);
    // Shows the first sprite at once, so that the node does not display the last one of its
    // earlier use until the next update. It reads `data`, which therefore has to be set first.
    showSprite(effect);
    playingBaked_.Add(effect);
}

} // namespace game
