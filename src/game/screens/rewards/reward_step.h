#pragma once

#include "core/data/duration.h"
#include "core/data/quantities.h"
#include "game/base.h"
#include "platform/engine/animation/timeline.h"
#include "platform/engine/scene/node.h"
#include "toolkit/async/frame_routine.h"

namespace game {

class WaitWithCancel;

/// One step of a reward sequence. Its runtime part owns the routine that the screen runs.
class RewardStep : public SceneComponent {
public:
    Handle<SceneNode> container;
    QEL_FIELDS(storedAs(container, "_container"))

    class Init;

    /// Hides what the step shows.
    void disable() const;

    // Ways to run routines together. None starts anything unless it says so.

    /// Starts them all at once on `ASync`'s runner; the result finishes when all have, at once when there are none.
    static FrameRoutinePtr playFrameRoutines(std::vector<Routine> routines);
    /// Reports the elapsed fraction of `d` on the scaled game clock once a frame; a positive `d` ends on 1, once.
    static Routine durationPercentage(qel::lib::Duration d, std::function<void(qel::lib::Percentage)> act);
    /// Waits `seconds` of unscaled time, then runs `enumeratorNext`.
    static Routine withDelayUnscaled(Routine enumeratorNext, float seconds);
    /// Waits `seconds` of scaled time, ending early once `continuePlaying` is false, then runs `enumeratorNext`.
    static Routine withDelayNormal(Routine enumeratorNext, float seconds, std::function<bool()> continuePlaying);
    /// Starts every item now, item i behind a delay of `delayBetween` * i + `delayBeforeAll` (absent counts as 0).
    /// The result finishes when all have, and at once when there are none; stopping it stops them.
    static FrameRoutinePtr playAllWithDelay(std::vector<Routine> items, Option<qel::lib::Duration> delayBetween,
                                            bool unscaledTime, Option<qel::lib::Duration> delayBeforeAll = None,
                                            std::function<bool()> continuePlaying = {});
    template <class T, class F>
    static FrameRoutinePtr playAllWithDelay(const std::vector<T>& items, F func,
                                            Option<qel::lib::Duration> delayBetween, bool unscaledTime,
                                            Option<qel::lib::Duration> delayBeforeAll = None,
                                            std::function<bool()> continuePlaying = {}) {
        std::vector<Routine> routines;
        routines.reserve(items.size());
        for (std::size_t i = 0; i < items.size(); ++i) routines.push_back(func(items[i], static_cast<int>(i)));
        return playAllWithDelay(std::move(routines), delayBetween, unscaledTime, delayBeforeAll,
                                std::move(continuePlaying));
    }
    /// Runs the items one after another; `onUpdate` after every step in which an item goes on, and a pause of
    /// `delayBetween` after each item, the last one too.
    static Routine playOneByOne(std::vector<Routine> enums, Option<qel::lib::Duration> delayBetween,
                                std::function<void()> onUpdate = {}, bool unscaledTime = false,
                                std::function<bool()> continuePlaying = {});
    template <class T, class F>
    static Routine playOneByOne(const std::vector<T>& initsAll, F func, Option<qel::lib::Duration> delayBetween,
                                std::function<void()> onUpdate = {}, bool unscaledTime = false,
                                std::function<bool()> continuePlaying = {}) {
        std::vector<Routine> routines;
        routines.reserve(initsAll.size());
        for (const auto& item : initsAll) routines.push_back(func(item));
        return playOneByOne(std::move(routines), delayBetween, std::move(onUpdate), unscaledTime,
                            std::move(continuePlaying));
    }
};

/// The runtime part of a step: its routine, its skip flag and its waits. It must outlive its routine.
class RewardStep::Init {
public:
    /// Hides the step.
    explicit Init(Handle<RewardStep> backing);
    Init(const Init&) = delete;
    Init& operator=(const Init&) = delete;
    virtual ~Init() = default;

    /// When the routine ends and on disposal; hides the step.
    virtual void onEnd();
    /// The whole step.
    virtual Routine updateFrameRoutine() = 0;
    virtual void Dispose() { onEnd(); }
    /// False while the step is being skipped.
    virtual bool continuePlaying() { return !skipStep_; }

    void skipOneStep() { skipStep_ = true; }
    bool skipStep() const { return skipStep_; }
    /// For waits and timelines: asks `continuePlaying`.
    const std::function<bool()>& continuePlayingFn() const { return continuePlayingFn_; }

    /// On the scaled game clock, ending as soon as the step is skipped.
    std::shared_ptr<WaitWithCancel> wait(float seconds) const;
    std::shared_ptr<WaitWithCancel> wait(qel::lib::Duration duration) const { return wait(duration.seconds()); }

protected:
    Handle<RewardStep> backing_;
    std::function<bool()> continuePlayingFn_;
    bool skipStep_ = false;
};

/// A step with an entry timeline, an inner part and an optional exit timeline.
class RewardStepAnimated : public RewardStep {
public:
    Handle<TimelinePlayer> director;
    Handle<TimelineAsset> playAtStart, optionalPlayAtEnd;
    qel::lib::Duration delayBeforeAnimationOut;
    QEL_DERIVED_FIELDS(RewardStep, storedAs(director, "_director"), storedAs(playAtStart, "_playAtStart"),
                       storedAs(optionalPlayAtEnd, "_optionalPlayAtEnd"),
                       storedAs(delayBeforeAnimationOut, "_delayBeforeAnimationOut"))

    class Init;

    /// Shows the first frame of the entry timeline, quietly when the player is inactive.
    void setStartInAnimationDone() const;
};

class RewardStepAnimated::Init : public RewardStep::Init {
public:
    /// Hides the step and sets the director to the first frame of the entry, following the scaled game clock.
    explicit Init(Handle<RewardStepAnimated> backing);

    /// Entry, inner part, exit, `onEnd`.
    Routine updateFrameRoutine() override;
    /// The step's own content; by default one frame.
    virtual Routine updateInnerFrameRoutine();
    /// Shows the step at the entry's first frame. Subclasses call it first.
    virtual void start();

    Routine startInAnimation();
    /// Waits the exit delay (ending when skipped), plays the exit timeline if any, and clears the skip flag.
    Routine startOutAnimation();
    /// Shows the entry's end at once.
    void setStartInAnimationDone() const;

protected:
    RewardStepAnimated& animated() const { return *animated_; }

private:
    Handle<RewardStepAnimated> animated_;
};

/// The badge of a doubled reward; its node is the badge.
class Doubler final : public SceneComponent {};

/// An animated step that can show a badge for a doubled reward.
class RewardStepWithDoubler : public RewardStepAnimated {
public:
    Handle<Doubler> doubler_;
    QEL_DERIVED_FIELDS(RewardStepAnimated, storedAs(doubler_, "_doubler"))

    class Init;

    Doubler& doubler() const { return *doubler_; }
};

class RewardStepWithDoubler::Init : public RewardStepAnimated::Init {
public:
    /// Also hides the badge.
    explicit Init(Handle<RewardStepWithDoubler> backing);
};

/// A step kind that no screen plays: its routine throws.
class RewardStepRank final : public RewardStepAnimated {
public:
    class Init;
};

class RewardStepRank::Init final : public RewardStep::Init {
public:
    explicit Init(Handle<RewardStepRank> backing) : RewardStep::Init(backing), rank_(backing) {}
    /// Throws `NotImplementedException`.
    Routine updateFrameRoutine() override;

private:
    Handle<RewardStepRank> rank_;
};

} // namespace game
