#pragma once

#include "core/collections/random_list.h"
#include "game/components/projectiles/projectile_visuals.h"
#include "toolkit/nodes/scene_node_pool.h"

namespace game {

/// A borrowed component that goes back at a time of the scaled clock.
template <class A>
struct PooledObject {
    SceneNodePool<Handle<A>>* pool = nullptr;
    Handle<A> a;
    float releaseAt = 0;
};

namespace PooledObjectsExts {

/// One that was destroyed meanwhile, with a view that it was put under, is only forgotten.
template <class A>
void removeExpiredPooledObjects(RandomList<PooledObject<A>>& list, float now) {
    list.RemoveWhere([now](const PooledObject<A>& entry) {
        if (now < entry.releaseAt) return false;
        if (entry.a) entry.pool->release(entry.a);
        return true;
    });
}

} // namespace PooledObjectsExts

/// The one-shot effects of a match. Its nodes go with the active scene.
class PooledParticlesController {
public:
    static constexpr int defaultPoolSize = 10, optimizedPoolSize = 60;

    explicit PooledParticlesController(const BakedParticlesSO::Init& bakedParticles);

    /// Call in every frame.
    void update();
    /// Fills the template's pool ahead of its first use.
    void preparePool(Handle<ObjectHitParticles> prototype) { pools_.get(prototype); }
    /// Null for a template that is marked empty.
    Handle<ObjectHitParticles> spawnParticles(Handle<ObjectHitParticles> prototype, Vector3 position,
                                              Quaternion rotation, float scale, int layer);
    /// `bakedData` must outlive the effect.
    void spawnBakedParticles(const BakedParticlesSO::Data& bakedData, Vector3 position, Quaternion rotation,
                             float scale);

private:
    struct BakedEffect {
        Handle<OptimizedProjectileVisuals> visuals;
        float startedAt = 0;
    };

    /// False once the sprites have run out.
    static bool showSprite(const BakedEffect& effect);

    DictionarySceneNodePool<Handle<ObjectHitParticles>, Handle<ObjectHitParticles>> pools_;
    SceneNodePoolPtr<Handle<OptimizedProjectileVisuals>> optimizedPool_;
    RandomList<PooledObject<ObjectHitParticles>> playing_;
    RandomList<BakedEffect> playingBaked_;
};

} // namespace game
