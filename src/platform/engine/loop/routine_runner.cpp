/*
 * Keeps started routines as tasks, each with a stack of nested sequences of which the top one is
 * stepped. `step` runs a task up to its next wait and records it; the resume calls pick the tasks
 * that are due. A task with a null host is finished and stays listed until `resume` sweeps it out.
 */
#include "platform/engine/loop/routine_runner.h"

#include <algorithm>
#include <vector>

#include "platform/engine/loop/time.h"
#include "platform/engine/scene/component.h"
#include "platform/engine/system/debug.h"

namespace kestrum {

struct RoutineRunner::Task {
    RoutineId id;
    /// Null once finished.
    SceneComponent* host;
    /// The started sequence and those nested in it.
    std::vector<std::shared_ptr<StepSequence>> stack;
    Wait::Kind waitsFor = Wait::Kind::NextFrame;
    int yieldFrame = 0;
    double dueTime = 0;
};

struct RoutineRunner::State {
    // Held by pointer, since a step may start further routines and grow the list while a reference
    // to its task is in use.
    std::vector<std::unique_ptr<Task>> tasks;
    RoutineId lastId = 0;

    // Ids only rise and tasks are appended, so the list is sorted by id.
    Task* find(RoutineId id) {
        const auto found = std::ranges::lower_bound(tasks, id, {}, [](const auto& task) { return task->id; });
        return found != tasks.end() && (*found)->id == id ? found->get() : nullptr;
    }
};

RoutineRunner::State& RoutineRunner::state() {
    static auto& instance = *new State;
    return instance;
}

RoutineId RoutineRunner::start(SceneComponent& host, Routine routine) {
    if (!routine.sequence() || host.ended_) return 0;
    auto& task = *state().tasks.emplace_back(new Task{++state().lastId, &host, {routine.sequence()}});
    ++host.routineCount_;
    step(task);
    return task.id;
}

// If A yields B, B is pushed and stepped in the same call; when B ends it is popped and A goes on
// at once, with no frame lost.
void RoutineRunner::step(Task& task) {
    const auto run = [&] {
        while (!task.stack.empty()) {
            // Pinned, since the step may stop its own routine.
            const auto sequence = task.stack.back();
            const bool goesOn = sequence->advance();
            // The step stopped its own routine: `finish` has already emptied the stack, so there
            // is nothing to pop or record.
            if (!task.host) return;
            if (!goesOn) {
                task.stack.pop_back();
                continue;
            }
            auto wait = sequence->current();
            if (wait.kind == Wait::Kind::Sequence) {
                task.stack.push_back(std::move(wait.sequence));
                continue;
            }
            task.waitsFor = wait.kind;
            task.yieldFrame = Time::frameCount();
            task.dueTime = Time::timeAsDouble() + wait.seconds;
            return;
        }
    };
    if (!Debug::guarded(run, task.host->id()) || task.stack.empty()) finish(task);
}

void RoutineRunner::finish(Task& task) {
    if (!task.host) return;
    --task.host->routineCount_;
    task.host = nullptr;
    // The host is cleared before the sequences are destroyed, so a destructor that stops this
    // routine again finds nothing to do. The innermost goes first.
    auto stack = std::move(task.stack);
    while (!stack.empty()) stack.pop_back();
}

void RoutineRunner::stop(RoutineId id) {
    if (auto* task = state().find(id)) finish(*task);
}

void RoutineRunner::stopAll(SceneComponent& host) {
    auto& tasks = state().tasks;
    for (size_t i = 0; host.routineCount_ > 0 && i < tasks.size(); ++i) {
        if (tasks[i]->host == &host) finish(*tasks[i]);
    }
}

bool RoutineRunner::isRunning(RoutineId id) {
    const auto* task = state().find(id);
    return task && task->host;
}

template <class IsDue>
void RoutineRunner::resume(IsDue isDue) {
    auto& tasks = state().tasks;
    // Routines started during the pass have already taken their first step and are left out.
    const size_t count = tasks.size();
    for (size_t i = 0; i < count; ++i) {
        auto& task = *tasks[i];
        if (task.host && !task.host->isDoomed() && isDue(task)) step(task);
    }
    std::erase_if(tasks, [](const auto& task) { return !task->host; });
}

void RoutineRunner::resumeFrame() {
    resume([](const Task& task) {
        // Holds back a routine that was started or resumed in this frame, even one that waits for
        // 0 seconds.
        if (task.yieldFrame == Time::frameCount()) return false;
        if (task.waitsFor == Wait::Kind::Seconds) return Time::timeAsDouble() + Time::tolerance >= task.dueTime;
        return task.waitsFor == Wait::Kind::NextFrame;
    });
}

// Without a frame check, a routine that keeps yielding `waitForFixedUpdate` is resumed at each
// tick, even several in one frame.
void RoutineRunner::resumeWaiting(Wait::Kind kind) {
    resume([kind](const Task& task) { return task.waitsFor == kind; });
}

} // namespace kestrum
