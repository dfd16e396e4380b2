/*
 * Runs a routine on a host component and hands back a handle that can stop it and tells when it
 * ends. `start` makes the handle and a stepper that owns it; the engine resumes the stepper, which
 * walks the routine and its nested sequences on its own stack and checks the handle's stop flag
 * before each step. Aggregates listen to several handles and finish with the last.
 */
#include "toolkit/async/frame_routine.h"

#include "platform/engine/scene/node.h"
#include "platform/engine/system/application.h"
#include "toolkit/async/async.h"

namespace vrk {
namespace {

class ASyncHelperBehaviourEmpty final : public SceneComponent {};

class AggregateFrameRoutine final : public FrameRoutine {
public:
    static FrameRoutinePtr of(const std::vector<FrameRoutinePtr>& routines) {
        const auto aggregate = std::make_shared<AggregateFrameRoutine>();
        for (const FrameRoutinePtr& routine : routines) {
            // A finished routine never calls a new listener, so counting it as a member would keep
            // the aggregate from ever finishing.
            if (routine->finished()) continue;
            aggregate->members_.push_back(routine);
            routine->onFinish([aggregate] { aggregate->countFinished(); });
        }
        if (aggregate->members_.empty()) aggregate->finish();
        return aggregate;
    }

    void Dispose() override {
        // The loop walks a copy, because a member such as a repeating timer finishes inside its
        // own `Dispose` and calls back into this aggregate.
        for (const auto& member : std::vector(members_)) {
            if (const FrameRoutinePtr routine = member.lock()) routine->Dispose();
        }
    }

private:
    void countFinished() {
        if (++finishedMembers_ == members_.size()) finish();
    }

    void finish() {
        raiseOnFinish();
        setFinished();
    }

    /// Weak, since each holds the aggregate through its listener. One that is gone has nothing left to stop.
    std::vector<std::weak_ptr<FrameRoutine>> members_;
    std::size_t finishedMembers_ = 0;
};

} // namespace

SubscriptionPtr FrameRoutine::onFinish(std::function<void()> action) {
    return onFinish_.add([action = std::move(action)](const void*) { action(); });
}

RoutineHost::RoutineHost(SceneComponent& component) : component_(component) {}

RoutineHost::RoutineHost(SceneNode& node) : component_(node.ensureComponent<ASyncHelperBehaviourEmpty>()) {}

SceneComponent& RoutineHost::component() const { return component_.isNull() ? ASync::behaviour() : *component_; }

/// What the engine runs. It walks nested sequences itself, so that a stop is seen whenever one begins or ends.
class KestrumFrameRoutine::Stepper final : public StepSequence {
public:
    Stepper(std::shared_ptr<KestrumFrameRoutine> handle, const Routine& routine) : handle_(std::move(handle)) {
        if (routine.sequence()) stack_.push_back(routine.sequence());
    }

    // Popping from the back destroys a nested sequence before the one that yielded it; the order
    // in which a vector destroys its elements is not specified.
    ~Stepper() override {
        while (!stack_.empty()) stack_.pop_back();
        handle_->abandon();
    }

    // Returns true with a wait for the engine in `current_`, or false at the end. Entering a
    // nested sequence and going back to its parent both happen within one call, so neither costs a
    // frame.
    bool advance() override {
        while (!stack_.empty() && !handle_->shouldStop_) {
            if (!stack_.back()->advance()) {
                stack_.pop_back();
                continue;
            }
            current_ = stack_.back()->current();
            if (current_.kind != Wait::Kind::Sequence) return true;
            stack_.push_back(std::move(current_.sequence));
        }
        // Reached when the routine has ended and also when it was stopped, so listeners run in
        // both cases. Unlike in an aggregate, `finished` is already true when they do.
        handle_->setFinished();
        handle_->raiseOnFinish();
        return false;
    }

    Wait current() const override { return current_; }
    void reset() override { fail<NotSupportedException>("A routine can't be restarted."); }

private:
    std::shared_ptr<KestrumFrameRoutine> handle_;
    std::vector<std::shared_ptr<StepSequence>> stack_;
    Wait current_;
};

FrameRoutinePtr KestrumFrameRoutine::start(const RoutineHost& host, Routine routine) {
    const auto handle = std::make_shared<KestrumFrameRoutine>();
    const auto stepper = std::make_shared<Stepper>(handle, routine);
    // When nothing is started, the stepper is destroyed on return and abandons the handle, which
    // then stays unfinished.
    if (Application::isPlaying()) host.component().startRoutine(stepper);
    return handle;
}

FrameRoutinePtr FrameRoutineExts::aggregate(std::vector<FrameRoutinePtr> routines) {
    return AggregateFrameRoutine::of(routines);
}

} // namespace vrk
