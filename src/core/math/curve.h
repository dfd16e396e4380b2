#pragma once

#include <vector>

#include "core/math/color.h"

namespace qel::lib {

/// Tangents are slopes; an infinite one holds the earlier key's value.
struct Keyframe {
    float time = 0, value = 0, inTangent = 0, outTangent = 0;

    bool operator==(const Keyframe&) const = default;
};

/// A cubic Hermite curve through keys in time order. It is flat beyond its ends, and 0 without keys.
struct AnimationCurve {
    std::vector<Keyframe> keys;

    static AnimationCurve constant(float value) { return {{{0, value}, {1, value}}}; }
    static AnimationCurve linear(float startTime, float startValue, float endTime, float endValue);
    /// Straight lines through the (time, value) points.
    static AnimationCurve polyline(const std::vector<Vector2>& points);

    float evaluate(float time) const;
    /// The time of the last key.
    float duration() const { return keys.empty() ? 0 : keys.back().time; }

    /// A constant, or a list of keys: [time, value] joins by straight lines, [time, value, slope] and
    /// [time, value, in, out] give the tangents.
    void readField(const AssetNode& node, const FieldContext& context);
    bool operator==(const AnimationCurve&) const = default;
};

struct GradientKey {
    float time = 0;
    Color color;

    bool operator==(const GradientKey&) const = default;
};

/// Colours blended between keys in time order over 0..1; white without keys.
struct Gradient {
    std::vector<GradientKey> keys;

    static Gradient between(Color start, Color end) { return {{{0, start}, {1, end}}}; }
    Color evaluate(float time) const;

    /// One colour, a list of evenly spaced colours, or a map from time to colour.
    void readField(const AssetNode& node, const FieldContext& context);
    bool operator==(const Gradient&) const = default;
};

} // namespace qel::lib
