#pragma once

#include "game/components/projectiles/pooled_particles_controller.h"
#include "sim/state/entities/entity_ref.h"

namespace detrix {
class DetrixGame;
struct EventInstantProjectileShot;
struct AOEData;
struct EventProjectileHitObject;
struct Projectile;
} // namespace detrix

namespace game {

class CameraShakeController;
class ImpactDataAsset;
class SoundSystem;
struct CameraShakeParams;

/// Shows the shots of a match: a pooled view for each projectile in flight, a segment for each ray that lingers for a
/// moment, and the impacts of hits, misses, bounces and explosions.
class ProjectilesController {
public:
    static constexpr int defaultPoolSize = 10, optimizedPoolSize = 60;

    /// Tells a view from the next one in the same slot.
    struct DictKey {
        /// The shot's id.
        std::int32_t id = 0;
        /// The attack asset's id in the database.
        std::int32_t asset = 0;
        QEL_RECORD(DictKey, id, asset)
    };

    /// Warms the pools of every shot template in the database.
    ProjectilesController(SoundSystem& soundSystem, PooledParticlesController& pooledParticlesController,
                          CameraShakeController& cameraShakeController, const BakedParticlesSO::Init& bakedParticles);
    ProjectilesController(const ProjectilesController&) = delete;

    /// Whether the player has turned the detailed particles off. Read at each use.
    static bool useOptimizedVisuals();
    /// Stretches something that is one unit long along x, and centred, between two points of the world.
    static void positionLaser(Vector3 from, Vector3 to, Transform& transform);

    /// After each simulation update: releases the rays whose time is up and follows every projectile of the current
    /// frame. Throws for a projectile whose attack asset is missing.
    void update(const DetrixGame& game);
    void onInstantProjectileShot(const EventInstantProjectileShot& event, const DetrixGame& game);
    /// Throws `ArgumentOutOfRangeException` for a hit type that is none of the three.
    void onProjectileHitObject(const EventProjectileHitObject& event, const DetrixGame& game);
    /// The explosion of a destroyed body or mob: the impact of `aoe`, scaled by `aoeRadius`.
    void onDestroyAnchorableBodyAOE(const AOEData& aoe, Vector2 position, int layer, FP aoeRadius) const;
    /// Looks the impact up as an `Impact`; a missing one is logged and shows nothing. `direction` points along the
    /// shot.
    template <class Impact>
    void onObjectHit(std::string_view guid, Vector3 position, Vector2 direction, FP hitRadius, int layer) const;
    /// The particles (unless the developer's switch is off), the sound and the shake of one impact.
    void playImpactData(const Handle<ObjectHitParticles>& prototype, Vector2 position, Quaternion rotation, float scale,
                        int layer, const Handle<GameplaySoundSimple>& hitSound,
                        const Option<CameraShakeParams>& maybeCameraShakeParams) const;

    /// For tests and tools.
    int viewCount() const { return static_cast<int>(projectiles_.size() + projectilesOptimized_.size()); }
    int rayCount() const { return pooledWeaponProjectiles_.Count(); }

private:
    using Pool = SceneNodePool<Handle<WeaponProjectile>>;
    using OptimizedPool = SceneNodePool<Handle<OptimizedProjectileVisuals>>;

    struct View {
        Pool* pool = nullptr;
        Handle<WeaponProjectile> view;
        EntityRefProjectile projectile;
    };
    struct OptimizedView {
        Handle<OptimizedProjectileVisuals> visuals;
        EntityRefProjectile projectile;
    };

    void createView(const DictKey& key, const Projectile& projectile, const Projectile* previous,
                    const DetrixGame& game);
    static void place(const Projectile& projectile, const Projectile* previous, const DetrixGame& game,
                      Transform& transform);
    static void applyState(WeaponProjectile& view, const Projectile& projectile, const Projectile* previous,
                           const DetrixGame& game);
    static void applyOptimizedState(OptimizedProjectileVisuals& visuals, const Projectile& projectile,
                                    const Projectile* previous, const DetrixGame& game);
    void onObjectHit(const ImpactDataAsset& impact, Vector3 position, Vector2 direction, FP hitRadius, int layer) const;

    SoundSystem& soundSystem_;
    PooledParticlesController& pooledParticlesController_;
    CameraShakeController& cameraShakeController_;
    const BakedParticlesSO::Init& bakedParticles_;
    DictionarySceneNodePool<Handle<WeaponProjectile>, Handle<WeaponProjectile>> projectilePools_;
    RandomList<PooledObject<WeaponProjectile>> pooledWeaponProjectiles_;
    Dictionary<DictKey, View> projectiles_;
    Dictionary<DictKey, OptimizedView> projectilesOptimized_;
    SceneNodePoolPtr<Handle<OptimizedProjectileVisuals>> optimizedPool_;
    std::vector<DictKey> projectilesToRemove_;
};

} // namespace game
