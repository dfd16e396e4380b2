#pragma once

#include "game/match/world/enabled_set.h"
#include "game/sounds/gameplay_sound.h"
#include "platform/engine/loop/time.h"
#include "platform/engine/particles/particle_system.h"
#include "platform/engine/render/components/renderer.h"
#include "platform/engine/render/components/sprite_renderer.h"
#include "platform/engine/ui/graphics/graphic.h"
#include "toolkit/async/time_context.h"
#include "toolkit/code_events/code_event.h"

// Small components that designers place on maps: fire sounds, repeating and event-driven sounds, and procedural
// animators.

namespace game {

/// Registers its fire while the particles play, so that the match can keep one sound going at each.
class FireSounds final : public SceneComponent {
public:
    Handle<ParticleSystem> particleSystem;
    QEL_FIELDS(required(particleSystem))

    /// The transforms of the fires whose particles are playing, in the order in which they started.
    static EnabledSet<Transform>& allFireTransforms();
    /// Keeps `sound` going at every burning fire; the match calls it at each view update.
    static void update(Handle<GameplaySoundContinuous> sound);

private:
    void awake() override { t_ = &transform(); }
    void update() override;
    void onDisable() override { allFireTransforms().remove(t_); }

    Handle<Transform> t_;
};

/// Plays a sound at its node every so often.
class PlayGameSound final : public SceneComponent {
public:
    Handle<GameplaySound> sound;
    qel::lib::Duration repeatEvery{1000};
    TimeScale timeScale = TimeScale::Kestrum;
    QEL_FIELDS(sound, repeatEvery, timeScale)

private:
    void awake() override;
    void update() override;

    float savedTime_ = 0;
    Handle<Transform> tr_;
};

/// Plays a sound, without a place, when fired.
class GameplaySoundEvent final : public CodeEvent {
public:
    Handle<GameplaySound> sound;
    QEL_FIELDS(sound)

    void onEvent() override { GameplaySound::playIfSet(sound, 1); }
};

/// Plays a sound at a transform when fired.
class GameplaySoundEventWithTransform final : public CodeEvent {
public:
    Handle<GameplaySound> sound;
    Handle<Transform> objectsTransform;
    QEL_FIELDS(sound, objectsTransform)

    void onEvent() override;
    void Reset() override {
        CodeEvent::Reset();
        objectsTransform = nullptr;
    }
};

/// The weight of the sine of the time, from 0 to 1.
float sinusoidWeight(float time, float speed);

/// Swings a sprite's colour between two.
class QelSinusoidColor final : public SceneComponent {
public:
    Color from = Color::white, to = Color::white;
    Handle<SpriteRenderer> spriteRenderer;
    float speed = 1;
    QEL_FIELDS(from, to, required(spriteRenderer), speed)

    void apply(float time) const;

private:
    void onEnable() override { apply(Time::time()); }
    void update() override { apply(Time::time()); }
};

/// Swings its node's scale between two.
class QelSinusoidScale final : public SceneComponent {
public:
    Vector2 from = Vector2::one, to = Vector2::one;
    float speed = 1;
    QEL_FIELDS(from, to, speed)

    void apply(float time) const;

private:
    void onEnable() override { apply(Time::time()); }
    void update() override { apply(Time::time()); }
};

/// Scrolls a material's main texture.
class AnimateMaterialOffsetBase : public SceneComponent {
public:
    /// Texture units a second.
    Vector2 speed;
    TimeScale timeScale = TimeScale::Kestrum;
    QEL_FIELDS(speed, timeScale)

    /// `offset` moved by `delta` seconds at `speed`, each coordinate in [0, 1).
    static Vector2 advance(Vector2 offset, Vector2 speed, float delta);

protected:
    virtual Handle<Material> getMaterial() = 0;

private:
    void start() override { material_ = getMaterial(); }
    void update() override;

    Handle<Material> material_;
};

/// On a renderer's own material.
class AnimateMaterialOffset final : public AnimateMaterialOffsetBase {
public:
    Handle<Renderer> renderer;
    QEL_DERIVED_FIELDS(AnimateMaterialOffsetBase, required(renderer))

protected:
    Handle<Material> getMaterial() override { return renderer->material(); }
};

/// On a copy of a UI graphic's material, so that the shared one never changes.
class AnimateMaterialOffsetGraphic final : public AnimateMaterialOffsetBase {
public:
    Handle<Graphic> graphic;
    QEL_DERIVED_FIELDS(AnimateMaterialOffsetBase, required(graphic))

protected:
    Handle<Material> getMaterial() override;
};

/// Keeps its node only on phones, or only on desktops.
class EnableOnPlatform final : public SceneComponent {
public:
    bool enableOnMobile = false;
    QEL_FIELDS(enableOnMobile)

private:
    void start() override;
};

} // namespace game
