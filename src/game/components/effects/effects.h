#pragma once

#include "game/data/camera_shake_params.h"
#include "game/sounds/gameplay_sound.h"
#include "platform/engine/particles/particle_system.h"
#include "platform/engine/render/components/sprite_renderer.h"
#include "platform/lockstep/math/fp.h"

namespace game {
namespace components {

struct SpriteAndRenderer {
    Handle<Sprite> sprite;
    Handle<SpriteRenderer> renderer;
    QEL_FIELDS(sprite, renderer)
};

/// All that is seen and heard when something happens. Every part is optional.
struct Effects {
    /// The first is turned to the angle. Both play where they stand.
    Handle<ParticleSystem> particles, particlesWORotation;
    Handle<ParticleSystem> particlesStop;
    bool particlesStopWithChildren = true;
    ParticleStopBehavior particlesStopBehaviour = ParticleStopBehavior::StopEmitting;
    Handle<GameplaySoundSimple> sound;
    std::vector<Handle<SceneNode>> enabledObjects, disabledObjects;
    std::vector<Handle<SceneComponent>> enabledBehaviours, disabledBehaviours;
    std::vector<SpriteAndRenderer> replacedSprites;
    CameraShakeParamsOption shakeCamera;
    QEL_FIELDS(particles, particlesWORotation, particlesStop, particlesStopWithChildren, particlesStopBehaviour, sound,
               enabledObjects, disabledObjects, enabledBehaviours, disabledBehaviours, replacedSprites, shakeCamera)

    /// `angle` is in radians; `position` places the sound and the shake.
    void play(FP angle, Vector2 position) const;
};

} // namespace components

struct EffectsWithStaticAngle {
    components::Effects effects;
    /// Radians.
    FP angle;
    QEL_FIELDS(effects, angle)

    void play(Vector2 position) const { effects.play(angle, position); }
};

/// Plays while characters stay in a collider on its node or above it.
class EffectsZone2D final : public SceneComponent {
public:
    /// Seconds.
    float delayBeforeActivate = 0, delayAfterActivate = 10;
    Handle<GameplaySoundSimple> sound;
    std::vector<Handle<ParticleSystem>> particles;
    QEL_FIELDS(delayBeforeActivate, delayAfterActivate, sound, particles)

    void onTriggerStay();
    void activate();

private:
    float disabledUntil_ = 0;
};

} // namespace game
