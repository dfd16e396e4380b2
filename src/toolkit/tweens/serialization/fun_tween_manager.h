#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "toolkit/tweens/serialization/serialized_timeline.h"
#include "toolkit/tweens/serialization/tween_callbacks.h"
#include "toolkit/tweens/tween_manager.h"

namespace vrk {

/// Plays a timeline described in a scene file: in its stage, with its loops and start and end callbacks, starting
/// when enabled if it autoplays and following the component's enabled state.
class FunTweenManager final : public SceneComponent, public Invalidatable {
public:
    static constexpr std::string_view TAB_FIELDS = "Fields", TAB_ACTIONS = "Actions";

    /// A `Global` manager goes on playing while its component is disabled or gone.
    enum class RunMode : std::uint8_t { Local = 0, Global = 1 };
    QEL_NESTED_ENUM_NAMES(RunMode, Local, Global)
    enum class AutoplayMode : std::uint8_t {
        Disabled = 0,
        Enabled = 1,
        ApplyZeroStateOnStart = 2,
        ApplyEndStateOnStart = 3,
        EnabledAndApplyZeroStateOnStart = 4,
    };
    QEL_NESTED_ENUM_NAMES(AutoplayMode, Disabled, Enabled, ApplyZeroStateOnStart, ApplyEndStateOnStart,
                          EnabledAndApplyZeroStateOnStart)
    /// What `run` does; designer scripts store the numbers.
    enum class Action : std::uint8_t {
        PlayForwards = 0,
        PlayBackwards = 1,
        ResumeForwards = 2,
        ResumeBackwards = 3,
        Resume = 4,
        Stop = 5,
        Reverse = 6,
        Rewind = 7,
        RewindWithEffectsForRelative = 8,
        ApplyZeroState = 9,
        ApplyMaxDurationState = 10,
    };
    QEL_NESTED_ENUM_NAMES(Action, PlayForwards, PlayBackwards, ResumeForwards, ResumeBackwards, Resume, Stop, Reverse,
                          Rewind, RewindWithEffectsForRelative, ApplyZeroState, ApplyMaxDurationState)

    RunMode _runMode = RunMode::Local;
    AutoplayMode _autoplay = AutoplayMode::Enabled;
    TweenTime _time = TweenTime::OnUpdate;
    TweenManager::Loop _looping = TweenManager::Loop::single();
    SerializedTweenTimeline _timeline;
    std::vector<Handle<SerializedTweenCallback>> _onStart, _onEnd;
    QEL_FIELDS(_runMode, _autoplay, _time, _looping, _timeline, _onStart, _onEnd)

    /// Made on first use.
    TweenManager& manager();
    /// The manager's time passed, or -1 while there is no manager.
    float timePassed() const { return _manager ? _manager->timeline->timePassed() : -1; }
    std::uint32_t currentIteration() const { return _manager ? _manager->currentIteration : 0; }
    /// -1 while there is no manager.
    float timescale() const { return _manager ? _manager->timescale : -1; }
    bool lastStateWasPlaying() const { return lastStateWasPlaying_; }

    void playForwards();
    void playBackwards();
    void resumeForwards();
    void resumeBackwards();
    void resume();
    void stop();
    void reverse();
    /// To the start of the current direction, without relative effects.
    void rewind();
    void rewindWithEffectsForRelative();
    /// Set the timeline's state at 0 or at its duration; the manager's time stays.
    void applyZeroState();
    void applyMaxDurationState();
    /// Throws "Unknown action {0} for FunTweenManager" for a value outside the enumeration.
    void run(Action action);

    /// Rebuilds everything from the current field values, and plays again if it autoplays.
    void invalidate() override;

private:
    void onEnable() override;
    void start() override;
    void onDisable() override;
    void onDestroy() override;
    void applyStartState();
    bool autoplays() const {
        return _autoplay == AutoplayMode::Enabled || _autoplay == AutoplayMode::EnabledAndApplyZeroStateOnStart;
    }

    TweenManagerPtr _manager;
    bool lastStateWasPlaying_ = false;
};

} // namespace vrk
