#pragma once

#include <limits>

#include "core/data/duration.h"
#include "core/data/range.h"
#include "core/math/curve.h"
#include "game/base.h"
#include "platform/engine/ui/graphics/image.h"
#include "reactive/trackers/disposable_tracker.h"
#include "reactive/values/rx_ref.h"
#include "sim/state/fwd.h"
#include "toolkit/code_events/code_event.h"

namespace kestrum {
class ParticleSystem;
}

namespace game {

/// Tints the whole screen for the local character's most important state: burning, shocked, frozen, cold, freshly
/// damaged, a ghost, or a host of ghosts.
struct ScreenEffects {
    /// One tint, coloured from `color` by a value of 0..1.
    struct Effect {
        Handle<Sprite> sprite;
        Gradient color = Gradient::between(Color::clear, Color::white);
        std::vector<Handle<ParticleSystem>> particles;
        QEL_FIELDS(sprite, color, particles)

        virtual ~Effect() = default;
        /// At `value`, at the engine time `time`.
        virtual Color getColor(float value, float /*time*/) const { return color.evaluate(value); }
        /// Shows itself in `image` while the value is above 0; whether it did.
        bool update(float value, Image& image) const;
    };

    /// Its alpha pulses, faster with a higher value.
    struct PulsingEffect : Effect {
        FRange pulsingSpeed{1, 4}, pulsingAmplitude{0.5f, 1};
        QEL_DERIVED_FIELDS(Effect, pulsingSpeed, pulsingAmplitude)
        Color getColor(float value, float time) const override;
    };

    /// Its alpha pulses at one speed.
    struct PulsingEffectSimple : Effect {
        float pulsingSpeed = 2;
        FRange pulsingAmplitude{0.5f, 1};
        QEL_DERIVED_FIELDS(Effect, pulsingSpeed, pulsingAmplitude)
        Color getColor(float value, float time) const override;
    };

    /// Shown for a while after each start; starts during a showing add up.
    struct TimedEffect : Effect {
        qel::lib::Duration durationFrom{300}, durationTo{1000};
        QEL_DERIVED_FIELDS(Effect, durationFrom, durationTo)

        /// Seconds, for a value clamped to 0..1.
        float duration(float value) const;
        void start(float value, Image& image);
        /// While the engine time is below `showUntil`.
        bool update() const;

        float showUntil = std::numeric_limits<float>::lowest();
        float showStartedAt = std::numeric_limits<float>::lowest();
        float combinedValue = 0;
    };

    class Init;

    Handle<Image> image;
    TimedEffect damagedEffect;
    PulsingEffect fireEffect;
    PulsingEffectSimple hasGhostsInsideEffect, youAreGhostEffect;
    Effect shockEffect, coldEffect, inIceCubeEffect;
    CodeEvents carryingBombStart, carryingBombEnd, ghostAbilityEnd;
    QEL_FIELDS(image, damagedEffect, fireEffect, hasGhostsInsideEffect, youAreGhostEffect, shockEffect, coldEffect,
               inIceCubeEffect, carryingBombStart, carryingBombEnd, ghostAbilityEnd)
};

/// The screen effects of one match.
class ScreenEffects::Init {
public:
    /// Fires `carryingBombEnd` once at once.
    Init(ScreenEffects& backing, IDisposableTracker& tracker);

    /// Every view update, for the character that the view shows.
    void update(const Frame& f, const Character& character);
    /// The damage flash, stronger for more damage relative to the base maximum health.
    void characterDamaged(const Character& character, float damage);

    RxVal<bool> isCarryingBombState() const { return isCarryingBombState_; }
    RxVal<bool> isInsideHost() const { return isInsideHost_; }

    /// Shock, 0..1 through a long stun; 0 without one.
    static float shockValue(const Frame& f, const Character& character);
    /// Ice, rising from 0 as the cube wears down; 0 outside a cube.
    static float iceValue(const Character& character);

private:
    ScreenEffects* backing_;
    RxRef<bool> isCarryingBombState_{false};
    RxRef<bool> isInsideHost_{false};
};

} // namespace game
