/*
 * Turns changes of a number, a position or an animation's calls into fired code events. The
 * number's subscription tests every entry on each value it receives. The axis trigger remembers
 * the side it last settled on and compares it at each physics step. Animation calls are matched to
 * a block by identifier.
 */
#include "toolkit/code_events/value_triggers.h"

#include "reactive/log/log.h"
#include "toolkit/components/dispose_tracker.h"

namespace vrk {

bool NumericEvent::OnNumber::isvalidFor(std::int32_t value) const {
    switch (comparer) {
        case Comparers::Equal: return value == number;
        case Comparers::GreaterThan: return value > number;
        case Comparers::LessThan: return value < number;
    }
    throw ArgumentOutOfRangeException("unknown comparer", "comparer", toText(static_cast<int>(comparer)));
}

void NumericEvent::awake() {
    // Assigned before subscribing, so that the subscription belongs to the number that starts with
    // `startingNumber`.
    number_ = RxRef<std::int32_t>(startingNumber);
    number_.subscribe(asDisposableTracker(&node()), [this](std::int32_t value) {
        for (const auto& entry : onNumberEvents) {
            // Entries are tested independently, so several can fire: 5 meets both Equal 5 and
            // GreaterThan 3.
            if (entry.isvalidFor(value)) CodeEventExts::invoke(entry.codeEvents);
        }
    });
}

float DirectionalTriggerOnSingleAxis::getAxisValue(const Transform& transform, Axis axis) {
    const Vector3 position = transform.position();
    switch (axis) {
        case Axis::X: return position.x;
        case Axis::Y: return position.y;
        case Axis::Z: return position.z;
    }
    throw ArgumentOutOfRangeException("unknown axis", "axisToCompare", toText(static_cast<int>(axis)));
}

float DirectionalTriggerOnSingleAxis::getDistanceBetweenThisObjectAndTarget() const {
    return getAxisValue(transform(), axisToCompare) - getAxisValue(*target, axisToCompare);
}

void DirectionalTriggerOnSingleAxis::onEnable() {
    if (!target) {
        Log::d().error(format("{0} on '{1}' has no target", "DirectionalTriggerOnSingleAxis", node().name()));
        return;
    }
    // Only records the starting side; nothing fires until the node changes sides.
    lastPosition = getPositionState(getDistanceBetweenThisObjectAndTarget());
}

void DirectionalTriggerOnSingleAxis::fixedUpdate() {
    if (!target) return;
    const float distance = getDistanceBetweenThisObjectAndTarget();
    const PositionState state = getPositionState(distance);
    // The old side is kept until the node is past the threshold, so jitter around the target fires
    // nothing. With threshold 1 and the node ahead, -0.5 is ignored and -1.2 fires; it must then
    // exceed 1 to fire the other way.
    if (state == lastPosition || threshold >= std::abs(distance)) return;
    CodeEventExts::invoke(distance < 0 ? onFellBehindAfterTarget : onGotAheadOfTarget);
    lastPosition = state;
}

void AnimatorEvents::invokeEvent(std::string_view id) {
    for (const auto& block : eventBlocks) {
        if (block.id() == id) return CodeEventExts::invoke(block.onEvent());
    }
    Log::d().warn(format("No events were found with ID {0}", id));
}

} // namespace vrk
