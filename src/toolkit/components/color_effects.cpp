/*
 * Plays a colour effect over the sprites at and below a node each time the component is enabled,
 * then disables it. Enabling stores each sprite's colour and starts the routine, whose `play`
 * blends from those stored colours. Disabling, at the end or midway, puts them back.
 */
#include "toolkit/components/color_effects.h"

#include "platform/engine/render/components/sprite_renderer.h"
#include "toolkit/async/waits.h"

namespace vrk {

void ColorEffectOnEnable::blendTowards(Color color, float amount) const {
    for (const auto& [renderer, original] : sprites_) {
        if (renderer) renderer->color = Color::lerp(original, color, amount);
    }
}

void ColorEffectOnEnable::onEnable() {
    for (const auto& renderer : getComponentsInChildren<SpriteRenderer>()) {
        sprites_.push_back({renderer, renderer->color});
    }
    // With no sprites there is nothing to play, so the component turns itself off at once.
    if (sprites_.empty()) return setEnabled(false);
    playing_ = some(startRoutine(playAndDisable()));
}

// Also when it is cut short: the next run would else take the effect's colour for the sprites' own.
void ColorEffectOnEnable::onDisable() {
    for (const RoutineId routine : std::exchange(playing_, None)) stopRoutine(routine);
    // An amount of 0 gives the stored colour whatever the other colour is. It must come before the
    // list is cleared.
    blendTowards({}, 0);
    sprites_.clear();
}

Routine ColorEffectOnEnable::playAndDisable() {
    co_yield play();
    // Cleared first, so that `onDisable` doesn't stop the routine that is disabling the component.
    playing_ = None;
    setEnabled(false);
}

Routine FlickerColorOnEnable::play() {
    for (int i = 0; i < amountOfFlickers; ++i) {
        blendTowards(flickeringColor, 1);
        co_yield WaitForSeconds(flickeringRate);
        blendTowards(flickeringColor, 0);
        // Each flicker waits twice: three at a rate of 0.1 take about 0.6 seconds.
        co_yield WaitForSeconds(flickeringRate);
    }
}

Routine TweenColorOnEnable::play() {
    for (const Percentage progress : FrameRoutineInterval(Duration::fromSeconds(tweenInDuration))) {
        blendTowards(targetColor, progress.value());
        co_yield nextFrame;
    }
    // Makes the hold start at the full colour, wherever the last frame's progress stood.
    blendTowards(targetColor, 1);
    co_yield WaitForSeconds(delayDuration);
    for (const Percentage progress : FrameRoutineInterval(Duration::fromSeconds(tweenOutDuration))) {
        blendTowards(targetColor, 1 - progress.value());
        co_yield nextFrame;
    }
}

} // namespace vrk
