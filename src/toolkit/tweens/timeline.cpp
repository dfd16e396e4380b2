/*
 * Places elements on a time axis and splits each move of the playhead into moves of the elements
 * it crosses. The builder records start and end times and gives a sorted copy to the timeline.
 * setTimePassed leads to setRelativeTimePassed, which cuts the move to each overlapped element and
 * passes it on, down through nested timelines. The last direction is kept between moves, because
 * an element ending or starting exactly at the playhead must react when playback turns. A reversed
 * view has no playhead of its own and mirrors times onto the timeline it wraps.
 */
#include "toolkit/tweens/timeline.h"

#include <algorithm>

namespace vrk {
namespace {

/// A null element is a programming error, and must not be undefined behaviour.
template <class Pointer>
Pointer&& required(Pointer&& element, const char* name) {
    if (!element) throw ArgumentNullException(name);
    return std::forward<Pointer>(element);
}

} // namespace

void TweenCallback::setRelativeTimePassed(float, float, bool playingForwards, bool) {
    callback(Event{playingForwards});
}

TweenTimeline::Builder& TweenTimeline::Builder::insert(float at, TweenTimelineElementPtr element) {
    insert2(at, std::move(element));
    return *this;
}

TweenTimeline::Builder& TweenTimeline::Builder::insert(float at, TweenTimelineElementPtr element,
                                                       float& elementEndsAt) {
    elementEndsAt = insert2(at, std::move(element));
    return *this;
}

float TweenTimeline::Builder::insert2(float at, TweenTimelineElementPtr element) {
    // Checked before any field changes, so a null element leaves the builder as it was.
    required(element, "element");
    const float endsAt = at + element->duration();
    // An insert may lie inside the present length: with a total of 6, an element of 3 placed at 2
    // ends at 5 and the total stays 6.
    totalDuration_ = std::max(totalDuration_, endsAt);
    effects_.emplace_back(at, endsAt, std::move(element));
    return endsAt;
}

TweenTimeline::Builder& TweenTimeline::Builder::append(Option<TweenTimelineElementPtr> element) {
    if (element.isSome()) append(std::move(element).get());
    return *this;
}

std::shared_ptr<TweenTimeline> TweenTimeline::Builder::build() const {
    // Sorting a copy keeps the builder usable, but the elements themselves are shared by all
    // timelines built from it.
    auto sorted = effects_;
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](const Effect& a, const Effect& b) { return a.startsAt < b.startsAt; });
    return std::make_shared<TweenTimeline>(totalDuration_, std::move(sorted));
}

TweenTimeline::TweenTimeline(float duration, std::vector<Effect> effects)
    : duration_(duration), effects_(std::move(effects)) {}

std::shared_ptr<TweenTimeline> TweenTimeline::single(TweenTimelineElementPtr timeline, float delay) {
    required(timeline, "timeline");
    const float endsAt = delay + timeline->duration();
    return std::make_shared<TweenTimeline>(endsAt, std::vector<Effect>{Effect(delay, endsAt, std::move(timeline))});
}

TweenTimeline::Builder TweenTimeline::parallelEnumerable(const std::vector<TweenTimelineElementPtr>& elements) {
    Builder builder;
    for (const auto& element : elements) builder.insert(0, element);
    return builder;
}

TweenTimeline::Builder TweenTimeline::sequentialEnumerable(const std::vector<TweenTimelineElementPtr>& elements) {
    Builder builder;
    // Each element starts at the total so far: durations 1, 2 and 3 start at 0, 1 and 3, for a
    // total of 6.
    for (const auto& element : elements) builder.append(element);
    return builder;
}

void TweenTimeline::setTimePassed(float timePassed, bool applyEffectsForRelativeTweens) {
    const float previous = timePassed_;
    if (timePassed != previous) {
        setRelativeTimePassed(previous, timePassed, previous <= timePassed, applyEffectsForRelativeTweens);
    }
}

