#pragma once

#include "game/screens/rewards/progress_bars.h"
#include "game/screens/rewards/reward_step.h"
#include "game/screens/rewards/timeline_players.h"
#include "game/sounds/gameplay_sound.h"
#include "menus/base.h"
#include "reactive/trackers/disposable_tracker.h"
#include "toolkit/code_events/code_event.h"

namespace menus {

/// A bar that counts a reward up across as many level boundaries as the amount reaches, pausing at each fill-up, and
/// for a doubled reward counts the base half on one bar and the doubled half on another.
class FillBarControllerBase : public SceneComponent {
public:
    Handle<game::ProgressBar> barDefault_, barAdded_, barAddedDoubled_;
    /// Null plays nothing.
    Handle<game::GameplaySound> tickSound, tickSoundDoubled;
    game::TimelinePlayerAndAssetOption doublerOutDirector;
    CodeEvents onBarFilled;
    qel::lib::Duration delayAfterLevelUp_, delayHalfWay_, delayLevelUpDirector_, duration_;
    QEL_FIELDS(storedAs(barDefault_, "_barDefault"), storedAs(barAdded_, "_barAdded"),
               storedAs(barAddedDoubled_, "_barAddedDoubled"), tickSound, tickSoundDoubled,
               storedAs(doublerOutDirector, "_doublerOutDirector"), onBarFilled,
               storedAs(delayAfterLevelUp_, "_delayAfterLevelUp"), storedAs(delayHalfWay_, "_delayHalfWay"),
               storedAs(delayLevelUpDirector_, "_delayLevelUpDirector"), storedAs(duration_, "_duration"))

    game::ProgressBar& barDefault() const { return *barDefault_; }
    game::ProgressBar& barAdded() const { return *barAdded_; }
    game::ProgressBar& barAddedDoubled() const { return *barAddedDoubled_; }
    qel::lib::Duration delayAfterLevelUp() const { return delayAfterLevelUp_; }
    qel::lib::Duration delayHalfWay() const { return delayHalfWay_; }
    qel::lib::Duration delayLevelUpDirector() const { return delayLevelUpDirector_; }
    qel::lib::Duration duration() const { return duration_; }

    /// One value as a bar shows it.
    struct BarFillValues {
        /// Within the current level.
        std::int32_t now = 0;
        /// The size of the current level: where it fills up.
        std::int32_t next = 0;
        std::int32_t level = 0;
        QEL_RECORD(BarFillValues, now, next, level)

        float fill() const { return static_cast<float>(now) / static_cast<float>(next); }
        std::int32_t leftToNextLevel() const { return next - now; }
    };

    class InitCore;
    template <class T>
    class Init;
};

/// The runtime part's algorithms, on the signed 32-bit numbers that `Init` converts its values to.
class FillBarControllerBase::InitCore {
public:
    using BarFillValues = FillBarControllerBase::BarFillValues;
    using FillBar = std::function<void(float amount)>;
    /// One entry of a planned fill sequence.
    struct Step {
        qel::lib::Duration duration;
        Routine enumerator;
    };

    struct Flags {
        bool isDoubled = false;
        /// After each fill-up all bars empty and 0 of the new level shows.
        bool resetZeroStateAfterLevelUp = false;
        /// Counting stops at the first fill-up.
        bool levelUpOneTime = false;
        /// At each fill-up the label reads next/next.
        bool clampToMaxAfterFillUp = false;
        /// Counts up to the boundary and goes on in the next level; else the whole rest goes in one count.
        bool clampToMax = false;
    };

    InitCore(Handle<FillBarControllerBase> backing, Flags flags, IDisposableTracker& tracker,
             std::function<void()> onBarFilled);
    InitCore(const InitCore&) = delete;
    InitCore& operator=(const InitCore&) = delete;
    virtual ~InitCore() = default;

    /// Empties all three bars and the label.
    void reset();
    /// The label, level and default bar of the starting value; the other bars empty.
    void setStartValue();
    /// The whole reward; an absent predicate always goes on. Nothing for an amount of 0 or less.
    Routine updateFrameRoutine(std::function<bool()> continuePlaying = {});
    /// Jumps to one point of the reward, as fractions of the amount; the call that crosses the fill-up fires its
    /// effect and events.
    void applySingleFillBarState(qel::lib::Percentage percentagePrev, qel::lib::Percentage percentageNow);

    void setDefaultBarFill(float amount) const { backing_->barDefault().setFill(amount); }
    void setAddedBarFill(float amount) const { backing_->barAdded().setFill(amount); }
    void setAddedDoubleBarFill(float amount) const { backing_->barAddedDoubled().setFill(amount); }

