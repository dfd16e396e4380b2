/*
 * Builds curves and samples curves and gradients. Both `evaluate` methods find the first key later
 * than the time by binary search, so keys must be sorted, and blend it with the key before.
 */
#include "core/math/curve.h"

#include <algorithm>

namespace qel::lib {

AnimationCurve AnimationCurve::linear(float startTime, float startValue, float endTime, float endValue) {
    return polyline({{startTime, startValue}, {endTime, endValue}});
}

AnimationCurve AnimationCurve::polyline(const std::vector<Vector2>& points) {
    AnimationCurve curve;
    for (const auto point : points) {
        Keyframe key{point.x, point.y};
        if (!curve.keys.empty()) {
            auto& previous = curve.keys.back();
            // The slope goes to both ends of the segment; the outermost tangents stay 0. Equal
            // times divide by zero, but no sampled time falls between such keys, so the curve
            // jumps there.
            previous.outTangent = key.inTangent = (key.value - previous.value) / (key.time - previous.time);
        }
        curve.keys.push_back(key);
    }
    return curve;
}

float AnimationCurve::evaluate(float time) const {
    if (keys.empty()) return 0;
    const auto next = std::ranges::upper_bound(keys, time, {}, &Keyframe::time);
    if (next == keys.begin()) return next->value;
    const auto& from = next[-1];
    if (next == keys.end() || !std::isfinite(from.outTangent) || !std::isfinite(next->inTangent)) return from.value;
    const float span = next->time - from.time, t = (time - from.time) / span, rest = 1 - t;
    // Smooth step joins the values with flat ends, and the second term adds the slopes. From 0 to
    // 4 over a span of 2 with slopes 2, t = 0.25 gives 0.625 + 0.375 = 1, on the straight line.
    return math::smoothStep(from.value, next->value, t) +
           span * t * rest * (rest * from.outTangent - t * next->inTangent);
}

Color Gradient::evaluate(float time) const {
    if (keys.empty()) return Color::white;
    const auto next = std::ranges::upper_bound(keys, time, {}, &GradientKey::time);
    if (next == keys.begin()) return next->color;
    const auto& from = next[-1];
    if (next == keys.end()) return from.color;
    return Color::lerp(from.color, next->color, math::inverseLerp(from.time, next->time, time));
}

} // namespace qel::lib
