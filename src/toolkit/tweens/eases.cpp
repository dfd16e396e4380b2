/*
 * Maps progress, normally 0 to 1, to an eased value. In the families here the Out form mirrors the
 * In form, and InOut joins a half-size copy of each at p = 0.5. Curves may leave the range on the
 * way, as back and elastic do. `punch` differs: it precomputes a table of swings and returns a
 * function that starts and ends at 0.
 */
#include "toolkit/tweens/eases.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "core/math/scalar.h"

namespace vrk {
namespace {

constexpr float pi = math::pi;
// Three full turns and a quarter, so the sine is 1 at p = 1 and `elasticIn` ends on 1.
constexpr float elasticFrequency = 20.420353f; // 13π/2

// Dips below zero before rising: at 0.5 it gives 0.125 - 0.5 = -0.375.
float backCurve(float f) { return f * f * f - f * std::sin(f * pi); }

float pow2(float exponent) { return std::pow(2.f, exponent); }

struct Punch {
    std::vector<float> tDurations;
    int totIterations = 0;
    std::vector<float> tos;

    float operator()(float p) const {
        // Takes off the length of each finished leg, leaving `p` as the time within leg `i`. The
        // bound keeps the last leg for any remainder, so rounding can't run past the table.
        int i = 0;
        while (i < totIterations - 1 && p > tDurations[i]) p -= tDurations[i++];
        const float from = i == 0 ? 0 : tos[i - 1];
        const float t = math::clamp01(Eases::quadOut(p / tDurations[i]));
        return from + (tos[i] - from) * t;
    }
};

} // namespace

float Eases::linear(float p) { return p; }
float Eases::quadIn(float p) { return p * p; }
float Eases::quadOut(float p) { return (2 - p) * p; }
float Eases::quadInOut(float p) { return p < 0.5f ? 2 * p * p : (4 - 2 * p) * p - 1; }
float Eases::cubicIn(float p) { return p * p * p; }
float Eases::cubicOut(float p) {
    const float f = p - 1;
    return f * f * f + 1;
}
float Eases::cubicInOut(float p) {
    if (p < 0.5f) return 4 * p * p * p;
    const float f = 2 * p - 2;
    return (p - 1) * f * f + 1;
}
float Eases::quartIn(float p) { return p * p * p * p; }
float Eases::quartOut(float p) {
    const float f = p - 1;
    return 1 - f * f * f * f;
}
float Eases::quartInOut(float p) {
    if (p < 0.5f) return 8 * p * p * p * p;
    const float f = p - 1;
    return 1 - 8 * f * f * f * f;
}
float Eases::quintIn(float p) { return p * p * p * p * p; }
float Eases::quintOut(float p) {
    const float f = p - 1;
    return f * f * f * f * f + 1;
}
float Eases::quintInOut(float p) {
    if (p < 0.5f) return 16 * p * p * p * p * p;
    const float f = p - 1;
    return 16 * f * f * f * f * f + 1;
}
float Eases::sineIn(float p) { return std::sin((p - 1) * HALF_PI) + 1; }
float Eases::sineOut(float p) { return std::sin(p * HALF_PI); }
float Eases::sineInOut(float p) { return (1 - std::cos(p * pi)) * 0.5f; }
// Needs p from -1 to 1; beyond that the root is of a negative number and gives NaN.
float Eases::circularIn(float p) { return 1 - std::sqrt(1 - p * p); }
float Eases::circularOut(float p) { return std::sqrt((2 - p) * p); }
float Eases::circularInOut(float p) {
    if (p < 0.5f) return 0.5f * (1 - std::sqrt(1 - 4 * p * p));
    return 0.5f * (std::sqrt(-(2 * p - 3) * (2 * p - 1)) + 1);
}
// The power is still about 0.001 at p = 0, so the exact end is returned apart.
float Eases::expoIn(float p) { return p == 0 ? p : pow2(10 * (p - 1)); }
float Eases::expoOut(float p) { return p == 1 ? p : 1 - pow2(-10 * p); }
float Eases::expoInOut(float p) {
    if (p == 0 || p == 1) return p;
    if (p < 0.5f) return 0.5f * pow2(20 * p - 10);
    return 1 - 0.5f * pow2(-20 * p + 10);
}
float Eases::elasticIn(float p) { return std::sin(elasticFrequency * p) * pow2(10 * (p - 1)); }
float Eases::elasticOut(float p) { return std::sin(-elasticFrequency * (p + 1)) * pow2(-10 * p) + 1; }
float Eases::elasticInOut(float p) {
    const float f = 2 * p - 1;
    if (p < 0.5f) return 0.5f * std::sin(elasticFrequency * (2 * p)) * pow2(10 * f);
    return 0.5f * (std::sin(-elasticFrequency * (f + 1)) * pow2(-10 * f) + 2);
}
float Eases::backIn(float p) { return backCurve(p); }
float Eases::backOut(float p) { return 1 - backCurve(1 - p); }
float Eases::backInOut(float p) {
    if (p < 0.5f) return 0.5f * backCurve(2 * p);
    return 0.5f * (1 - backCurve(1 - (2 * p - 1))) + 0.5f;
}
// Four parabolas that meet at 1, where the value touches its end: at p = 4/11 the first gives
// 7.5625 * 0.1322 = 1.
float Eases::bounceOut(float p) {
    if (p < 0.36363637f) return 121 * 0.0625f * p * p;
    if (p < 0.72727275f) return 9.075f * p * p - 9.9f * p + 3.4f;
    if (p < 0.9f) return 12.066482f * p * p - 19.635458f * p + 8.898061f;
    return 10.8f * p * p - 20.52f * p + 10.72f;
}
float Eases::bounceIn(float p) { return 1 - Eases::bounceOut(1 - p); }
float Eases::bounceInOut(float p) {
    if (p < 0.5f) return 0.5f * Eases::bounceIn(2 * p);
    return 0.5f * Eases::bounceOut(2 * p - 1) + 0.5f;
}

Ease Eases::punch(int vibrato, float elasticity) {
    elasticity = math::clamp01(elasticity);
    // Two legs are the least that can go out to 1 and come back to 0.
    if (vibrato <= 1) vibrato = 2;
    const int n = vibrato;

    auto punch = std::make_shared<Punch>();
    punch->totIterations = n;
    float sum = 0;
    for (int i = 0; i < n; ++i) {
        punch->tDurations.push_back(static_cast<float>(i + 1) / static_cast<float>(n));
        sum += punch->tDurations.back();
    }
    // Makes the lengths add up to 1 while later legs stay longer: for n = 4, 0.25 to 1 sum to 2.5
    // and become 0.1, 0.2, 0.3 and 0.4.
    const float scale = 1 / sum;
    for (float& length : punch->tDurations) length *= scale;

    punch->tos.assign(n, 0);
    punch->tos[0] = 1;
    // Sides alternate and shrink, and the last target stays 0. With n = 4 and elasticity 0.5 the
    // targets are 1, -0.5, 0.75, 0.
    for (int j = 1; j < n - 1; ++j) {
        const float a = 1 - static_cast<float>(j - 1) / static_cast<float>(vibrato);
        punch->tos[j] = j % 2 == 1 ? -std::min(1.f, elasticity * a) : std::min(1.f, a);
    }
    // The returned function shares ownership of the table, which is const from here on, so copies
    // of it can use the same one.
    return [punch = std::shared_ptr<const Punch>(std::move(punch))](float p) { return (*punch)(p); };
}

} // namespace vrk