    /// The label, and the bar and sound when given; silent while the game runs faster than normal.
    void setTextBar(std::int32_t now, std::int32_t next, const FillBar& fillBar, Handle<game::GameplaySound> sound);
    void setTextBar(const BarFillValues& values, const FillBar& fillBar, Handle<game::GameplaySound> sound) {
        setTextBar(values.now, values.next, fillBar, sound);
    }

    /// `total` × now / all, to whole milliseconds.
    static qel::lib::Duration countingUpTime(std::int32_t now, std::int32_t all, qel::lib::Duration total);

    /// One fill sequence, planned when first stepped.
    Routine fillBar(std::int32_t start, std::int32_t toAddTotal, qel::lib::Duration duration, FillBar fillBar,
                    Handle<game::GameplaySound> sound, std::function<bool()> continuePlaying, bool animateDoubler);
    /// The end of the base half of a doubled fill, and the pause after it.
    Routine setFilledToMiddle(std::int32_t value, std::function<bool()> continuePlaying);
    Routine fillWithDoubler(std::function<bool()> continuePlaying);

    virtual BarFillValues valuesAt(std::int32_t value) = 0;
    virtual std::int32_t toGiveInt() const = 0;
    virtual std::int32_t initialInt() const = 0;
    /// Shows the level; nothing by default.
    virtual void maybeSetLevelText(const BarFillValues&) {}
    virtual void setProgressText(std::int32_t now, std::int32_t next) = 0;
    virtual void setProgressTextEmpty() = 0;
    /// The fill-up effect, beside the sequence; one frame by default.
    virtual Routine filledBarEffect();

    FillBarControllerBase& backing() const { return *backing_; }
    const Flags& flags() const { return flags_; }

private:
    Routine count(std::int32_t startValue, std::int32_t added, std::int32_t next, qel::lib::Duration time,
                  FillBar fillBar, Handle<game::GameplaySound> sound, std::function<bool()> continuePlaying);
    Routine fillUp(std::int32_t total, BarFillValues prev, FillBar fillBar, Handle<game::GameplaySound> sound,
                   std::function<bool()> continuePlaying);
    Routine doubler(float total, std::function<bool()> continuePlaying);
    Routine runPlan(std::int32_t start, std::int32_t toAddTotal, qel::lib::Duration duration, FillBar fillBar,
                    Handle<game::GameplaySound> sound, std::function<bool()> continuePlaying, bool animateDoubler);
    void startBeside(Routine routine);

    Handle<FillBarControllerBase> backing_;
    Flags flags_;
    IDisposableTracker* tracker_;
    std::function<void()> onBarFilled_;
};

/// Over a counted value T: subclasses say how T maps to a level and converts to and from whole numbers.
template <class T>
class FillBarControllerBase::Init : public FillBarControllerBase::InitCore {
public:
    Init(Handle<FillBarControllerBase> backing, T toGive, T initial, Flags flags, IDisposableTracker& tracker,
         std::function<void()> onBarFilled)
        : InitCore(backing, flags, tracker, std::move(onBarFilled)), toGive(toGive), initial(initial) {}

    virtual BarFillValues calculateValues(T value) = 0;
    virtual T toValue(std::int32_t value) const = 0;
    virtual std::int32_t getInt(T value) const = 0;

    BarFillValues valuesAt(std::int32_t value) final { return calculateValues(toValue(value)); }
    std::int32_t toGiveInt() const final { return getInt(toGive); }
    std::int32_t initialInt() const final { return getInt(initial); }

    /// For a doubled reward, the base half.
    const T toGive;
    const T initial;
};

} // namespace menus

namespace menus {

/// Ends `step` when `tracker` is disposed: it hides the step, unless the step's scene has gone first.
template <class Step>
void disposeWith(IDisposableTracker& tracker, Step& step, Handle<game::RewardStep> backing) {
    tracker.track([&step, backing] {
        if (!backing.isDestroyed()) step.Dispose();
    });
}

} // namespace menus

namespace menus {

/// Holds routines started beside a step, such as those of `RewardStep::playAllWithDelay`, and stops them when the
/// holder goes, so that a step stopped half-way leaves none of its parts running.
class StopWhenGone {
public:
    explicit StopWhenGone(FrameRoutinePtr routine) : routine_(std::move(routine)) {}
    StopWhenGone(const StopWhenGone&) = delete;
    StopWhenGone& operator=(const StopWhenGone&) = delete;
    ~StopWhenGone() {
        if (routine_ && !routine_->finished()) routine_->stop();
    }

    const FrameRoutinePtr& get() const { return routine_; }

private:
    FrameRoutinePtr routine_;
};

} // namespace menus
