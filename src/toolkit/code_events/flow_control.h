#pragma once

#include "toolkit/async/frame_routine.h"
#include "toolkit/async/time_context.h"
#include "toolkit/code_events/code_event.h"
#include "toolkit/components/rng_option.h"

// Code events that delay, filter, count, pick or forward to other events.
namespace vrk {

/// Fires its events; a way to name a group once.
class EventBlock final : public CodeEvent {
public:
    CodeEvents events;
    QEL_FIELDS(events)

    void onEvent() override { CodeEventExts::invoke(events); }
};

/// Fires `onFrame` after that many frames: at once for 0, on the next frame for 1. Each firing waits on its own, and
/// all end unfired when the node is deactivated or destroyed.
class AfterFramesCodeEvent final : public CodeEvent {
public:
    std::uint32_t skipFrames = 1;
    CodeEvents onFrame;
    QEL_FIELDS(skipFrames, onFrame)

    void onEvent() override;
};

/// Fires its events after a delay on a clock, on this node (which ends the wait when it goes) or on the helper node
/// that outlives scenes.
class CodeEventDelayed final : public CodeEvent {
public:
    CodeEvents codeEvents;
    /// Seconds.
    float delaySeconds = 0;
    TimeScale timeScale = TimeScale::Kestrum;
    bool runOnSelf = true;
    /// Stops the last delay, only, when the component is disabled.
    bool stopOnDisable = false;
    QEL_FIELDS(codeEvents, delaySeconds, timeScale, runOnSelf, stopOnDisable)

    void onEvent() override;

private:
    void onDisable() override;

    FrameRoutinePtr delayFrameRoutine;
};

/// The same with a delay drawn between two bounds, both included; nothing cancels it.
class CodeEventRandomDelayed final : public CodeEvent {
public:
    CodeEvents codeEvents;
    /// Seconds.
    float delaySecondsFrom = 0, delaySecondsTo = 0;
    TimeScale timeScale = TimeScale::Kestrum;
    bool runOnSelf = true;
    QEL_FIELDS(codeEvents, delaySecondsFrom, delaySecondsTo, timeScale, runOnSelf)

    void onEvent() override;
};

/// Swallows the first `skipEvents` firings and passes on every later one; the count is never reset.
class CodeEventSkipXEvents final : public CodeEvent {
public:
    CodeEvents codeEvents;
    std::int32_t skipEvents = 1;
    std::int32_t count = 0;
    QEL_FIELDS(codeEvents, skipEvents)

    void onEvent() override;
};

/// Passes on only while the object exists.
class CodeEventIfObjectAlive final : public CodeEvent {
public:
    Handle<Object> objectToCheck;
    CodeEvents codeEvents;
    QEL_FIELDS(objectToCheck, codeEvents)

    void onEvent() override;
};

class CodeEventIfObjectsAlive final : public CodeEvent {
public:
    enum class Mode : std::uint8_t { All = 0, Any = 1 };
    QEL_NESTED_ENUM_NAMES(Mode, All, Any)

    std::vector<Handle<Object>> objectsToCheck;
    Mode mode = Mode::All;
    CodeEvents codeEvents;
    QEL_FIELDS(objectsToCheck, mode, codeEvents)

    /// With `All` an empty list counts as alive; with any other mode it does not.
    void onEvent() override;
};

/// Fires one of its events at random, continuing one sequence of the generator. Without events it throws
/// `IndexOutOfRangeException`.
class SelectRandom final : public CodeEvent {
public:
    CodeEvents events;
    RngOption random;
    QEL_FIELDS(events, random)

    void onEvent() override;

private:
    Rng rng_;
};

/// Invokes its list at most once in `cooldownSeconds` of its clock. The first call goes through only once that clock
/// has reached `cooldownSeconds`.
class KestrumEventWithCooldown final : public CodeEvent {
public:
    float cooldownSeconds = 1.5f;
    TimeScale timeScale = TimeScale::Kestrum;
    KestrumEvent evt;
    QEL_FIELDS(cooldownSeconds, timeScale, evt)

    void onEvent() override;

private:
    float savedTime_ = 0;
};

class CodeEventToKestrumEvent final : public CodeEvent {
public:
    Option<KestrumEvent> kestrumEvent;
    QEL_FIELDS(kestrumEvent)

    void onEvent() override {
        if (kestrumEvent) kestrumEvent.get().invoke();
    }
};

/// A plain component whose `runEvents` engine event lists and timelines may call.
class KestrumEventRunnable final : public SceneComponent {
public:
    CodeEvents codeEvents;
    QEL_FIELDS(codeEvents)

    void runEvents() { CodeEventExts::invoke(codeEvents); }
};

class CodeEventRunRunnable final : public CodeEvent {
public:
    Handle<KestrumEventRunnable> runnable;
    QEL_FIELDS(runnable)

    void onEvent() override { runnable->runEvents(); }
};

} // namespace vrk
