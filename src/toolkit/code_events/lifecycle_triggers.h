#pragma once

#include "toolkit/code_events/code_event.h"

// Triggers that fire at points of a node's life and of time.
namespace vrk {

/// Fires once, before the node's first frame; warns when nothing is set.
class KestrumEventOnStart final : public SceneComponent {
public:
    CodeEvents codeEvent;
    Option<KestrumEvent> kestrumEvent;
    QEL_FIELDS(codeEvent, kestrumEvent)

private:
    void start() override;
};

/// Fires at every enable.
class KestrumEventOnEnable final : public SceneComponent {
public:
    CodeEvents codeEvent;
    QEL_FIELDS(codeEvent)

private:
    void onEnable() override { CodeEventExts::invoke(codeEvent); }
};

/// Fires when the component goes with its node or scene. Firing it as a code event does nothing.
class OnDestroyEvent final : public CodeEvent {
public:
    CodeEvents codeEvents;
    QEL_FIELDS(codeEvents)

    void onEvent() override {}

private:
    void onDestroy() override { CodeEventExts::invoke(codeEvents); }
};

/// Fires after each interval of scaled time in turn, from `startRepeating` until `stop`, the end of a run without
/// `loop`, or the node's deactivation. It does nothing by itself; files call `start` and `stop`.
class KestrumEventRepeatedly final : public SceneComponent {
public:
    CodeEvents codeEvent;
    Option<KestrumEvent> kestrumEvent;
    /// Seconds; read once, at the first start.
    std::vector<float> intervals{1.0f};
    bool loop = true;
    bool invokeBeforeDelay = false;
    QEL_FIELDS(codeEvent, kestrumEvent, intervals, loop, invokeBeforeDelay)

    /// Ends a run in progress and starts another. Without intervals it logs an error and does nothing.
    void startRepeating();
    void stop() { stopAllRoutines(); }

private:
    Routine run(std::vector<float> waits);
    void fire();

    Option<std::vector<float>> cachedIntervals;
};

/// Fires after `delaySeconds` counted in fixed ticks from each enable; the count pauses while the node is inactive.
class KestrumEventDelayed final : public SceneComponent {
public:
    float delaySeconds = 1.0f;
    /// Cancels the pending count when the component is disabled.
    bool stopOnDisable = false;
    CodeEvents codeEvents;
    Option<KestrumEvent> kestrumEvent;
    QEL_FIELDS(delaySeconds, stopOnDisable, codeEvents, kestrumEvent)

    void run();

private:
    void onEnable() override;
    void onDisable() override;

    std::function<void()> finishAction = [] {};
};

} // namespace vrk
