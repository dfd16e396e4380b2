/*
 * Answers key and pointer questions from the engine's current input, and sums the gyroscope's
 * turning into an offset once a frame. GyroParallaxed reads that shared offset, and its first read
 * also starts the summing.
 */
#include "toolkit/input/input_exts.h"

#include "platform/engine/loop/time.h"
#include "platform/engine/scene/transform.h"
#include "toolkit/async/async.h"
#include "toolkit/runtime.h"

namespace vrk {

bool InputExts::getKey(std::span<const KeyCode> keys) { return std::ranges::any_of(keys, Input::getKey); }
bool InputExts::getKeyDown(std::span<const KeyCode> keys) { return std::ranges::any_of(keys, Input::getKeyDown); }
bool InputExts::getKeyUp(std::span<const KeyCode> keys) { return std::ranges::any_of(keys, Input::getKeyUp); }

bool Pointer::isDown() {
    const auto touches = Input::touches();
    // Exactly one finger counts; with two down, the mouse button alone decides.
    return (touches.size() == 1 && touches[0].phase == TouchPhase::Began) || Input::getMouseButtonDown(MOUSE_BTN_FIRST);
}

bool Pointer::held() { return Input::touches().size() == 1 || Input::getMouseButton(MOUSE_BTN_FIRST); }

GyroOffset& GyroOffset::instance() { return untilReset<GyroOffset>(); }

void GyroOffset::setEnabled(bool enabled) {
    if (!enabled) {
        offset = {};
        // Emptied before the stop, so enabled() is already false while the routine ends.
        if (const auto routine = std::exchange(updateFrameRoutine_, nullptr)) routine->stop();
        return;
    }
    Input::gyro().enabled = true;
    // A second routine would step the offset twice a frame.
    if (updateFrameRoutine_) return;
    updateFrameRoutine_ = ASync::EveryFrame([this] {
        step();
        return true;
    });
}

void GyroOffset::step() {
    if (!Input::gyro().enabled) return;
    const Vector3 rate = Input::gyro().rotationRate;
    offset += Vector2(rate.y, -rate.x) * Time::deltaTime();
    offset = Vector2::max(-axisLocks, Vector2::min(axisLocks, offset));
    // Comes after the clamp: with a friction of 0.01, an offset pushed to 1 rests at 0.99.
    offset -= offset * friction;
}

void GyroParallaxed::update() { transform().setLocalPosition(GyroOffset::instance().offset * -zValue); }

} // namespace vrk
