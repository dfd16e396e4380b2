#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "core/values/option.h"
#include "toolkit/base.h"

namespace vrk {

class IApplyStateAt;

/// Anything that can stand on a timeline. Times are seconds of the element's own clock.
class TweenTimelineElement {
public:
    virtual ~TweenTimelineElement() = default;

    /// Seconds.
    virtual float duration() const = 0;
    /// The element's clock moved from `previousTimePassed` to `timePassed`, which may lie outside [0, duration] on
    /// the move that enters the element. Relative tweens apply their change only when the last flag is set.
    virtual void setRelativeTimePassed(float previousTimePassed, float timePassed, bool playingForwards,
                                       bool applyEffectsForRelativeTweens) = 0;
    /// Hands out the element as one whose state can be set directly, if it is one.
    virtual bool asApplyStateAt(IApplyStateAt*& applyStateAt) = 0;
};

using TweenTimelineElementPtr = std::shared_ptr<TweenTimelineElement>;

class IApplyStateAt {
public:
    virtual ~IApplyStateAt() = default;
    /// Puts the targets into their state at `time` (seconds from the element's start), without treating it as a
    /// move: callbacks do not run.
    virtual void applyStateAt(float time) = 0;
};

/// A timeline with a playhead, always within 0 and `duration`.
class ITweenTimeline : public TweenTimelineElement, public IApplyStateAt {
public:
    virtual float timePassed() const = 0;
    /// Moves the playhead there, applying relative effects.
    virtual void setTimePassed(float timePassed) = 0;
    virtual void setTimePassed(float timePassed, bool applyEffectsForRelativeTweens) = 0;
};

using ITweenTimelinePtr = std::shared_ptr<ITweenTimeline>;

/// An element of length 0 that calls its action each time a timeline passes it.
class TweenCallback final : public TweenTimelineElement {
public:
    struct Event {
        /// The direction of the move that fired the callback.
        bool playingForwards = false;
        QEL_RECORD(Event, playingForwards)
    };

    explicit TweenCallback(std::function<void(Event)> callback) : callback(std::move(callback)) {}

    float duration() const override { return 0; }
    /// Runs the action every time it is called; the timeline decides when.
    void setRelativeTimePassed(float previousTimePassed, float timePassed, bool playingForwards,
                               bool applyEffectsForRelativeTweens) override;
    /// Setting a state never fires callbacks.
    bool asApplyStateAt(IApplyStateAt*&) override { return false; }

    const std::function<void(Event)> callback;
};

/// Elements placed on a time axis. Moving the playhead hands every element that the move overlaps its own part of
/// the move; a timeline is an element itself, so timelines nest. Main thread only.
class TweenTimeline final : public ITweenTimeline {
public:
    struct Effect {
        float startsAt = 0, endsAt = 0;
        TweenTimelineElementPtr element;
        /// `endsAt` - `startsAt`.
        float duration = 0;

        Effect() = default;
        Effect(float startsAt, float endsAt, TweenTimelineElementPtr element)
            : startsAt(startsAt), endsAt(endsAt), element(std::move(element)), duration(endsAt - startsAt) {}

        float relativize(float timePassed) const { return timePassed - startsAt; }
    };

    /// Collects elements; `build` makes a timeline of what it holds so far and the builder can go on.
    class Builder {
    public:
        static Builder create() { return {}; }

        /// From `at` to `at` + the element's duration.
        Builder& insert(float at, TweenTimelineElementPtr element);
        Builder& insert(float at, TweenTimelineElementPtr element, float& elementEndsAt);
        /// The element's end time.
        float insert2(float at, TweenTimelineElementPtr element);
        Builder& append(TweenTimelineElementPtr element) { return insert(totalDuration_, std::move(element)); }
        Builder& append(Option<TweenTimelineElementPtr> element);
        Builder& append(TweenTimelineElementPtr element, float& elementEndsAt) {
            return insert(totalDuration_, std::move(element), elementEndsAt);
        }
        float append2(TweenTimelineElementPtr element) { return insert2(totalDuration_, std::move(element)); }

