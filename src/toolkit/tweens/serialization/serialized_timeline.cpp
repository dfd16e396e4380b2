/*
 * Turns a list of described entries into one runtime timeline, and lets such a timeline stand
 * inside another. `timeline` walks the entries in order, works out start times that may depend on
 * the entry placed before, and inserts the runtime elements there. A reference contributes the
 * other component's built timeline as a single element. Results are kept until `invalidate`, which
 * passes down through the entries to what they refer to.
 */
#include "toolkit/tweens/serialization/serialized_timeline.h"

#include <cmath>

#include "reactive/log/log.h"

namespace vrk {
namespace {

[[noreturn, gnu::cold]] void failUnknownAt(SerializedTweenTimeline::Element::At at) {
    throw ArgumentOutOfRangeException("Unknown mode", "_at", toText(static_cast<int>(at)));
}

} // namespace

float SerializedTweenTimeline::Element::at(float lastElementTime, float lastElementDuration) const {
    // With a previous entry that started at 1 and lasted 2, an offset of 0.5 gives 3.5 after it,
    // 1.5 with it, and 0.5 as a specific time.
    switch (_at) {
        case At::AfterLastElement: return lastElementTime + lastElementDuration + _timeOffset;
        case At::WithLastElement: return lastElementTime + _timeOffset;
        case At::SpecificTime: return _timeOffset;
    }
    failUnknownAt(_at);
}

void SerializedTweenTimeline::Element::invalidate() {
    if (_element) _element->invalidate();
}

std::string SerializedTweenTimeline::Element::ToString() const {
    const std::string title = _title.empty() ? std::string() : format("{0} | ", _title);
    std::string place;
    if (_at == At::SpecificTime) {
        place = format("@ {0}s", _timeOffset);
    } else if (_timeOffset > 0) {
        place = format("{0} + {1}s", _at, _timeOffset);
    } else if (_timeOffset < 0) {
        // The sign is already in the text, so -0.5 has to print as "- 0.5s".
        place = format("{0} - {1}s", _at, std::abs(_timeOffset));
    } else {
        place = toText(_at);
    }
    // `timeline` formats entries without an element for its error message, so null has to work
    // here.
    return format("{0}{1}: {2}", title, place, _element ? _element->ToString() : std::string("null"));
}

const std::shared_ptr<TweenTimeline>& SerializedTweenTimeline::timeline() {
    if (_timeline) return _timeline;
    if (building_) {
        // A reference back to a timeline under construction would recurse without end.
        static const auto& nothing = *new std::shared_ptr<TweenTimeline>(TweenTimeline::builder().build());
        Log::d().error("A timeline refers to itself through its references; the inner reference plays nothing");
        return nothing;
    }
    building_ = true;
    // Clears the flag on an exception too; otherwise one failed build would make later calls
    // return the empty timeline.
    struct Done {
        bool& building;
        ~Done() { building = false; }
    } done{building_};
    auto builder = TweenTimeline::builder();
    float lastElementTime = 0, lastElementDuration = 0;
    for (std::size_t i = 0; i < _elements.size(); ++i) {
        const Element& entry = _elements[i];
        // Skipping leaves the last time and duration untouched, so the next entry is placed
        // relative to the last one that had an element.
        if (!entry._element) {
            Log::d().error(format("Timeline entry {0} ({1}) has no element and is left out", i, entry.ToString()));
            continue;
        }
        const float startsAt = entry.at(lastElementTime, lastElementDuration);
        lastElementTime = startsAt;
        // `elements` returns by value, so moving out of the result leaves the list that a
        // reference keeps intact.
        for (auto& element : entry._element->elements()) builder.insert(startsAt, std::move(element));
        lastElementDuration = entry._element->duration();
    }
    _timeline = builder.build();
    return _timeline;
}

void SerializedTweenTimeline::invalidate() {
    _timeline = nullptr;
    for (auto& entry : _elements) entry.invalidate();
}

float TimelineReference::duration() {
    // Through the kept elements, so that a missing or circular timeline is reported once.
    const auto built = elements();
    // The list holds at most one element, the referenced timeline.
    return built.empty() ? 0 : built.front()->duration();
}

std::vector<TweenTimelineElementPtr> TimelineReference::elements() {
    // A kept empty list differs from `None`: it means the missing timeline was already reported,
    // and stays quiet until `invalidate`.
    if (_elements.isSome()) return _elements.get();
    if (!_timeline) {
        Log::d().error(format("{0} refers to no timeline, so it adds nothing", ToString()));
        _elements = some(std::vector<TweenTimelineElementPtr>());
        return {};
    }
    _elements = some(std::vector<TweenTimelineElementPtr>{_timeline->timeline().timeline()});
    return _elements.get();
}

void TimelineReference::invalidate() {
    _elements = None;
    if (_timeline) _timeline->invalidate();
}

std::string TimelineReference::ToString() const { return format("Timeline reference to {0}", _timeline); }

} // namespace vrk
