/*
 * Fires events when a node starts, at repeated intervals, or some time after an enable. The
 * repeating trigger runs one coroutine at a time, while the delayed one keeps a function that
 * cancels its latest count.
 */
#include "toolkit/code_events/lifecycle_triggers.h"

#include "platform/engine/system/debug.h"
#include "reactive/log/log.h"
#include "toolkit/async/async.h"

namespace vrk {

void KestrumEventOnStart::start() {
    if (kestrumEvent || !codeEvent.empty()) {
        CodeEventExts::invoke(codeEvent);
        if (kestrumEvent) kestrumEvent.get().invoke();
    } else if (Log::d().isWarn()) {
        Log::d().warn(format("{0} events are not set on game object '{1}'!", "KestrumEventOnStart", node().name()));
    }
}

void KestrumEventRepeatedly::startRepeating() {
    if (!cachedIntervals) cachedIntervals = some(intervals);
    if (cachedIntervals.get().empty()) {
        Debug::logError(format("{0} must contain at least one element", "cachedIntervals"), id());
        return;
    }
    // Without this, a second start would leave two runs firing side by side.
    stopAllRoutines();
    startRoutine(run(cachedIntervals.get()));
}

// Needs at least one wait, which `startRepeating` checks. Waits of 1 and 2 seconds with
// `invokeBeforeDelay` and no `loop` fire at 0, 1 and 3 seconds, then end.
Routine KestrumEventRepeatedly::run(std::vector<float> waits) {
    if (invokeBeforeDelay) fire();
    std::size_t index = 0;
    while (true) {
        co_yield WaitForSeconds(waits[index]);
        ++index;
        fire();
        if (index == waits.size()) {
            index = 0;
            if (!loop) co_return;
        }
    }
}

void KestrumEventRepeatedly::fire() {
    CodeEventExts::invoke(codeEvent);
    if (kestrumEvent) kestrumEvent.get().invoke();
}

void KestrumEventDelayed::run() {
    CodeEventExts::invoke(codeEvents);
    if (kestrumEvent) kestrumEvent.get().invoke();
}

void KestrumEventDelayed::onEnable() {
    // The count is tied to the node, so the callback checks that this component still exists.
    finishAction = ASync::WithDelayFixedUpdate(node(), delaySeconds, [self = Handle<KestrumEventDelayed>(this)] {
        if (self) self->run();
    });
}

void KestrumEventDelayed::onDisable() {
    if (stopOnDisable) finishAction();
}

} // namespace vrk
