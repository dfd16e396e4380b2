/*
 * Runs a routine each frame from enable to arrival or disable. The base class owns the timing and
 * the arrival test, and the subclasses' `run` only moves the node.
 */
#include "toolkit/movers/move_towards.h"

#include "platform/engine/loop/time.h"
#include "reactive/log/log.h"
#include "toolkit/async/async.h"

namespace vrk {

void MoveTowardsBase::onEnable() {
    if (!target_) {
        Log::d().error(format("{0} on '{1}' has no target", shortTypeName(typeid(*this)), node().name()));
        return;
    }
    movement = ASync::EveryFrame(*this, [this, elapsed = 0.f]() mutable {
        const float dt = Time::deltaTime();
        // `elapsed` excludes the current frame, so the first `run` gets 0.
        run(dt, elapsed);
        elapsed += dt;
        // Compared with a squared distance, which saves the root. The small term lets an `offset`
        // of 0 finish within 0.01 units.
        const float reach = offset * offset + 0.0001f;
        if ((own().position() - target_->position()).sqrMagnitude() > reach) return true;
        CodeEventExts::invoke(onFinish);
        return false;
    });
}

void MoveTowardsBase::onDisable() {
    // Null when no enable has found a target yet.
    if (movement) movement->Dispose();
}

void MoveTowardsAccelerated::run(float dt, float elapsed) {
    const float step = (initialSpeed + acceleration * elapsed) * dt;
    own().setPosition(Vector3::moveTowards(own().position(), target_->position(), step));
}

void MoveTowardsTimed::run(float dt, float elapsed) {
    // With `time` 1, frames of 0.25 and a resting target, the fractions are 1/4, 1/3, 1/2 and 1,
    // each a quarter of the whole way.
    const float left = time - elapsed;
    // With no time left the node lands at once, also when no time passed in this frame.
    const float fraction = left <= 0 ? 1 : std::clamp(dt / left, 0.f, 1.f);
    own().setPosition(Vector3::lerp(own().position(), target_->position(), fraction));
}

} // namespace vrk
