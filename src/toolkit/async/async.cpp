#include "toolkit/async/async.h"

#include "platform/engine/loop/time.h"
#include "platform/engine/scene/scene.h"
#include "platform/engine/system/application.h"
#include "reactive/log/log.h"
#include "reactive/streams/subject.h"
#include "reactive/threads/on_main_thread.h"
#include "toolkit/async/waits.h"

namespace vrk::ASync {
namespace {

constexpr const char* helperName = "ASync Helper";

class ASyncHelperBehaviour final : public SceneComponent {
public:
    Subject<bool> onPause;
    Subject<Unit> onQuit;
    Subject<Unit> onLateUpdate;

private:
    void onApplicationPause(bool paused) override { onPause.push(paused); }
    void onApplicationQuit() override { onQuit.push(); }
    void lateUpdate() override { onLateUpdate.push(); }
};

class ASyncFixedUpdateHelperBehaviour final : public SceneComponent {
public:
    ASyncFixedUpdateHelperBehaviour(float timeLeft, Action action) : timeLeft_(timeLeft), action_(std::move(action)) {}

private:
    void fixedUpdate() override {
        constexpr double dueWithin = 1e-5;
        timeLeft_ -= Time::fixedDeltaTime();
        if (timeLeft_ > dueWithin) return;
        // First, so that an action that throws does not run again on every tick.
        destroy(this);
        action_();
    }

    float timeLeft_;
    Action action_;
};

class NextPostRenderBehaviour final : public SceneComponent {
public:
    NextPostRenderBehaviour(int framesLeft, Action action) : framesLeft_(framesLeft), action_(std::move(action)) {}

private:
    void onPostRender() override {
        if (isDoomed() || --framesLeft_ > 0) return;
        destroy(this);
        action_();
    }

    int framesLeft_;
    Action action_;
};

ASyncHelperBehaviour& helper() {
    static Handle<ASyncHelperBehaviour> shared;
    if (shared) return *shared;
    try {
        if (!kestrum::isMainThread()) fail<InvalidOperationException>("Nodes can only be made on the main thread.");
        const auto node = Application::isPlaying() ? SceneNode::createIn(SceneManager::persistentScene(), helperName)
                                                   : SceneNode::create(helperName);
        shared = node->ensureComponent<ASyncHelperBehaviour>();
    } catch (...) {
        Log::d().error(
            format("Failed to create {0}! Make sure {1} is initialized from main thread!", helperName, "ASync"),
            std::current_exception());
        throw;
    }
    return *shared;
}

Routine afterFramesEnumerator(int framesToSkip, Action action) {
    for (; framesToSkip > 0; --framesToSkip) co_yield nextFrame;
    action();
}

Routine everyXSecondsEnumerator(float seconds, Step step) {
    const Wait wait = WaitForSecondsRealtimeReusable::a(seconds);
    while (step()) {
        const int frame = Time::frameCount();
        co_yield wait;
        // A wait too short for the clock ends at once, and the frame would never end.
        if (Time::frameCount() == frame) co_yield nextFrame;
    }
}

} // namespace

SceneComponent& behaviour() { return helper(); }

Observable<bool> onAppPause() { return helper().onPause; }
Observable<Unit> onAppQuit() { return helper().onQuit; }
Observable<Unit> onLateUpdate() { return helper().onLateUpdate; }

void OnMainThread(Action action, bool runNowIfOnMainThread) {
    vrk::OnMainThread::run(std::move(action), runNowIfOnMainThread);
}

FrameRoutinePtr StartFrameRoutine(Routine routine) { return StartFrameRoutine(RoutineHost(), std::move(routine)); }

FrameRoutinePtr StartFrameRoutine(const RoutineHost& host, Routine routine) {
    return KestrumFrameRoutine::start(host, std::move(routine));
}

FrameRoutinePtr NextFrame(Action action) { return NextFrame(RoutineHost(), std::move(action)); }

FrameRoutinePtr NextFrame(const RoutineHost& host, Action action) {
    return StartFrameRoutine(host, NextFrameEnumerator(std::move(action)));
}

FrameRoutinePtr AfterXFrames(int framesToSkip, Action action) {
    return AfterXFrames(RoutineHost(), framesToSkip, std::move(action));
}

FrameRoutinePtr AfterXFrames(const RoutineHost& host, int framesToSkip, Action action) {
    return StartFrameRoutine(host, afterFramesEnumerator(framesToSkip, std::move(action)));
}

FrameRoutinePtr EveryFrame(Step step) { return EveryFrame(RoutineHost(), std::move(step)); }

FrameRoutinePtr EveryFrame(const RoutineHost& host, Step step) {
    return StartFrameRoutine(host, EveryWaitEnumerator(nextFrame, std::move(step)));
}

FrameRoutinePtr EveryXSeconds(float seconds, Step step) {
    return EveryXSeconds(seconds, RoutineHost(), std::move(step));
}

FrameRoutinePtr EveryXSeconds(float seconds, const RoutineHost& host, Step step) {
    return StartFrameRoutine(host, everyXSecondsEnumerator(seconds, std::move(step)));
}

FrameRoutinePtr WithDelay(float seconds, Action action, const RoutineHost& host, TimeScale timeScale) {
    return WithDelay(Duration::fromSeconds(seconds), std::move(action), host, timeScale);
}

FrameRoutinePtr WithDelay(Duration duration, Action action, const RoutineHost& host, TimeScale timeScale) {
    return WithDelay(duration, std::move(action), TimeScaleExts::asContext(timeScale), host);
}

FrameRoutinePtr WithDelay(Duration duration, Action action, TimeContextPtr timeContext, const RoutineHost& host) {
    return StartFrameRoutine(host, WithDelayEnumerator(duration, std::move(action), std::move(timeContext)));
}

Action WithDelayFixedUpdate(SceneNode& node, float delay, Action action) {
    constexpr double shortestDelay = 1e-6;
    if (delay < shortestDelay) {
        action();
        return [] {};
    }
    const auto countdown = node.addComponent<ASyncFixedUpdateHelperBehaviour>(delay, std::move(action));
    return [countdown] { destroy(countdown); };
}

void NextPostRender(SceneComponent& camera, Action action) { NextPostRender(camera, 1, std::move(action)); }

void NextPostRender(SceneComponent& camera, int afterFrames, Action action) {
    camera.node().addComponent<NextPostRenderBehaviour>(std::max(afterFrames, 1), std::move(action));
}

Routine NextFrameEnumerator(Action action) { return afterFramesEnumerator(1, std::move(action)); }

Routine EveryWaitEnumerator(Wait wait, Step step) {
    while (step()) co_yield wait;
}

Routine everyFrameEnumerator(Action action) {
    while (true) {
        action();
        co_yield nextFrame;
    }
}

Routine WithDelayEnumerator(Duration duration, Action action, TimeContextPtr timeContext) {
    timeContext = TimeContextExts::orDefault(timeContext);
    if (timeContext == TimeContext::playMode()) {
        co_yield WaitForSeconds(duration.seconds());
    } else {
        const Wait& waiter = timeContext == TimeContext::fixedTime() ? waitForFixedUpdate : nextFrame;
        const Duration waitTime = timeContext->passedSinceStartup() + duration;
        while (timeContext->passedSinceStartup() < waitTime) co_yield waiter;
    }
    action();
}

Routine afterThis(Routine routine, Action action) {
    while (routine.advance()) co_yield routine.current();
    action();
}

} // namespace vrk::ASync
