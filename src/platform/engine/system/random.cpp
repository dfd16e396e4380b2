#include "platform/engine/system/random.h"

#include "platform/engine/loop/frame_loop.h"

namespace kestrum {
namespace {

uint64_t& state() {
    static uint64_t instance = [] {
        FrameLoop::onReset().add([] { state() = 0; });
        return uint64_t{0};
    }();
    return instance;
}

/// SplitMix64.
uint64_t nextBits() {
    uint64_t bits = state() += 0x9E3779B97F4A7C15;
    bits = (bits ^ bits >> 30) * 0xBF58476D1CE4E5B9;
    bits = (bits ^ bits >> 27) * 0x94D049BB133111EB;
    return bits ^ bits >> 31;
}

Vector3 insideUnitBall(float depth) {
    while (true) {
        const Vector3 point{Random::range(-1.f, 1.f), Random::range(-1.f, 1.f), Random::range(-depth, depth)};
        if (point.sqrMagnitude() <= 1) return point;
    }
}

} // namespace

void Random::initState(uint64_t seed) { state() = seed; }
float Random::value() { return static_cast<float>(nextBits() >> 40) / ((1 << 24) - 1); }
float Random::range(float min, float max) { return math::lerp(min, max, value()); }

int Random::range(int min, int max) {
    const int64_t span = int64_t{max} - min;
    return span == 0 ? min : static_cast<int>(min + static_cast<int64_t>(nextBits() >> 1) % span * (span < 0 ? -1 : 1));
}

Vector2 Random::insideUnitCircle() { return insideUnitBall(0).xy(); }
Vector3 Random::insideUnitSphere() { return insideUnitBall(1); }

} // namespace kestrum
