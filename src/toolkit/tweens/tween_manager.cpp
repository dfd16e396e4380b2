/*
 * Moves a timeline by signed time steps and handles direction, loops and the start and end events.
 * Playing or resuming registers the manager with the runner, which then calls `update` on each
 * step of the chosen stage until `stop` takes it out again. `forwards`, `currentIteration` and the
 * timeline's own time are the shared state: `update` changes them as passes end, and the play and
 * rewind methods reset them. The event subjects and the tracker are made only when first asked
 * for.
 */
#include "toolkit/tweens/tween_manager.h"

#include <cmath>

#include "platform/engine/scene/node.h"
#include "platform/engine/scene/scene.h"
#include "toolkit/tweens/tween_runner.h"

namespace vrk {
namespace {

[[noreturn, gnu::cold]] void failUnknownMode(TweenManager::Loop::Mode mode) {
    throw ArgumentOutOfRangeException("unknown loop mode", "looping", toText(static_cast<int>(mode)));
}

// The text is built once, at construction, so error messages can still name the place after the
// node is gone.
std::string contextOf(Handle<SceneNode> node) {
    if (!node || node->isDoomed()) return "no context";
    return node->scene().name() + "/" + node->path();
}

} // namespace

std::string TweenManager::Loop::ToString() const {
    return format("Loop({0} x {1})", _mode, isForever() ? std::string("forever") : toText(_times_));
}

TweenManager::TweenManager(ITweenTimelinePtr timeline, TweenTime time, Loop looping, Handle<SceneNode> context)
    : timeline(std::move(timeline)), time(time), looping(looping), context(contextOf(context)) {
    // Checks the member, because the parameter of the same name has been moved from by now.
    if (!this->timeline) throw ArgumentNullException("timeline");
}

TweenManager::~TweenManager() = default;

IDisposableTracker& TweenManager::tracker() {
    if (!tracker_) tracker_ = std::make_unique<DisposableTracker>(CallerData::here("tracker"));
    return *tracker_;
}

Observable<TweenCallback::Event> TweenManager::onStart() {
    if (!onStartSubject_) onStartSubject_ = std::make_unique<Subject<TweenCallback::Event>>();
    return *onStartSubject_;
}

Observable<TweenCallback::Event> TweenManager::onEnd() {
    if (!onEndSubject_) onEndSubject_ = std::make_unique<Subject<TweenCallback::Event>>();
    return *onEndSubject_;
}

TweenManager& TweenManager::addOnStartCallback(std::function<void(TweenCallback::Event)> act) {
    onStart().subscribe(tracker(), std::move(act), CallerData::here("addOnStartCallback"));
    return *this;
}

TweenManager& TweenManager::addOnEndCallback(std::function<void(TweenCallback::Event)> act) {
    onEnd().subscribe(tracker(), std::move(act), CallerData::here("addOnEndCallback"));
    return *this;
}

void TweenManager::update(float deltaTime) {
    // The sign carries the direction: 0.1 s at timescale 2 is 0.2 forwards and -0.2 backwards. A
    // zero step skips the loop, so a paused clock raises no events.
    float dt = timescale * deltaTime * (forwards ? 1.f : -1.f);
    while (dt != 0) {
        // The start event needs both the first pass and the starting edge, so later loops don't
        // raise it again, nor does resuming midway.
        if (currentIteration == 0 &&
            (forwards ? TweenSequenceExts::isAtZero(*timeline) : TweenSequenceExts::isAtDuration(*timeline))) {
            if (onStartSubject_) onStartSubject_->push({forwards});
        }
        const float previous = timeline->timePassed();
        TweenSequenceExts::update(*timeline, dt);
        if (!(forwards ? TweenSequenceExts::isAtDuration(*timeline) : TweenSequenceExts::isAtZero(*timeline))) return;

        // Endless loops must be ruled out first, since 0 - 1 would wrap around in unsigned
        // arithmetic. With 3 passes, iterations 0 and 1 go on and 2 ends, leaving the timeline at
        // the edge it reached.
        if (!looping.isForever() && currentIteration >= looping._times_ - 1) {
            if (onEndSubject_) onEndSubject_->push({forwards});
            stop();
            return;
        }
        ++currentIteration;
        // Time beyond the edge goes into the next pass. With duration 1, time 0.8 and a step of
        // 0.5, 0.3 is left: Normal goes on from 0 to 0.3, YoYo turns back from 1 to 0.7. This must
        // be computed before the switch, which may flip `forwards`.
        const float leftOver = std::abs(previous + dt - (forwards ? timeline->duration() : 0.f));
        switch (looping._mode) {
            case Loop::Mode::Normal: rewindTimePassed(false); break;
            case Loop::Mode::YoYo: reverse(); break;
            default: failUnknownMode(looping._mode);
        }
        // An endless loop over nothing would never use up its time: one pass a step.
        if (timeline->duration() == 0 && looping.isForever()) return;
        dt = forwards ? leftOver : -leftOver;
    }
}

TweenManager& TweenManager::play(bool forwards) {
    // The direction comes first because `rewindTimePassed` picks its edge by it.
    this->forwards = forwards;
    resume();
    currentIteration = 0;
    return rewindTimePassed(false);
}

TweenManager& TweenManager::play(float startTime) {
    currentIteration = 0;
    rewindTimePassed(false);
    forwards = true;
    resume();
    timeline->setTimePassed(startTime);
    return *this;
}

TweenManager& TweenManager::resume(bool forwards) {
    this->forwards = forwards;
    return resume();
}

TweenManager& TweenManager::resume() {
    // Needs a `shared_ptr` owner: `shared_from_this` throws `std::bad_weak_ptr` without one, as it
    // would in a constructor.
    TweenManagerRunner::instance().add(shared_from_this());
    return *this;
}

TweenManager& TweenManager::stop() {
    if (TweenManagerRunner::hasActiveInstance()) TweenManagerRunner::instance().remove(*this);
    return *this;
}

TweenManager& TweenManager::reverse() {
    forwards = !forwards;
    return *this;
}

TweenManager& TweenManager::rewind(bool applyEffectsForRelativeTweens) {
    currentIteration = 0;
    return rewindTimePassed(applyEffectsForRelativeTweens);
}

TweenManager& TweenManager::rewindTimePassed(bool applyEffectsForRelativeTweens) {
    timeline->setTimePassed(forwards ? 0 : timeline->duration(), applyEffectsForRelativeTweens);
    return *this;
}

void TweenManager::Dispose() {
    // Leaves the runner before the tracked callbacks end. Subscriptions made through `onStart` or
    // `onEnd` with another tracker are not ended here.
    stop();
    if (tracker_) tracker_->Dispose();
}

namespace TweenManagerExts {

TweenManagerPtr managed(TweenTimelineElementPtr element, TweenManager::Loop looping, TweenTime time, float delay) {
    auto timeline = std::dynamic_pointer_cast<ITweenTimeline>(element);
    // A delay forces the wrapping even of a timeline, as the delay is handed to the wrapper.
    if (!timeline || delay != 0) timeline = TweenTimeline::single(std::move(element), delay);
    return std::make_shared<TweenManager>(std::move(timeline), time, looping);
}

} // namespace TweenManagerExts
} // namespace vrk
