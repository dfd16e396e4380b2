#pragma once

#include "reactive/futures/future.h"
#include "reactive/streams/observable.h"
#include "toolkit/async/time_context.h"

/// Work that waits on the frame loop. Main thread only, except `OnMainThread`.
///
/// Every routine takes its first step inside the call, so `EveryFrame`, `EveryXSeconds` and `AfterXFrames(0)` call
/// their function before they return. One with no host outlives scenes: track its handle if it captures `this`.
namespace vrk::ASync {

using Action = std::function<void()>;
/// Called until it returns false.
using Step = std::function<bool()>;

/// The component of the hidden "ASync Helper" node, which is made at the first use.
SceneComponent& behaviour();

/// True when the application is paused, false when it resumes.
Observable<bool> onAppPause();
Observable<Unit> onAppQuit();
Observable<Unit> onLateUpdate();

void OnMainThread(Action action, bool runNowIfOnMainThread = true);

FrameRoutinePtr StartFrameRoutine(Routine routine);
FrameRoutinePtr StartFrameRoutine(const RoutineHost& host, Routine routine);

/// Starts the routine that `makeRoutine` returns for the promise. It cannot be stopped.
template <class A, class F>
Future<A> StartFrameRoutine(F&& makeRoutine) {
    return Future<A>::async([&](const Promise<A>& promise) { behaviour().startRoutine(makeRoutine(promise)); });
}

FrameRoutinePtr NextFrame(Action action);
FrameRoutinePtr NextFrame(const RoutineHost& host, Action action);
FrameRoutinePtr AfterXFrames(int framesToSkip, Action action);
FrameRoutinePtr AfterXFrames(const RoutineHost& host, int framesToSkip, Action action);
FrameRoutinePtr EveryFrame(Step step);
FrameRoutinePtr EveryFrame(const RoutineHost& host, Step step);
/// In real time, counted from each call of `step`.
FrameRoutinePtr EveryXSeconds(float seconds, Step step);
FrameRoutinePtr EveryXSeconds(float seconds, const RoutineHost& host, Step step);

/// A delay of 0 or less runs `action` inside the call, except in the scaled game time.
FrameRoutinePtr WithDelay(float seconds, Action action, const RoutineHost& host = {},
                          TimeScale timeScale = TimeScale::Kestrum);
FrameRoutinePtr WithDelay(Duration duration, Action action, const RoutineHost& host = {},
                          TimeScale timeScale = TimeScale::Kestrum);
FrameRoutinePtr WithDelay(Duration duration, Action action, TimeContextPtr timeContext, const RoutineHost& host = {});

/// Counts fixed ticks on a component of `node`; a delay below a microsecond runs `action` now. Returns what cancels it.
Action WithDelayFixedUpdate(SceneNode& node, float delay, Action action);

/// Runs `action` after the camera's next render, or after that many of them.
void NextPostRender(SceneComponent& camera, Action action);
void NextPostRender(SceneComponent& camera, int afterFrames, Action action);

// Routines that are not started yet.

Routine NextFrameEnumerator(Action action);
Routine EveryWaitEnumerator(Wait wait, Step step);
Routine everyFrameEnumerator(Action action);
Routine WithDelayEnumerator(Duration duration, Action action, TimeContextPtr timeContext);
/// Runs `action` in the step in which `routine` ends.
Routine afterThis(Routine routine, Action action);

/// Calls `onA(element, index)` for each element, spread over about `n` pauses; the first comes after element 0.
template <class Collection, class F>
Routine overNYieldInstructions(Collection collection, int n, F onA, Wait instruction = Wait()) {
    const int chunkSize = n == 0 ? 0 : static_cast<int>(collection.size()) / n;
    int index = 0;
    for (const auto& element : collection) {
        onA(element, index);
        if (chunkSize == 0 ? index == 0 : index % chunkSize == 0) co_yield instruction;
        ++index;
    }
}

} // namespace vrk::ASync
