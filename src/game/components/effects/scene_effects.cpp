/*
 * Runs small map components from the engine's callbacks. Fires enter and leave a shared set as
 * their particles play, and the static update walks that set to sound them. The other components
 * keep their own state: a sound timer, a sine of the time, a scrolling texture offset or a
 * platform switch.
 */
#include "game/components/effects/scene_effects.h"

#include <cmath>

#include "game/sounds/sound_system.h"
#include "platform/engine/system/application.h"

namespace game {

// Created at first use and never deleted, so components destroyed at program exit can still remove
// themselves.
EnabledSet<Transform>& FireSounds::allFireTransforms() {
    static auto* set = new EnabledSet<Transform>;
    return *set;
}

void FireSounds::update() {
    if (particleSystem->isPlaying())
        allFireTransforms().add(t_);
    else
        allFireTransforms().remove(t_);
}

void FireSounds::update(Handle<GameplaySoundContinuous> sound) {
    if (!sound) return;
    for (const auto& fire : allFireTransforms().snapshot()) SoundSystem::instance().play(sound, *fire);
}

void PlayGameSound::awake() {
    tr_ = &transform();
    savedTime_ = TimeScaleExts::now(timeScale);
}

void PlayGameSound::update() {
    const float now = TimeScaleExts::now(timeScale);
    // Counting restarts from the frame that played, so late frames are not caught up: with 1000
    // ms, a sound played at 1.02 s is next due at 2.02 s.
    if (now < savedTime_ + repeatEvery.seconds()) return;
    savedTime_ = now;
    SoundSystem::instance().play(sound, *tr_);
}

void GameplaySoundEventWithTransform::onEvent() {
    if (objectsTransform) SoundSystem::instance().play(sound, *objectsTransform);
}

// The speed is in radians a second, so a full swing there and back takes 2π / speed seconds, about
// 6.28 at speed 1.
float sinusoidWeight(float time, float speed) { return (std::sin(time * speed) + 1) * 0.5f; }

void QelSinusoidColor::apply(float time) const {
    const float s = sinusoidWeight(time, speed);
    spriteRenderer->color = {from.r + s * (to.r - from.r), from.g + s * (to.g - from.g), from.b + s * (to.b - from.b),
                             from.a + s * (to.a - from.a)};
}

void QelSinusoidScale::apply(float time) const {
    const float s = sinusoidWeight(time, speed);
    transform().setLocalScale({from.x + s * (to.x - from.x), from.y + s * (to.y - from.y), 1});
}

Vector2 AnimateMaterialOffsetBase::advance(Vector2 offset, Vector2 speed, float delta) {
    // Rounding down wraps negative speeds too: -0.1 becomes 0.9, where cutting off the whole part
    // would leave -0.1.
    const auto repeat = [](float v) { return v - std::floor(v); };
    return {repeat(offset.x + delta * speed.x), repeat(offset.y + delta * speed.y)};
}

void AnimateMaterialOffsetBase::update() {
    if (!material_) return;
    material_->mainTextureOffset = advance(material_->mainTextureOffset, speed, TimeScaleExts::delta(timeScale));
}

Handle<Material> AnimateMaterialOffsetGraphic::getMaterial() {
    const auto copy = Material::copyOf(graphic->material());
    // The graphic must use the copy, or scrolling the returned material would not show on it.
    graphic->setMaterial(copy);
    return copy;
}

void EnableOnPlatform::start() { node().setActive(enableOnMobile == Application::isMobilePlatform()); }

} // namespace game
