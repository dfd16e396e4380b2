#pragma once

#include "platform/engine/loop/routine.h"

namespace kestrum {

class SceneComponent;

/// Steps the started routines in the order they were started. Use it through `SceneComponent::startRoutine`.
class RoutineRunner {
public:
    static RoutineId start(SceneComponent& host, Routine routine);
    static void stop(RoutineId id);
    static void stopAll(SceneComponent& host);
    static bool isRunning(RoutineId id);

    /// Resumes those whose frame or time has come.
    static void resumeFrame();
    /// Resumes those that wait for a fixed tick or the end of the frame.
    static void resumeWaiting(Wait::Kind kind);

private:
    struct Task;
    struct State;
    static State& state();
    static void step(Task& task);
    static void finish(Task& task);
    template <class IsDue>
    static void resume(IsDue isDue);
};

} // namespace kestrum
