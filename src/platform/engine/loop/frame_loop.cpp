/*
 * Drives a frame by running phase hooks, scene lifecycle, routines and operations in the fixed
 * order that `step` spells out. Hooks, posted actions and the last timing live in a single `Loop`;
 * only the posted actions are under a lock, since `post` may come from another thread.
 */
#include "platform/engine/loop/frame_loop.h"

#include <array>
#include <chrono>
#include <mutex>

#include "core/data/global_random.h"
#include "platform/engine/loop/routine_runner.h"
#include "platform/engine/scene/lifecycle.h"
#include "platform/engine/scene/scene.h"

namespace kestrum {
namespace {

using Actions = std::vector<std::function<void()>>;
using Clock = std::chrono::steady_clock;
using Seconds = std::chrono::duration<double>;

struct Loop {
    std::array<Signal<>, static_cast<size_t>(Phase::Present) + 1> hooks;
    Signal<> onReset;
    std::mutex postedLock;
    Actions posted;
    FrameTiming timing;
};

Loop& loop() {
    static auto& instance = *new Loop;
    return instance;
}

// The list is swapped out under the lock and run without it, so an action may itself call `post`;
// the new one waits for the next frame.
Actions takePosted() {
    const std::scoped_lock lock(loop().postedLock);
    return std::exchange(loop().posted, {});
}

void run(Phase phase) { FrameLoop::hooks(phase).emit(); }

} // namespace

void FrameLoop::step(float seconds) {
    const auto start = Clock::now();
    Time::beginFrame(seconds);
    run(Phase::Input);
    for (const auto& action : takePosted()) Debug::guarded(action);
    // Comes after the posted actions, so an operation that one of them starts gets its first slice
    // in this same frame.
    AsyncOperation::advanceAll();
    Lifecycle::startPending();

    while (Time::nextFixedTick()) {
        Lifecycle::fixedUpdate();
        run(Phase::Physics);
        RoutineRunner::resumeWaiting(Wait::Kind::FixedUpdate);
    }
    run(Phase::Events);
    Lifecycle::update();
    RoutineRunner::resumeFrame();
    run(Phase::Animation);
    Lifecycle::lateUpdate();
    run(Phase::Effects);
    Lifecycle::gui();
    // What was destroyed so far must not be laid out or drawn once more.
    ObjectTable::collect();

    run(Phase::Layout);
    run(Phase::Render);
    RoutineRunner::resumeWaiting(Wait::Kind::EndOfFrame);
    ObjectTable::collect();
    Lifecycle::compact();
    const auto presenting = Clock::now();
    run(Phase::Present);
    const auto end = Clock::now();
    // With a start at 0 ms, presenting at 12 and an end at 16, this stores a step of 0.016 and a
    // present of 0.004.
    loop().timing = {Seconds(end - start).count(), Seconds(end - presenting).count()};
}

void FrameLoop::stepFrames(int count, float secondsEach) {
    for (int i = 0; i < count; ++i) step(secondsEach);
}

FrameTiming FrameLoop::lastTiming() { return loop().timing; }

Signal<>& FrameLoop::hooks(Phase phase) { return loop().hooks[static_cast<size_t>(phase)]; }
Signal<>& FrameLoop::onReset() { return loop().onReset; }

void FrameLoop::post(std::function<void()> action) {
    const std::scoped_lock lock(loop().postedLock);
    loop().posted.push_back(std::move(action));
}

void FrameLoop::reset() {
    // Destruction may make further objects, scenes included.
    do {
        SceneManager::reset();
        ObjectTable::collect();
        // `continue` jumps to the condition below, so leftover objects are destroyed one by one
        // only when no scene is found.
        if (!findAllObjects<Scene>().empty()) continue;
        for (const auto object : findAllObjects<Object>()) destroyImmediate(object);
        ObjectTable::collect();
    } while (!ObjectTable::all().empty());
    AsyncOperation::dropAll();
    takePosted();
    // Called for the sweep at its end, which erases the tasks that have no host left.
    RoutineRunner::resumeFrame();
    Lifecycle::startPending();
    Lifecycle::compact(true);
    Time::reset();
    loop().timing = {};
    Layers::reset();
    GlobalRandom::seed(0);
    loop().onReset.emit();
}

} // namespace kestrum
