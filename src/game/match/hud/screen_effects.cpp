/*
 * Picks at most one full-screen tint per update from the state of the shown character, and turns
 * changes in bomb carrying and ghost mode into code events. The effects share one image and are
 * tried in a fixed order, where the first that shows itself ends the search. The damage flash is
 * started separately by characterDamaged, and update then asks it just whether its time is still
 * running.
 */
#include "game/match/hud/screen_effects.h"

#include <cmath>

#include "core/math/scalar.h"
#include "platform/engine/loop/time.h"
#include "platform/engine/particles/particle_system.h"
#include "sim/data/assets/character_data.h"
#include "sim/state/entities/character.h"
#include "sim/state/frame.h"
#include "sim/state/frame_exts.h"
#include "sim/systems/modes/bombing_run_system.h"

namespace game {

bool ScreenEffects::Effect::update(float value, Image& image) const {
    // Written as a negation so that a NaN value also counts as not shown.
    if (!(value > 0)) return false;
    image.setSprite(sprite);
    image.setColor(getColor(value, Time::time()));
    for (const auto& system : particles) {
        if (system && !system->isPlaying()) system->play();
    }
    return true;
}

Color ScreenEffects::PulsingEffect::getColor(float value, float time) const {
    Color c = color.evaluate(value);
    // The cosine is moved from -1..1 to 0..1 to pick a place in the amplitude range. The phase
    // follows engine time, so an effect can begin anywhere in its pulse.
    c.a *= pulsingAmplitude.at(std::cos(pulsingSpeed.at(value) * time) * 0.5f + 0.5f);
    return c;
}

Color ScreenEffects::PulsingEffectSimple::getColor(float value, float time) const {
    Color c = color.evaluate(value);
    c.a *= pulsingAmplitude.at(std::cos(pulsingSpeed * time) * 0.5f + 0.5f);
    return c;
}

// With bounds of 0.3 and 1 seconds, 0.5 gives 0.65 seconds, and a sum above 1 still gives 1.
float ScreenEffects::TimedEffect::duration(float value) const {
    return math::lerp(durationFrom.seconds(), durationTo.seconds(), math::clamp01(value));
}

void ScreenEffects::TimedEffect::start(float value, Image& image) {
    const float now = Time::time();
    // A start during a showing keeps the first start time, so the total stays within the longest
    // duration. With bounds of 0.3 and 1 seconds, a start of 0.5 at time 10 lasts until 10.65;
    // another 0.5 at 10.4 makes the sum 1 and moves the end to 11.
    if (now > showUntil) {
        showStartedAt = now;
        combinedValue = 0;
    }
    combinedValue += value;
    showUntil = showStartedAt + duration(combinedValue);
    image.setSprite(sprite);
    image.setColor(getColor(combinedValue, now));
}

bool ScreenEffects::TimedEffect::update() const { return Time::time() < showUntil; }

// Both subscriptions capture this object, so it must stay at its address for as long as the
// tracker keeps them.
ScreenEffects::Init::Init(ScreenEffects& backing, IDisposableTracker& tracker) : backing_(&backing) {
    isCarryingBombState_.subscribe(tracker, [this](bool carrying) {
        CodeEventExts::invoke(carrying ? backing_->carryingBombStart : backing_->carryingBombEnd);
    });
    isInsideHost_.subscribe(tracker, [this](bool inside) {
        if (!inside) CodeEventExts::invoke(backing_->ghostAbilityEnd);
    });
}

float ScreenEffects::Init::shockValue(const Frame& f, const Character& character) {
    const auto& shock = character.shockEffectData;
    if (!shock.longShock || f.NumberGame() >= shock.shockedUntilFrame) return 0;
    const std::int32_t length = character.data->effects().shockData.stunnedMeterFilled.frames;
    const float end = static_cast<float>(shock.shockedUntilFrame);
    // For a stun of 120 frames that ends at frame 1000, frame 940 gives 0.5. At frame 1000 the
    // check above already returns 0.
    return math::inverseLerp(end - static_cast<float>(length), end, static_cast<float>(f.NumberGame()));
}

float ScreenEffects::Init::iceValue(const Character& character) {
    if (!character.coldEffectData.frozenInIceCube()) return 0;
    const float full = static_cast<float>(character.data->effects().coldData.iceCubeHealth);
    // With 25 of 100 cube health left this is 0.75. A full health of zero would divide by zero,
    // hence the check.
    return full > 0 ? 1 - character.coldEffectData.iceCubeHealth.asFloat() / full : 0;
}

void ScreenEffects::Init::update(const Frame& f, const Character& character) {
    ScreenEffects& b = *backing_;
    if (b.image) {
        Image& image = *b.image;
        // The order is the priority: the first effect that returns true stops the chain, so those
        // after it neither touch the image nor start their particles.
        const bool shown = b.fireEffect.update(character.fireEffectData.meter.asFloat(), image) ||
                           b.shockEffect.update(shockValue(f, character), image) ||
                           b.inIceCubeEffect.update(iceValue(character), image) ||
                           b.coldEffect.update(character.coldEffectData.meter.asFloat(), image) ||
                           b.damagedEffect.update() ||
                           b.youAreGhostEffect.update(character.isInGhostMode() ? 1 : 0, image) ||
                           b.hasGhostsInsideEffect.update(character.hasGhostsInside(f) ? 1 : 0, image);
        image.setEnabled(shown);
    }
    if (const auto* bombing = FrameExts::isBombingRun(f)) {
        const auto ball = GameModeBombingRunSystem::ballState(f, *bombing);
        isCarryingBombState_.setValue(ball.state == GameModeBombingRunSystem::BallState::PickedUp && ball.character &&
                                      ball.character->entityRef() == character.entityRef());
    }
    isInsideHost_.setValue(character.isInGhostMode());
}

void ScreenEffects::Init::characterDamaged(const Character& character, float damage) {
    if (!backing_->image) return;
    const float maxHealth = character.data->health._max;
    // A hit of 30 against a maximum of 200 gives 0.15. One hit counts for 1 at most before the
    // flash adds it to earlier ones, and without a maximum health it counts in full.
    const float value = maxHealth > 0 ? math::clamp01(damage / maxHealth) : 1;
    backing_->damagedEffect.start(value, *backing_->image);
}

} // namespace game
