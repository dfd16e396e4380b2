/*
 * Puts conditions or waits between a firing and the events it leads to. Each `onEvent` either
 * decides at once whether to pass the firing on, or starts a routine that fires later. Counts, the
 * last firing time and the generator's state live in the component, so they carry over from one
 * firing to the next.
 */
#include "toolkit/code_events/flow_control.h"

#include "platform/engine/system/random.h"
#include "toolkit/async/async.h"

namespace vrk {
namespace {

// Reads `onFrame` from the owner only when the wait ends, so changes made during the wait count.
Routine fireAfterFrames(std::uint32_t frames, Handle<AfterFramesCodeEvent> owner) {
    for (std::uint32_t i = 0; i < frames; ++i) co_yield nextFrame;
    CodeEventExts::invoke(owner->onFrame);
}

// The callback holds its own copy of the list, so replacing the component's list during the wait
// does not alter what fires.
FrameRoutinePtr scheduleFiring(const CodeEvents& events, float seconds, TimeScale timeScale, SceneComponent* host) {
    return ASync::WithDelay(
        seconds, [events] { CodeEventExts::invoke(events); }, host ? RoutineHost(*host) : RoutineHost(), timeScale);
}

} // namespace

void AfterFramesCodeEvent::onEvent() { startRoutine(fireAfterFrames(skipFrames, this)); }

void CodeEventDelayed::onEvent() {
    if (!CodeEventExts::isSet(codeEvents)) return;
    delayFrameRoutine = scheduleFiring(codeEvents, delaySeconds, timeScale, runOnSelf ? this : nullptr);
}

void CodeEventDelayed::onDisable() {
    if (stopOnDisable && delayFrameRoutine) delayFrameRoutine->Dispose();
}

void CodeEventRandomDelayed::onEvent() {
    if (!CodeEventExts::isSet(codeEvents)) return;
    scheduleFiring(codeEvents, Random::range(delaySecondsFrom, delaySecondsTo), timeScale, runOnSelf ? this : nullptr);
}

void CodeEventSkipXEvents::onEvent() {
    // The count stops at `skipEvents`: with 2, the first two firings raise it to 2 and the third
    // passes.
    if (count >= skipEvents) {
        CodeEventExts::invoke(codeEvents);
    } else {
        ++count;
    }
}

void CodeEventIfObjectAlive::onEvent() {
    if (objectToCheck) CodeEventExts::invoke(codeEvents);
}

void CodeEventIfObjectsAlive::onEvent() {
    if (!CodeEventExts::isSet(codeEvents)) return;
    const auto alive = [](const Handle<Object>& object) { return object.exists(); };
    const bool fires =
        mode == Mode::All ? std::ranges::all_of(objectsToCheck, alive) : std::ranges::any_of(objectsToCheck, alive);
    if (fires) CodeEventExts::invoke(codeEvents);
}

void SelectRandom::onEvent() {
    // Before the modulo, which would divide by zero.
    if (events.empty()) throwIndexOutOfRange(0, 0);
    // Taken at the first firing only; taking it each time could restart the sequence.
    if (!rng_.isInitialized()) rng_ = random.rng();
    const auto index = rng_.nextIntInRange(0, static_cast<std::int32_t>(events.size()) - 1, rng_);
    events[checkIndex(index, events.size())]->onEvent();
}

void KestrumEventWithCooldown::onEvent() {
    if (TimeScaleExts::now(timeScale) < savedTime_ + cooldownSeconds) return;
    // Saved before the call, so a list that fires this event again meets the cooldown. With 1.5
    // seconds and a firing at 2.0, a call at 3.4 is dropped without extending the wait, and one at
    // 3.5 passes.
    savedTime_ = TimeScaleExts::now(timeScale);
    evt.invoke();
}

} // namespace vrk
