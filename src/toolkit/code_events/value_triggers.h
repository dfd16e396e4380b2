#pragma once

#include "platform/engine/animation/timeline.h"
#include "reactive/values/rx_ref.h"
#include "toolkit/code_events/code_event.h"

// Triggers that watch a number, a position or the calls of animations.
namespace vrk {

/// Fires the entries that hold for its number, at awake and at each change.
class NumericEvent final : public SceneComponent {
public:
    struct OnNumber {
        enum class Comparers : std::int32_t { Equal = 0, GreaterThan = 1, LessThan = 2 };
        QEL_NESTED_ENUM_NAMES(Comparers, Equal, GreaterThan, LessThan)

        Comparers comparer = Comparers::Equal;
        std::int32_t number = 0;
        CodeEvents codeEvents;
        QEL_FIELDS(comparer, number, codeEvents)

        /// Throws `ArgumentOutOfRangeException` for a comparer outside the three.
        bool isvalidFor(std::int32_t value) const;
    };

    std::int32_t startingNumber = 0;
    std::vector<OnNumber> onNumberEvents;
    QEL_FIELDS(startingNumber, onNumberEvents)

    /// From awake on.
    RxVal<std::int32_t> number() const { return number_; }
    /// Setting the value that it holds fires nothing.
    void changeNumber(std::int32_t value) { number_.setValue(value); }
    void addNumber(std::int32_t value) { number_.setValue(number_.value() + value); }

private:
    void awake() override;

    RxRef<std::int32_t> number_;
};

/// Fires when the node gets ahead of or falls behind its target on one axis by more than `threshold`.
class DirectionalTriggerOnSingleAxis final : public SceneComponent {
public:
    enum class Axis : std::uint8_t { X = 0, Y = 1, Z = 2 };
    QEL_NESTED_ENUM_NAMES(Axis, X, Y, Z)
    enum class PositionState : std::uint8_t { Ahead = 0, Behind = 1 };
    QEL_NESTED_ENUM_NAMES(PositionState, Ahead, Behind)

    Axis axisToCompare = Axis::X;
    float threshold = 1.0f;
    Handle<Transform> target;
    CodeEvents onGotAheadOfTarget, onFellBehindAfterTarget;
    QEL_FIELDS(axisToCompare, threshold, target, onGotAheadOfTarget, onFellBehindAfterTarget)

    /// Throws `ArgumentOutOfRangeException` for an axis outside the three.
    static float getAxisValue(const Transform& transform, Axis axis);
    static PositionState getPositionState(float distance) {
        return distance < 0 ? PositionState::Behind : PositionState::Ahead;
    }
    /// World units along the axis, positive when the node is ahead.
    float getDistanceBetweenThisObjectAndTarget() const;

private:
    void onEnable() override;
    void fixedUpdate() override;

    PositionState lastPosition = PositionState::Ahead;
};

/// Lets animations fire groups of events by identifier: a timeline's events on this node reach `invokeEvent`.
class AnimatorEvents final : public SceneComponent, public TimelineEventHandler {
public:
    struct EventBlock {
        std::string id_;
        CodeEvents onEvent_;
        QEL_FIELDS(storedAs(id_, "_id"), storedAs(onEvent_, "_onEvent"))

        const std::string& id() const { return id_; }
        const CodeEvents& onEvent() const { return onEvent_; }
    };

    std::vector<EventBlock> eventBlocks;
    QEL_FIELDS(eventBlocks)

    /// Fires the first block of that identifier, or warns.
    void invokeEvent(std::string_view id);

private:
    void onTimelineEvent(const std::string& id) override { invokeEvent(id); }
};

} // namespace vrk
