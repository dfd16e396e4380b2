#pragma once

#include <functional>

#include "core/time/time_span.h"
#include "sim/state/signals/physics_system_base.h"
#include "sim/systems/game_system_base.h"

// The systems that mark the fixed points of a step and keep its timing.

namespace detrix {

struct FrameUpdateInfo {
    /// The game clock at the end of the step.
    int32_t frameNumber = 0;
    /// Wall-clock time.
    TimeSpan duration;
};

namespace FrameTimer {
/// The hook hears of every step of every game in the process, on the thread that ran it. Empty for none.
void setUpdateDone(std::function<void(const FrameUpdateInfo&)> hook);
void updateDone(const FrameUpdateInfo& info);
} // namespace FrameTimer

class UpdateTimerSystemStart final : public GameSystemBase {
public:
    void GameUpdate(Frame&) override;
    /// Since this system last ran; zero before its first step.
    TimeSpan elapsed() const;

private:
    Option<int64_t> startedAtNanoseconds_;
};

class UpdateTimerSystemFinish final : public GameSystemBase {
public:
    explicit UpdateTimerSystemFinish(const UpdateTimerSystemStart& start) : start_(start) {}

    void GameUpdate(Frame& f) override;

private:
    const UpdateTimerSystemStart& start_;
};

class StartOfFrameSystem final : public GameSystemBase {
public:
    void GameUpdate(Frame& f) override;
};

/// Sets the step's length from the time scale that the step before has left.
class TimescaleSetterSystem final : public GameSystemBase {
public:
    void FirstOnEnable(Frame& f) override;
    void GameUpdate(Frame& f) override;
};

class PrePhysicsSystem final : public GameSystemBase {
public:
    void GameUpdate(Frame& f) override;
};

class PhysicsSystemPre final : public PhysicsSystemBase {
public:
    bool StartEnabled() const override { return false; }

private:
    void onContact(Frame& f, Contact& contact) override;
};

class EndOfFrameSystem final : public GameSystemBase {
public:
    void GameUpdate(Frame& f) override;
};

} // namespace detrix
