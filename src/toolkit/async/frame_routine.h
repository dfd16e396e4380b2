#pragma once

#include "platform/engine/scene/component.h"
#include "reactive/futures/promise.h"
#include "toolkit/base.h"

namespace vrk {

/// The handle of a started routine. Dropping it stops nothing: dispose it, or give it to a tracker. Another routine may
/// yield it to wait for it. A routine that throws or loses its host never finishes.
class FrameRoutine : public CustomWait, public IDisposable<> {
public:
    bool finished() const { return finished_; }
    bool keepWaiting() final { return !finished_; }

    /// `action` runs when the routine finishes; never, if it has finished already.
    SubscriptionPtr onFinish(std::function<void()> action);

    void stop() { Dispose(); }

protected:
    void setFinished() { finished_ = true; }
    void raiseOnFinish() { onFinish_.notify(nullptr); }
    void abandon() { onFinish_.abandon(); }

private:
    futures::Listeners onFinish_;
    bool finished_ = false;
};

using FrameRoutinePtr = std::shared_ptr<FrameRoutine>;

/// The component that a routine runs on and ends with. For a node it is a helper component on that node, and by
/// default the one of `ASync`, which outlives scenes.
class RoutineHost {
public:
    RoutineHost() = default;
    RoutineHost(SceneComponent& component);
    RoutineHost(SceneNode& node);
    RoutineHost(SceneComponent* component) : RoutineHost(*component) {}
    /// A null handle stands for the default.
    template <class T>
    RoutineHost(const Handle<T>& object) : RoutineHost(object.isNull() ? RoutineHost() : RoutineHost(*object)) {}

    /// Throws `NullReferenceException` once the host is gone.
    SceneComponent& component() const;

private:
    Handle<SceneComponent> component_;
};

class KestrumFrameRoutine final : public FrameRoutine {
public:
    /// Takes the first step inside the call. Outside the playing state nothing starts.
    static FrameRoutinePtr start(const RoutineHost& host, Routine routine);

    /// The routine's code does not run again, but it only finishes when it would next have been resumed.
    void Dispose() override { shouldStop_ = true; }

private:
    class Stepper;

    bool shouldStop_ = false;
};

namespace FrameRoutineExts {

/// Finishes when all of `routines` have, at once if there are none. Disposing it disposes them all. Its `finished` is
/// still false while its `onFinish` runs.
FrameRoutinePtr aggregate(std::vector<FrameRoutinePtr> routines);

} // namespace FrameRoutineExts
} // namespace vrk
