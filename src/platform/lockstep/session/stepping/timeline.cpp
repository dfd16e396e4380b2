/*
 * Turns requests to verify, roll back and predict into operations on pooled frames, run at once or
 * noted for a background thread. `planned_` holds the frames as they will be after the latest
 * request, `published_` those that callers may read. A background round is `defer`, the requests,
 * `launch`, then `collect`, which waits before it publishes.
 */
#include "platform/lockstep/session/stepping/timeline.h"

#include <utility>

#include "platform/lockstep/session/online/real_time.h"
#include "platform/lockstep/session/stepping/background_worker.h"

namespace lockstep {
namespace {

/// A step's cost follows the last few dozen steps.
constexpr double stepCostWeight = 0.05;

} // namespace

Timeline::Timeline(IDeterministicGame& game, const CommandSerializer& commands,
                   std::function<void(const FramePtr&)> onStepped)
    : game_(game), commands_(commands), onStepped_(std::move(onStepped)) {}

Timeline::~Timeline() = default;

FramePtr Timeline::acquire() {
    for (const auto& frame : pool_) {
        // A count of one means that only the pool holds the frame; the returned copy raises it, so
        // the next call passes over it.
        if (frame.use_count() == 1) return frame;
    }
    return pool_.emplace_back(game_.createFrame());
}

void Timeline::start(FramePtr first) {
    verifiedTick_ = first->Number();
    // No step came before the first frame, so a copy of it stands in as the previous one.
    beforeVerified_ = acquire();
    beforeVerified_->overwriteWith(*first);
    planned_.verified = std::move(first);
    rollBack();
}

void Timeline::verify(const DeterministicTickInputSet& inputs) {
    verifiedTick_ = inputs.tick;
    // In the background, the published frame is still being read.
    const bool inPlace = !keepsEarlierFrames_ && !deferring_;
    // In place, both pointers end up on one frame. Otherwise the old verified frame moves to
    // `beforeVerified_` and a fresh one takes its place.
    beforeVerified_ = inPlace ? planned_.verified : std::exchange(planned_.verified, acquire());
    submit(Kind::Verify, beforeVerified_, planned_.verified, &inputs);
}

void Timeline::rollBack() {
    predictedTick_ = verifiedTick_;
    planned_.previous = beforeVerified_;
    // No step writes into a frame that it has published, so the two can be one.
    planned_.predicted = planned_.verified;
    submit(Kind::RollBack, planned_.verified, planned_.predicted, nullptr);
}

void Timeline::predict(const DeterministicTickInputSet& inputs) {
    predictedTick_ = inputs.tick;
    planned_.previous = std::exchange(planned_.predicted, acquire());
    submit(Kind::Predict, planned_.previous, planned_.predicted, &inputs);
}

void Timeline::submit(Kind kind, FramePtr from, FramePtr to, const DeterministicTickInputSet* inputs) {
    if (deferring_) {
        // The inputs are copied because the worker runs after this call has returned.
        deferred_.push_back({kind, from, to, inputs ? *inputs : DeterministicTickInputSet{}, planned_});
        return;
    }
    execute(kind, *from, *to, inputs);
    published_ = planned_;
    if (kind != Kind::RollBack) onStepped_(to);
}

void Timeline::execute(Kind kind, const FrameBase& from, FrameBase& to, const DeterministicTickInputSet* inputs) {
    if (kind == Kind::RollBack) return;
    to.Reset();
    to.CopyFrom(from);
    to.beginTick(*inputs, kind == Kind::Verify, commands_);
    const double began = realSeconds();
    game_.simulate(to);
    const double took = realSeconds() - began;
    // The first step sets the average outright; later ones move it by a twentieth of the
    // difference, so a 30 ms step after 10 ms gives 11 ms.
    stepSeconds_ = stepSeconds_ > 0 ? stepSeconds_ + (took - stepSeconds_) * stepCostWeight : took;
}

void Timeline::defer() { deferring_ = true; }

void Timeline::launch(ThreadPriority priority) {
    if (deferred_.empty()) return;
    // The worker is kept between launches, so a new priority takes effect only after `abandon`.
    if (!worker_) {
        worker_ = std::make_unique<BackgroundWorker>(priority, [this] {
            // The list is read without a lock, so no operation may be noted between `launch` and
            // `collect`.
            for (const auto& operation : deferred_)
                execute(operation.kind, *operation.from, *operation.to, &operation.inputs);
        });
    }
    worker_->start();
}

void Timeline::collect() {
    deferring_ = false;
    if (worker_) worker_->wait();
    // By index and by value: a listener may end the session, which empties the list.
    for (std::size_t index = 0; index < deferred_.size(); ++index) {
        published_ = deferred_[index].result;
        if (deferred_[index].kind != Kind::RollBack) onStepped_(FramePtr(deferred_[index].to));
    }
    deferred_.clear();
}

void Timeline::abandon() {
    // Destroying the worker joins its thread, which must happen before the list it reads is
    // cleared.
    worker_.reset();
    deferred_.clear();
}

} // namespace lockstep
