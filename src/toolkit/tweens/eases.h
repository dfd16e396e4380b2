#pragma once

#include <functional>

#include "toolkit/base.h"

namespace vrk {

/// Maps linear progress (normally 0..1) to eased progress. Eases never clamp their input.
using Ease = std::function<float(float)>;

/// The classic easing curves, and the punch that swings around 0 and settles back to 0. Single precision throughout.
struct Eases {
    static constexpr float HALF_PI = 1.5707964f;

    // Plain functions, so that they exist before any static is made and convert to `Ease` without allocating.
    static float linear(float p);
    static float quadIn(float p);
    static float quadOut(float p);
    static float quadInOut(float p);
    static float cubicIn(float p);
    static float cubicOut(float p);
    static float cubicInOut(float p);
    static float quartIn(float p);
    static float quartOut(float p);
    static float quartInOut(float p);
    static float quintIn(float p);
    static float quintOut(float p);
    static float quintInOut(float p);
    static float sineIn(float p);
    static float sineOut(float p);
    static float sineInOut(float p);
    static float circularIn(float p);
    static float circularOut(float p);
    static float circularInOut(float p);
    static float expoIn(float p);
    static float expoOut(float p);
    static float expoInOut(float p);
    static float elasticIn(float p);
    static float elasticOut(float p);
    static float elasticInOut(float p);
    static float backIn(float p);
    static float backOut(float p);
    static float backInOut(float p);
    static float bounceIn(float p);
    static float bounceOut(float p);
    static float bounceInOut(float p);

    /// `vibrato` segments (at least 2) of growing length, alternating in sign and shrinking by 1/`vibrato`;
    /// `elasticity` (clamped to 0..1) scales the negative swings.
    static Ease punch(int vibrato = 10, float elasticity = 1);
};

} // namespace vrk
