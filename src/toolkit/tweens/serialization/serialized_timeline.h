#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/fields/fields.h"
#include "toolkit/components/component_base.h"
#include "toolkit/tweens/serialization/invalidatable.h"
#include "toolkit/tweens/timeline.h"

namespace vrk {

/// An element of a timeline described in a scene file: tweeners, callbacks and references to other timelines.
class SerializedTweenTimelineElement : public VRKComponentSceneComponent, public Invalidatable {
public:
    /// Seconds.
    virtual float duration() = 0;
    /// The runtime elements, all placed at the element's start.
    virtual std::vector<TweenTimelineElementPtr> elements() = 0;
};

/// A list of elements, each placed at a fixed time or relative to the one before, that becomes one runtime
/// timeline the first time it is asked for.
class SerializedTweenTimeline final : public Invalidatable {
public:
    class Element final : public Invalidatable {
    public:
        enum class At : std::uint8_t { AfterLastElement = 0, WithLastElement = 1, SpecificTime = 2 };
        QEL_NESTED_ENUM_NAMES(At, AfterLastElement, WithLastElement, SpecificTime)

        /// A label for editing tools.
        std::string _title;
        At _at = At::AfterLastElement;
        /// Seconds.
        float _timeOffset = 0;
        Handle<SerializedTweenTimelineElement> _element;
        QEL_FIELDS(_title, _at, _timeOffset, _element)

        /// This entry's start time, after an entry that started at `lastElementTime`.
        float at(float lastElementTime, float lastElementDuration) const;
        Handle<SerializedTweenTimelineElement> element() const { return _element; }
        void invalidate() override;
        const char* timeOffsetDescription() const { return _at == At::SpecificTime ? "Time" : "Time Offset"; }
        /// "Fade | WithLastElement - 0.5s: " and the element's text.
        std::string ToString() const;
    };

    std::vector<Element> _elements;
    QEL_FIELDS(_elements)

    /// Built on first read and shared by every reader. An entry without an element is left out with an error, and a
    /// timeline that comes to contain itself through references gets an empty one there, with an error.
    const std::shared_ptr<TweenTimeline>& timeline();
    void invalidate() override;

private:
    std::shared_ptr<TweenTimeline> _timeline;
    bool building_ = false;
};

/// Holds a described timeline that other code composes into its own timelines.
class FunTweenTimeline final : public SceneComponent, public Invalidatable {
public:
    SerializedTweenTimeline _timeline;
    QEL_FIELDS(_timeline)

    SerializedTweenTimeline& timeline() { return _timeline; }
    void invalidate() override { _timeline.invalidate(); }
};

/// Stands for another component's whole timeline.
class TimelineReference final : public SerializedTweenTimelineElement {
public:
    Handle<FunTweenTimeline> _timeline;
    QEL_FIELDS(_timeline)

    Handle<FunTweenTimeline> timeline() const { return _timeline; }
    /// 0, with an error, when it refers to nothing.
    float duration() override;
    std::vector<TweenTimelineElementPtr> elements() override;
    void invalidate() override;
    std::string ToString() const override;

private:
    Option<std::vector<TweenTimelineElementPtr>> _elements;
};

} // namespace vrk
