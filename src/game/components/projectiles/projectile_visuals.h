#pragma once

#include "core/data/duration.h"
#include "game/data/baked_particles.h"
#include "platform/engine/particles/particle_system.h"
#include "platform/engine/render/components/sprite_renderer.h"

namespace game {

namespace ProjectileVisuals {

/// A developer's switch: without it, shots and impacts are heard and not seen.
inline bool runProjectilesController = true;

/// Whether the player has turned the detailed particles off.
bool useOptimizedVisuals();
/// Stretches something that is one unit long along x, and centred, between two points of the world.
void positionLaser(Vector3 from, Vector3 to, Transform& transform);

} // namespace ProjectileVisuals

/// A pooled effect that plays once.
class ObjectHitParticles final : public SceneComponent {
public:
    qel::lib::Duration returnToPoolAfter;
    Handle<ParticleSystem> particles;
    Option<int> initialPoolSizeOverride;
    bool allowSpriteBaking = true;
    /// It spawns nothing.
    bool isEmpty = false;
    QEL_FIELDS(returnToPoolAfter, particles, initialPoolSizeOverride, allowSpriteBaking, isEmpty)

    void play() const { particles->restart(); }
};

/// A sequence of sprites in place of a projectile or an impact.
class OptimizedProjectileVisuals final : public SceneComponent {
public:
    Handle<SpriteRenderer> spriteRenderer;
    QEL_FIELDS(spriteRenderer)

    const BakedParticlesSO::Data* data = nullptr;
};

} // namespace game
