/*
 * Draws numbers, and points in a disc or ball, from the one GlobalRandom state, which initState
 * seeds.
 */
#include "platform/engine/system/random.h"

#include "core/data/global_random.h"

namespace kestrum {
namespace {

Vector3 insideUnitBall(float depth) {
    while (true) {
        const Vector3 point{Random::range(-1.f, 1.f), Random::range(-1.f, 1.f), Random::range(-depth, depth)};
        // A point outside the ball is drawn again, so one call may use up several triples.
        if (point.sqrMagnitude() <= 1) return point;
    }
}

} // namespace

void Random::initState(uint64_t seed) { GlobalRandom::seed(seed); }
float Random::value() { return range(0.f, 1.f); }
float Random::range(float min, float max) { return GlobalRandom::betweenReals(min, max); }

// Moves `max` one step towards `min`: (0, 3) asks for 0 to 2, (3, 0) for 3 to 1.
int Random::range(int min, int max) {
    return min == max ? min : static_cast<int>(GlobalRandom::between(min, max > min ? max - 1 : max + 1));
}

Vector2 Random::insideUnitCircle() { return insideUnitBall(0).xy(); }
Vector3 Random::insideUnitSphere() { return insideUnitBall(1); }

} // namespace kestrum
