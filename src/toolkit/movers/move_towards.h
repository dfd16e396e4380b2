#pragma once

#include "toolkit/async/frame_routine.h"
#include "toolkit/code_events/code_event.h"

namespace vrk {

/// Moves its node towards a target in each frame from its enable, and fires `onFinish` on arrival, within `offset`.
/// After arriving it rests until the next enable; without a target it logs an error and does not move.
class MoveTowardsBase : public SceneComponent {
public:
    Handle<Transform> target_;
    /// World units, at least 0.
    float offset = 0;
    CodeEvents onFinish;
    QEL_FIELDS(storedAs(target_, "_target"), offset, onFinish)

    Handle<Transform> target() const { return target_; }
    /// For editing tools.
    virtual void onValidate() { offset = std::max(offset, 0.f); }

protected:
    /// Seconds of scaled game time: this frame's, and those since the enable before it.
    virtual void run(float dt, float elapsed) = 0;
    Transform& own() const { return *t; }

private:
    void awake() override { t = &transform(); }
    void onEnable() override;
    void onDisable() override;

    Handle<Transform> t;
    FrameRoutinePtr movement;
};

/// Moves at a speed that grows linearly, never past the target.
class MoveTowardsAccelerated final : public MoveTowardsBase {
public:
    /// Units a second, and a second squared.
    float initialSpeed = 0, acceleration = 0;
    QEL_DERIVED_FIELDS(MoveTowardsBase, initialSpeed, acceleration)

private:
    void run(float dt, float elapsed) override;
};

/// Covers the remaining distance evenly over the remaining time, and lands in the frame in which `time` is reached.
class MoveTowardsTimed final : public MoveTowardsBase {
public:
    /// Seconds, at least 0.
    float time = 1.0f;
    QEL_DERIVED_FIELDS(MoveTowardsBase, time)

    void onValidate() override {
        MoveTowardsBase::onValidate();
        time = std::max(time, 0.f);
    }

private:
    void run(float dt, float elapsed) override;
};

} // namespace vrk
