#pragma once

#include "core/data/duration.h"
#include "game/components/effects/effects.h"
#include "game/components/items/item.h"
#include "platform/engine/particles/particle_system.h"
#include "platform/engine/render/components/line_renderer.h"
#include "platform/engine/render/components/sprite_renderer.h"
#include "progression/data/baked_particles.h"

namespace game {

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

/// The pooled view of a shot in flight, or of a ray's segment. A laser is one unit long along x and centred.
class WeaponProjectile final : public EntityRefSceneComponent {
public:
    /// May be shown by baked sprites while the detailed particles are off.
    bool allowSpriteBaking = true;
    /// How long a ray's segment stays.
    qel::lib::Duration rayDisappearIn{500};
    /// May be null.
    Handle<TrailRenderer> trail;
    std::vector<SpriteColorOverTime> spriteColorsOverTime;
    Option<SizeOverTime> visualSizeOverTime;
    /// May be null.
    Handle<ParticleSystem> particles;
    /// Shown only while its shot exists.
    std::vector<Handle<SceneNode>> disableOnHit;
    /// Scaled to the range at which the shot wakes up near an enemy.
    std::vector<Handle<Transform>> scaleActivationRange;
    /// How long it lingers once its shot is gone, so that its particles can finish.
    qel::lib::Duration keepActiveAfterHit;
    Option<int> initialPoolSizeOverride;
    QEL_FIELDS(allowSpriteBaking, rayDisappearIn, trail, spriteColorsOverTime, visualSizeOverTime, particles,
               disableOnHit, scaleActivationRange, keepActiveAfterHit, initialPoolSizeOverride)

    /// A repeated activation only refreshes the time of the last one.
    void setActiveState(bool active);
    /// Once its linger time has passed since it was last active.
    bool canDestroy() const;
    bool isActive() const { return active_; }
    /// Scales the trail's authored width.
    void setTrailWidthMultiplier(float multiplier);
    /// Engine seconds.
    float lastActiveTime() const { return lastActiveTime_; }

private:
    float lastActiveTime_ = 0;
    bool active_ = false;
    /// The trail's width as authored, once it has been scaled.
    Option<float> trailWidth_;
};

} // namespace game