        /// The latest end of the elements inserted, and at least 0.
        float totalDuration() const { return totalDuration_; }
        /// The effects ordered by start time; equal starts keep their order of insertion.
        std::shared_ptr<TweenTimeline> build() const;

    private:
        float totalDuration_ = 0;
        std::vector<Effect> effects_;
    };

    /// The effects are used as they stand: `Builder` sorts them.
    TweenTimeline(float duration, std::vector<Effect> effects);

    /// Of duration `delay` + the element's, holding the element from `delay`.
    static std::shared_ptr<TweenTimeline> single(TweenTimelineElementPtr timeline, float delay = 0);
    static Builder builder() { return {}; }
    /// Every element at 0.
    static Builder parallelEnumerable(const std::vector<TweenTimelineElementPtr>& elements);
    /// The elements one after another.
    static Builder sequentialEnumerable(const std::vector<TweenTimelineElementPtr>& elements);
    template <class... Elements>
    static Builder parallel(Elements... elements) {
        return parallelEnumerable({TweenTimelineElementPtr(std::move(elements))...});
    }
    template <class... Elements>
    static Builder sequential(Elements... elements) {
        return sequentialEnumerable({TweenTimelineElementPtr(std::move(elements))...});
    }

    float timePassed() const override { return timePassed_; }
    void setTimePassed(float timePassed) override { setTimePassed(timePassed, true); }
    void setTimePassed(float timePassed, bool applyEffectsForRelativeTweens) override;
    float duration() const override { return duration_; }
    void setRelativeTimePassed(float previousTimePassed, float timePassed, bool playingForwards,
                               bool applyEffectsForRelativeTweens) override;
    bool asApplyStateAt(IApplyStateAt*& applyStateAt) override {
        applyStateAt = this;
        return true;
    }
    /// Sets every element that spans `time`; the playhead stays and callbacks do not run.
    void applyStateAt(float time) override;

    const std::vector<Effect>& effects() const { return effects_; }
    bool lastDirectionWasForwards() const { return lastDirectionWasForwards_; }

private:
    float duration_;
    std::vector<Effect> effects_;
    bool lastDirectionWasForwards_ = false;
    float timePassed_ = 0;
};

/// A timeline seen from its end: its time runs from the wrapped timeline's duration down to 0.
class TweenTimelineReversed final : public ITweenTimeline {
public:
    explicit TweenTimelineReversed(ITweenTimelinePtr original);

    float timePassed() const override { return original->duration() - original->timePassed(); }
    void setTimePassed(float timePassed) override { setTimePassed(timePassed, true); }
    void setTimePassed(float timePassed, bool applyEffectsForRelativeTweens) override {
        original->setTimePassed(original->duration() - timePassed, applyEffectsForRelativeTweens);
    }
    float duration() const override { return original->duration(); }
    void setRelativeTimePassed(float previousTimePassed, float timePassed, bool playingForwards,
                               bool applyEffectsForRelativeTweens) override;
    /// Hands out the view itself, so that an enclosing timeline sets the mirrored state.
    bool asApplyStateAt(IApplyStateAt*& applyStateAt) override;
    void applyStateAt(float time) override { original->applyStateAt(original->duration() - time); }

    const ITweenTimelinePtr original;
};

namespace TweenSequenceExts {

/// Exact comparisons.
inline bool isAtZero(const ITweenTimeline& ts) { return ts.timePassed() == 0; }
inline bool isAtDuration(const ITweenTimeline& ts) { return ts.timePassed() == ts.duration(); }
/// Moves the playhead by `deltaTime` (the timeline clamps); 0 does nothing.
void update(ITweenTimeline& element, float deltaTime);
/// Reversing a reversed view gives back the very timeline it wraps.
ITweenTimelinePtr reversed(const ITweenTimelinePtr& ts);
inline std::shared_ptr<TweenTimeline> single(TweenTimelineElementPtr element) {
    return TweenTimeline::single(std::move(element));
}
TweenTimeline::Builder singleBuilder(TweenTimelineElementPtr element);

} // namespace TweenSequenceExts

} // namespace vrk
