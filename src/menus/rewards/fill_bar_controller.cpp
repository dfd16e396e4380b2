/*
 * Plays the counting of a reward into a level bar as coroutines stepped frame by frame.
 * updateFrameRoutine runs one fill, or two with a pause between for a doubled reward. Each fill
 * goes through runPlan, which splits it at level boundaries into counts and fill-ups before
 * playing the first one. Level sizes, amounts and label text come from virtual methods, so the
 * pacing here is independent of what is counted. The continuePlaying predicate cuts counts and
 * pauses short, yet a count that is cut still lands on its final number.
 */
#include "menus/rewards/fill_bar_controller.h"

#include "core/math/scalar.h"
#include "game/screens/rewards/wait_with_cancel.h"
#include "platform/engine/loop/time.h"
#include "toolkit/async/async.h"
#include "toolkit/async/waits.h"
#include "toolkit/nodes/timeline_exts.h"

namespace menus {

using game::WaitWithCancel;
using qel::lib::Duration;
using qel::lib::Percentage;
namespace math = qel::lib::math;

FillBarControllerBase::InitCore::InitCore(Handle<FillBarControllerBase> backing, Flags flags,
                                          IDisposableTracker& tracker, std::function<void()> onBarFilled)
    : backing_(backing), flags_(flags), tracker_(&tracker), onBarFilled_(std::move(onBarFilled)) {}

void FillBarControllerBase::InitCore::reset() {
    setDefaultBarFill(0);
    setAddedBarFill(0);
    setAddedDoubleBarFill(0);
    setProgressTextEmpty();
}

// Passing an empty FillBar and a null sound makes setTextBar write only the label, so the default
// bar is filled directly and nothing ticks.
void FillBarControllerBase::InitCore::setStartValue() {
    const auto values = valuesAt(initialInt());
    setTextBar(values, {}, nullptr);
    maybeSetLevelText(values);
    setDefaultBarFill(values.fill());
    setAddedBarFill(0);
    setAddedDoubleBarFill(0);
    if (flags_.isDoubled) {
        if (const auto doubler = backing_->doublerOutDirector.value())
            TimelinePlayerExts::setInitial(*doubler.get().timelinePlayer, doubler.get().timeline, true);
    }
}

void FillBarControllerBase::InitCore::setTextBar(std::int32_t now, std::int32_t next, const FillBar& fillBar,
                                                 Handle<game::GameplaySound> sound) {
    // Only the bar amount is capped: 130 of 100 fills the bar to 1, while the label still receives
    // 130 and 100.
    const float amount = std::min(static_cast<float>(now) / static_cast<float>(next), 1.f);
    if (fillBar) fillBar(amount);
    setProgressText(now, next);
    if (sound && Time::timeScale() <= 1) sound->play(1);
}

Duration FillBarControllerBase::InitCore::countingUpTime(std::int32_t now, std::int32_t all, Duration total) {
    // Gives a part its share of the time, so 20 of 50 over 2 s takes 0.8 s and all parts run at
    // one speed. The divisor must not be 0; runPlan calls this only while something is left to
    // add.
    return Duration::fromSeconds(static_cast<float>(now) / static_cast<float>(all) * total.seconds());
}

void FillBarControllerBase::InitCore::startBeside(Routine routine) {
    tracker_->track(ASync::StartFrameRoutine(std::move(routine)));
}

Routine FillBarControllerBase::InitCore::filledBarEffect() { co_yield nextFrame; }

Routine FillBarControllerBase::InitCore::count(std::int32_t startValue, std::int32_t added, std::int32_t next,
                                               Duration time, FillBar fillBar, Handle<game::GameplaySound> sound,
                                               std::function<bool()> continuePlaying) {
    // A number no ordinary count shows, so the first value gets drawn. After that only a changed
    // whole number redraws and ticks: adding 3 to 10 gives at most four draws, however many frames
    // pass.
    std::int32_t lastShown = std::numeric_limits<std::int32_t>::min();
    const auto showAt = [&](float p) {
        const std::int32_t shown = math::roundToInt(static_cast<float>(added) * p + static_cast<float>(startValue));
        if (shown != lastShown) setTextBar(shown, next, fillBar, sound);
        lastShown = shown;
    };
    for (const Percentage p : FrameRoutineInterval(time, TimeScale::Kestrum, true)) {
        if (!continuePlaying()) break;
        showAt(p.value());
        co_yield nextFrame;
    }
    // A count of no length, a skipped one and a walk that stops short all end on the sum.
    showAt(1);
}

Routine FillBarControllerBase::InitCore::fillUp(std::int32_t total, BarFillValues prev, FillBar fillBar,
                                                Handle<game::GameplaySound> sound,
                                                std::function<bool()> continuePlaying) {
    // Describes the state after the crossing, while prev still holds the level just filled.
    // Effect, events and callback fire before the pause; the reset and the new level number come
    // after it, so the full bar stays visible meanwhile.
    const auto values = valuesAt(total);
    startBeside(filledBarEffect());
    CodeEventExts::invoke(backing_->onBarFilled);
    if (onBarFilled_) onBarFilled_();
    if (flags_.clampToMaxAfterFillUp) setTextBar(prev.next, prev.next, fillBar, sound);
    const auto pause = WaitWithCancel::a(backing_->delayAfterLevelUp().seconds(), continuePlaying);
    co_yield pause;
    if (flags_.resetZeroStateAfterLevelUp) {
        setTextBar(0, values.next, fillBar, sound);
        setDefaultBarFill(0);
        setAddedBarFill(0);
        setAddedDoubleBarFill(0);
    }
    maybeSetLevelText(values);
}

Routine FillBarControllerBase::InitCore::doubler(float total, std::function<bool()> continuePlaying) {
    // unsafeGet relies on the isSome check in runPlan. Waiting for total minus the timeline's
    // length makes both end together: with 1.5 s and a 0.4 s timeline, it starts at 1.1 s.
    const auto player = backing_->doublerOutDirector.unsafeGet();
    const float length = player.timeline ? static_cast<float>(player.timeline->duration()) : 0;
    const auto pause = WaitWithCancel::a(total - length, continuePlaying);
    co_yield pause;
    const Routine timeline =
        TimelinePlayerExts::playWithCancel(player.timelinePlayer, player.timeline, continuePlaying, true);
    co_yield timeline;
}

Routine FillBarControllerBase::InitCore::runPlan(std::int32_t start, std::int32_t toAddTotal, Duration duration,
                                                 FillBar fillBar, Handle<game::GameplaySound> sound,
                                                 std::function<bool()> continuePlaying, bool animateDoubler) {
    std::vector<Step> plan;
    std::int32_t value = start, rest = toAddTotal;
    // Everything is planned first because the doubler needs the total length; the stored routines
    // do nothing until yielded below. From 80 of 100 with 50 to add, clampToMax gives a count of
    // 20, a fill-up, then 30 in the next level; without it, one count runs to 130 before the
    // fill-up. Repeating under clampToMax needs valuesAt to return a now below next, or rest would
    // not shrink.
    while (rest > 0) {
        const auto values = valuesAt(value);
        // The comparison is strict, so an amount landing exactly on the boundary takes the other
        // branch and fills the bar up.
        if (rest + values.now < values.next) {
            plan.push_back({countingUpTime(rest, toAddTotal, duration),
                            count(values.now, rest, values.next, countingUpTime(rest, toAddTotal, duration), fillBar,
                                  sound, continuePlaying)});
            rest = 0;
        } else {
            const std::int32_t added = flags_.clampToMax ? values.next - values.now : rest;
            const auto time = countingUpTime(added, toAddTotal, duration);
            plan.push_back({time, count(values.now, added, values.next, time, fillBar, sound, continuePlaying)});
            value += added;
            plan.push_back({backing_->delayAfterLevelUp(), fillUp(value, values, fillBar, sound, continuePlaying)});
            // Leaves with rest unreduced: what lies beyond this fill-up is not counted.
            if (flags_.levelUpOneTime) break;
            rest -= added;
        }
    }
    if (animateDoubler && backing_->doublerOutDirector.isSome()) {
        // Includes the pause of setFilledToMiddle, so the timeline ends just as the second half is
        // due to start.
        float total = backing_->delayHalfWay().seconds();
        for (const auto& step : plan) total += step.duration.seconds();
        startBeside(doubler(total, continuePlaying));
    }
    for (auto& step : plan) {
        const Routine routine = std::move(step.enumerator);
        co_yield routine;
    }
}

Routine FillBarControllerBase::InitCore::fillBar(std::int32_t start, std::int32_t toAddTotal, Duration duration,
                                                 FillBar fillBar, Handle<game::GameplaySound> sound,
                                                 std::function<bool()> continuePlaying, bool animateDoubler) {
    return runPlan(start, toAddTotal, duration, std::move(fillBar), sound, std::move(continuePlaying), animateDoubler);
}

Routine FillBarControllerBase::InitCore::setFilledToMiddle(std::int32_t value, std::function<bool()> continuePlaying) {
    // Worked out from value itself, because with levelUpOneTime and clampToMax the count may have
    // stopped at the boundary, short of it.
    const auto values = valuesAt(value);
    setTextBar(values, {}, nullptr);
    setAddedBarFill(values.fill());
    const auto pause = WaitWithCancel::a(backing_->delayHalfWay().seconds(), continuePlaying);
    co_yield pause;
}

Routine FillBarControllerBase::InitCore::fillWithDoubler(std::function<bool()> continuePlaying) {
    // The amount to give is one half and is added twice: from 100 with 40 to give, the count
    // reaches 140, pauses, then reaches 180, each half taking half the duration. The lambdas
    // capture this, so the controller must outlive the routine.
    const std::int32_t half = toGiveInt(), base = initialInt();
    const Duration d(backing_->duration().millis() / 2);
    const Routine first = fillBar(
        base, half, d, [this](float amount) { setAddedBarFill(amount); }, backing_->tickSound, continuePlaying, true);
    co_yield first;
    const Routine middle = setFilledToMiddle(base + half, continuePlaying);
    co_yield middle;
    const Routine second = fillBar(
        base + half, half, d, [this](float amount) { setAddedDoubleBarFill(amount); }, backing_->tickSoundDoubled,
        continuePlaying, false);
    co_yield second;
}

Routine FillBarControllerBase::InitCore::updateFrameRoutine(std::function<bool()> continuePlaying) {
    // count calls the predicate without testing it, and calling an empty std::function throws.
    if (!continuePlaying) continuePlaying = [] { return true; };
    // Without this exit, a doubled reward of 0 would still play its middle pause.
    if (toGiveInt() <= 0) co_return;
    if (flags_.isDoubled) {
        const Routine doubled = fillWithDoubler(continuePlaying);
        co_yield doubled;
    } else {
        const Routine single = fillBar(
            initialInt(), toGiveInt(), backing_->duration(), [this](float amount) { setAddedBarFill(amount); },
            backing_->tickSound, continuePlaying, false);
        co_yield single;
    }
}

void FillBarControllerBase::InitCore::applySingleFillBarState(Percentage percentagePrev, Percentage percentageNow) {
    setStartValue();
    const auto a = static_cast<float>(initialInt()), b = static_cast<float>(toGiveInt());
    const auto now = valuesAt(math::roundToInt(percentageNow.value() * b + a));
    // With 80 at the start, 50 to give and a boundary of 100 that calculateValues does not roll
    // over, going from 0.3 to 0.5 moves from 95 to 105 and fires; going on to 0.6 does not fire
    // again, as the previous value was already past the boundary.
    if (now.now >= now.next) {
        const auto prev = valuesAt(math::roundToInt(percentagePrev.value() * b + a));
        if (prev.now < prev.next) {
            startBeside(filledBarEffect());
            CodeEventExts::invoke(backing_->onBarFilled);
        }
    }
    setTextBar(
        now.now, now.next, [this](float amount) { setAddedBarFill(amount); }, backing_->tickSound);
}

} // namespace menus
