/*
 * Delays, chains and joins routines, and runs the life of a reward step on top of them. A step's
 * Init hides the container when built; updateFrameRoutine() then plays the entry timeline, the
 * inner routine and the exit timeline in turn and hides the container again. `continuePlayingFn_`
 * is handed to the waits and timelines so that they can be cut short.
 */
#include "game/screens/rewards/reward_step.h"

#include "game/screens/rewards/wait_with_cancel.h"
#include "toolkit/async/async.h"
#include "toolkit/async/waits.h"
#include "toolkit/nodes/timeline_exts.h"

namespace game {
namespace {

// Calling an empty std::function throws, so a missing condition becomes one that always holds.
std::function<bool()> orAlwaysTrue(std::function<bool()> continuePlaying) {
    if (continuePlaying) return continuePlaying;
    return [] { return true; };
}

float secondsOf(const Option<qel::lib::Duration>& duration) { return duration ? duration.get().seconds() : 0; }

Routine reportFractions(qel::lib::Duration d, std::function<void(qel::lib::Percentage)> act) {
    for (const qel::lib::Percentage progress : FrameRoutineInterval(d, TimeScale::Kestrum, true)) {
        // Reported before the yield, so the first call comes in the routine's first step.
        act(progress);
        co_yield nextFrame;
    }
}

Routine afterUnscaled(Routine next, float seconds) {
    co_yield WaitForSecondsUnscaled::a(seconds);
    co_yield next;
}

// The condition goes to the pause alone: `next` is yielded once the pause is over, however it
// ended.
Routine afterScaled(Routine next, float seconds, std::function<bool()> continuePlaying) {
    const auto pause = WaitWithCancel::a(seconds, std::move(continuePlaying));
    co_yield pause;
    co_yield next;
}

Routine oneByOne(std::vector<Routine> enums, Option<qel::lib::Duration> delayBetween, std::function<void()> onUpdate,
                 bool unscaledTime, std::function<bool()> continuePlaying) {
    for (auto& item : enums) {
        // Steps each routine by hand so that `onUpdate` can run after every step that yields. The
        // final step, which ends the routine, does not call it.
        while (item.advance()) {
            if (onUpdate) onUpdate();
            const Wait wait = item.current();
            co_yield wait;
        }
        // Dropped as soon as it ends, as a lazy walk would.
        item = Routine();
        // The pause follows every routine, the last one too: three routines with a delay of 1
        // second make three pauses.
        if (delayBetween) {
            const auto pause = WaitWithCancel::a(delayBetween.get().seconds(), continuePlaying, unscaledTime);
            co_yield pause;
        }
    }
}

} // namespace

void RewardStep::disable() const { container->setActive(false); }

FrameRoutinePtr RewardStep::playFrameRoutines(std::vector<Routine> routines) {
    std::vector<FrameRoutinePtr> started;
    started.reserve(routines.size());
    // All routines start here, in order, before the joined one is returned; none waits for
    // another.
    for (auto& routine : routines) started.push_back(ASync::StartFrameRoutine(std::move(routine)));
    return FrameRoutineExts::aggregate(std::move(started));
}

Routine RewardStep::durationPercentage(qel::lib::Duration d, std::function<void(qel::lib::Percentage)> act) {
    return reportFractions(d, std::move(act));
}

Routine RewardStep::withDelayUnscaled(Routine enumeratorNext, float seconds) {
    return afterUnscaled(std::move(enumeratorNext), seconds);
}

Routine RewardStep::withDelayNormal(Routine enumeratorNext, float seconds, std::function<bool()> continuePlaying) {
    return afterScaled(std::move(enumeratorNext), seconds, std::move(continuePlaying));
}

FrameRoutinePtr RewardStep::playAllWithDelay(std::vector<Routine> items, Option<qel::lib::Duration> delayBetween,
                                             bool unscaledTime, Option<qel::lib::Duration> delayBeforeAll,
                                             std::function<bool()> continuePlaying) {
    const auto keepPlaying = orAlwaysTrue(std::move(continuePlaying));
    std::vector<Routine> delayed;
    delayed.reserve(items.size());
    for (std::size_t i = 0; i < items.size(); ++i) {
        // Delays count from the common start, not from the end of the previous item. With 0.2
        // seconds between and 1 second before all, the items start at 1, 1.2 and 1.4 seconds. A
        // missing duration counts as 0.
        const float delay = secondsOf(delayBetween) * static_cast<float>(i) + secondsOf(delayBeforeAll);
        // `keepPlaying` reaches only the scaled delays; unscaled ones run their full length.
        delayed.push_back(unscaledTime ? withDelayUnscaled(std::move(items[i]), delay)
                                       : withDelayNormal(std::move(items[i]), delay, keepPlaying));
    }
    return playFrameRoutines(std::move(delayed));
}

Routine RewardStep::playOneByOne(std::vector<Routine> enums, Option<qel::lib::Duration> delayBetween,
                                 std::function<void()> onUpdate, bool unscaledTime,
                                 std::function<bool()> continuePlaying) {
    return oneByOne(std::move(enums), delayBetween, std::move(onUpdate), unscaledTime,
                    orAlwaysTrue(std::move(continuePlaying)));
}

// The stored function captures `this`, so the object must stay at its address for as long as a
// wait or timeline may call it.
RewardStep::Init::Init(Handle<RewardStep> backing)
    : backing_(backing), continuePlayingFn_([this] { return continuePlaying(); }) {
    backing_->disable();
}

void RewardStep::Init::onEnd() { backing_->disable(); }

std::shared_ptr<WaitWithCancel> RewardStep::Init::wait(float seconds) const {
    return WaitWithCancel::a(seconds, continuePlayingFn_);
}

void RewardStepAnimated::setStartInAnimationDone() const {
    TimelinePlayerExts::setInitial(*director, playAtStart, false);
}

RewardStepAnimated::Init::Init(Handle<RewardStepAnimated> backing) : RewardStep::Init(backing), animated_(backing) {
    animated_->director->clock = TimelineClock::Scaled;
    TimelinePlayerExts::setInitial(*animated_->director, animated_->playAtStart, false);
}

void RewardStepAnimated::Init::start() {
    // Undoes the hiding done by the constructor or by onEnd(), before the entry timeline is set
    // up.
    animated_->container->setActive(true);
    TimelinePlayerExts::setInitial(*animated_->director, animated_->playAtStart, true);
}

// The default inner part just lasts one frame; the yield is also what makes this a coroutine.
Routine RewardStepAnimated::Init::updateInnerFrameRoutine() { co_yield nextFrame; }

Routine RewardStepAnimated::Init::startInAnimation() {
    start();
    const Routine entry =
        TimelinePlayerExts::playWithCancel(animated_->director, animated_->playAtStart, continuePlayingFn_, true);
    co_yield entry;
}

Routine RewardStepAnimated::Init::startOutAnimation() {
    // `skipStep_` cuts only this delay short; the exit timeline below still plays.
    const float endTime = TimeScaleExts::now(TimeScale::Kestrum) + animated_->delayBeforeAnimationOut.seconds();
    while (TimeScaleExts::now(TimeScale::Kestrum) < endTime && !skipStep_) co_yield nextFrame;
    if (animated_->optionalPlayAtEnd) {
        const Routine exit = TimelinePlayerExts::playWithCancel(animated_->director, animated_->optionalPlayAtEnd,
                                                                continuePlayingFn_, true);
        co_yield exit;
    }
    // Cleared at the very end, so a skip asked for during the exit does not carry over into a
    // later run.
    skipStep_ = false;
}

Routine RewardStepAnimated::Init::updateFrameRoutine() {
    const Routine entry = startInAnimation();
    co_yield entry;
    const Routine inner = updateInnerFrameRoutine();
    co_yield inner;
    const Routine exit = startOutAnimation();
    co_yield exit;
    // Reached only after all three phases have ended; a routine dropped earlier leaves the
    // container as it was.
    onEnd();
}

void RewardStepAnimated::Init::setStartInAnimationDone() const {
    auto& director = *animated_->director;
    // Jumps to the end of the entry timeline. It is played first so that duration() refers to it,
    // and evaluate() applies the final pose before the director stops.
    director.play(animated_->playAtStart);
    director.setTime(director.duration());
    director.evaluate();
    director.stop();
}

RewardStepWithDoubler::Init::Init(Handle<RewardStepWithDoubler> backing) : RewardStepAnimated::Init(backing) {
    // Hidden from the start; a step that offers the doubler has to show it.
    backing->doubler().node().setActive(false);
}

Routine RewardStepRank::Init::updateFrameRoutine() {
    // Without a yield this is a plain function, so it throws at the call, not at the first step.
    throw NotSupportedException("The rank step has no routine of its own");
}

} // namespace game
