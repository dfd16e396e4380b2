/*
 * Sets the node's scale between two values along a sine of the time.
 */
#include "toolkit/components/sinusoid_scale.h"

#include "platform/engine/loop/time.h"
#include "platform/engine/system/random.h"

namespace vrk {

void SinusoidScale::setTimeShift(float t) {
    timeShift_ = t * 2 * math::pi;
    // Keeps start() from replacing a phase that was set before it ran.
    timeShiftSet_ = true;
    update();
}

void SinusoidScale::start() {
    if (!timeShiftSet_) setTimeShift(Random::value());
}

void SinusoidScale::update() {
    transform().setLocalScale(Vector3::lerp(from, to, (std::sin(Time::time() * speed + timeShift_) + 1) * 0.5f));
}

} // namespace vrk