void TweenTimeline::setRelativeTimePassed(float previousTimePassed, float timePassed, bool playingForwards,
                                          bool applyEffectsForRelativeTweens) {
    timePassed_ = std::clamp(timePassed, 0.f, duration_);
    // A move that ends where it began still counts if the direction changed, so that nested
    // elements hear of the turn.
    if (timePassed_ == previousTimePassed && playingForwards == lastDirectionWasForwards_) return;
    // The direction starts as backwards, so the first forward move is a turn; that is how a
    // callback at 0 fires although the playhead already stands on it.
    const bool turned = playingForwards != lastDirectionWasForwards_;

    // The unclamped times decide what is touched, so that an element entered from outside sees where the move began.
    if (playingForwards) {
        for (const Effect& effect : effects_) {
            if (!(timePassed >= effect.startsAt && previousTimePassed <= effect.endsAt)) continue;
            // The move that reached this end has already served the element, so a callback at 2
            // fires on 1 to 2 and not again on 2 to 3. After a turn it is served again, with a
            // move of no length.
            if (previousTimePassed == effect.endsAt) {
                if (turned)
                    effect.element->setRelativeTimePassed(effect.duration, effect.duration, true,
                                                          applyEffectsForRelativeTweens);
                continue;
            }
            // For an element from 2 to 5, a move from 1 to 4 becomes -1 to 2, and one from 4 to 7
            // becomes 2 to 3.
            const float to = timePassed <= effect.endsAt ? effect.relativize(timePassed) : effect.duration;
            effect.element->setRelativeTimePassed(effect.relativize(previousTimePassed), to, true,
                                                  applyEffectsForRelativeTweens);
        }
    } else {
        // Walks from the latest start to the earliest, so that effects are undone in the opposite
        // order.
        for (auto it = effects_.rbegin(); it != effects_.rend(); ++it) {
            const Effect& effect = *it;
            if (!(previousTimePassed >= effect.startsAt && timePassed <= effect.endsAt)) continue;
            if (previousTimePassed == effect.startsAt) {
                if (turned) effect.element->setRelativeTimePassed(0, 0, false, applyEffectsForRelativeTweens);
                continue;
            }
            const float to = timePassed >= effect.startsAt ? effect.relativize(timePassed) : 0;
            effect.element->setRelativeTimePassed(effect.relativize(previousTimePassed), to, false,
                                                  applyEffectsForRelativeTweens);
        }
    }
    lastDirectionWasForwards_ = playingForwards;
}

void TweenTimeline::applyStateAt(float time) {
    for (const Effect& effect : effects_) {
        // Both ends count, so at a shared boundary the element that starts later is applied last
        // and its state stands.
        if (!(effect.startsAt <= time && time <= effect.endsAt)) continue;
        IApplyStateAt* state = nullptr;
        if (effect.element->asApplyStateAt(state)) state->applyStateAt(effect.relativize(time));
    }
}

TweenTimelineReversed::TweenTimelineReversed(ITweenTimelinePtr original)
    : original(required(std::move(original), "original")) {}

void TweenTimelineReversed::setRelativeTimePassed(float previousTimePassed, float timePassed, bool playingForwards,
                                                  bool applyEffectsForRelativeTweens) {
    const float d = original->duration();
    // With a duration of 4, a forward move from 1 to 3 becomes a backward move from 3 to 1.
    original->setRelativeTimePassed(d - previousTimePassed, d - timePassed, !playingForwards,
                                    applyEffectsForRelativeTweens);
}

bool TweenTimelineReversed::asApplyStateAt(IApplyStateAt*& applyStateAt) {
    IApplyStateAt* inner = nullptr;
    const bool can = original->asApplyStateAt(inner);
    // The pointer is set in either case; the result tells whether the wrapped timeline supports
    // it.
    applyStateAt = this;
    return can;
}

namespace TweenSequenceExts {

void update(ITweenTimeline& element, float deltaTime) {
    if (deltaTime != 0) element.setTimePassed(element.timePassed() + deltaTime);
}

ITweenTimelinePtr reversed(const ITweenTimelinePtr& ts) {
    // A null pointer also fails this cast, and the view's constructor then throws.
    if (const auto view = std::dynamic_pointer_cast<TweenTimelineReversed>(ts)) return view->original;
    return std::make_shared<TweenTimelineReversed>(ts);
}

TweenTimeline::Builder singleBuilder(TweenTimelineElementPtr element) {
    TweenTimeline::Builder builder;
    builder.append(std::move(element));
    return builder;
}

} // namespace TweenSequenceExts
} // namespace vrk
