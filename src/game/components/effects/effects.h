#pragma once

#include "game/sounds/gameplay_sound.h"
#include "platform/engine/particles/particle_system.h"
#include "platform/engine/render/components/sprite_renderer.h"
#include "platform/lockstep/math/fp.h"
#include "progression/data/camera_shake_params.h"
#include "toolkit/code_events/code_event.h"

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
    /// Fired last; one that throws is logged and the rest still run.
    CodeEvents codeEvents;
    QEL_FIELDS(particles, particlesWORotation, particlesStop, particlesStopWithChildren, particlesStopBehaviour, sound,
               enabledObjects, disabledObjects, enabledBehaviours, disabledBehaviours, replacedSprites, shakeCamera,
               codeEvents)

    /// `angle` is in radians; `position` places the sound and the shake. Particles play where they stand.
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
using EffectsWithStaticAngleOption = Option<EffectsWithStaticAngle>;

/// How a projectile's size goes over its life.
struct SizeOverTime {
    float startSize = 1, endSize = 1;
    QEL_FIELDS(startSize, endSize)

    /// `t` from 0 at the start of its life to 1 at the end.
    float at(float t) const { return startSize + (endSize - startSize) * t; }
};
using KestrumOptionSizeOverTime = Option<SizeOverTime>;

/// How a projectile's renderer is coloured over its life.
struct SpriteColorOverTime {
    Handle<SpriteRenderer> spriteRenderer;
    Color startColor = Color::white, endColor = Color::white;
    QEL_FIELDS(spriteRenderer, startColor, endColor)

    void apply(float t) const {
        if (spriteRenderer) spriteRenderer->color = Color::lerp(startColor, endColor, t);
    }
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
