/*
 * Applies map effects to a frame and works out where waypoints and their connections are at that
 * moment. Effects either change the frame's state, such as enabled bits and platform triggers, or
 * go through its signals. Static waypoints carry their own position, while attached ones follow a
 * carrier, so their results hold just for the frame they were asked of. Connection centers and
 * lengths use tables filled by initialize, which must have run first.
 */
#include "sim/data/map/map_extra_data.h"
#include "sim/state/frame_exts.h"
#include "sim/state/signals/signals.h"
#include "sim/values/fp_exts.h"

// The operations of map records that read or change a frame.

namespace detrix {
namespace {

// Returns a reference into the frame, not a copy. A missing carrier fails instead of yielding a
// default position.
const Transform2D& carrierOf(const BotWaypointNodeAttached& node, const Frame& f) {
    using enum BotWaypointNodeAttached::AttachedTo;
    switch (node.attachedTo) {
        case AnchorableBody:
            if (const auto* body = FrameExts::getAnchorableBody(f, node.anchorableBodyIndex, true))
                return body->transform2D;
            fail("Waypoint anchorable body {0} is gone!", node.anchorableBodyIndex);
        case MovingPlatform:
            if (const auto* platform = FrameExts::getMovingPlatform(f, node.movingPlatformIndex, true))
                return platform->transform2D;
            fail("Waypoint moving platform {0} is gone!", node.movingPlatformIndex);
    }
    failUnknownValue("attachedTo", node.attachedTo);
}

} // namespace

void ToggleStateOption::updateSet(std::span<std::uint32_t> words, std::int32_t index) const {
    // No value means the bit stays as it is, which differs from Disable.
    if (isNone()) return;
    switch (get()) {
        case ToggleState::Disable: return BitSetUtils::clear(words, index);
        case ToggleState::Enable: return BitSetUtils::set(words, index);
        case ToggleState::Toggle: return BitSetUtils::toggle(words, index);
    }
    failUnknownValue("_value", get());
}

void ToggleStateOption::updateSpawnPointEnabledSet(Frame& f, std::int32_t index) const {
    updateSet(f.Global().spawnPointEnabled.bits.elements, index);
}

void ToggleStateOption::updateStaticCollidersEnabledSet(Frame& f, std::int32_t index) const {
    updateSet(f.Global().staticColliderEnabled.bits.elements, index);
}

void MovingPlatformEffect::activate(Frame& f) const {
    f.Entities().movingPlatforms[movingPlatformIndex].trigger(triggerType);
}

void StaticColliderEffect::activate(Frame& f) const { setEnabled.updateStaticCollidersEnabledSet(f, colliderIndex); }

void DelayedEffectsRef::activate(Frame& f) const { f.Signals().ActivateDelayedEffects(index); }

void TriggerEffect::activate(Frame& f) const {
    // Triggers share the bits of the static colliders, from an offset on: with a first collider
    // index of 40, trigger 3 is bit 43.
    setEnabled.updateStaticCollidersEnabledSet(f, triggerIndex + f.mapExtras().staticTriggers.firstColliderIdx);
}

void SpawnPointEffect::activate(Frame& f) const { setEnabled.updateSpawnPointEnabledSet(f, spawnPointIndex); }

void InstantiateGameBodyEffect::activate(Frame& f) const {
    const auto freeBodies = static_cast<std::uint32_t>(AnchorableBody::MAX_COUNT - f.anchorableBodyCount());
    // With 3 free slots and a minimum of 4 nothing spawns.
    if (freeBodies < onlySpawnIfXFreeBodiesLeft) return;
    f.Signals().InstantiateGameBody(*body, position, EntityRefCharacter::None, outOfBodiesIsError);
}

void ItemSpawnerEffect::activate(Frame& f) const {
    // Without an item the spawner keeps its present override and items.
    if (setItem.isNone()) return;
    f.setItemSpawnerItemOverrideAndDestroyPreviousItems(f.Global().itemSpawnerState[itemSpawnerIndex], setItem.get(),
                                                        itemSpawnerIndex);
}

AnchorableBody& PayloadSettings::anchorableBody(Frame& f) const {
    return f.Entities().anchorableBodies[anchorableBodyIndex];
}

const AnchorableBody& PayloadSettings::anchorableBody(const Frame& f) const {
    return f.Entities().anchorableBodies[anchorableBodyIndex];
}

// The platform condition must hold and the bodies must leave the way open. Having neither gives
// true, which the unconditional flag of an edge relies on, so a new test here must also count
// where initialize sets that flag.
bool BotWaypointNode::Connection::isEnabled(const Frame& f) const {
    if (enabledCondition) {
        const auto& [platform, atEnd] = enabledCondition.get();
        // Compared exactly, so a platform halfway, at 0.5, closes the connection whichever end is
        // asked for.
        if (f.Entities().movingPlatforms[platform].unitPosition != (atEnd ? 1 : 0)) return false;
    }
    for (const std::uint8_t body : blockingBodiesIdx) {
        // One missing body is enough to open the way; an empty list falls through to the return
        // below.
        if (!FrameExts::getAnchorableBody(f, body, true)) return true;
    }
    return blockingBodiesIdx.empty();
}

FPVector2 BotWaypointNode::position(const Frame& f) const {
    switch (type) {
        case Type::Static: return static_.position;
        case Type::Attached: return FPMath2::localToWorldlPos(carrierOf(attached, f), attached.offset);
    }
    failUnknownValue("type", type);
}

FPVector2 BotWaypoints::connectionCenter(const Frame& f, std::int32_t connectionIdx) const {
    const auto [source, target] = connectionNodes[checkIndex(connectionIdx, connectionNodes.size())];
    return (node(source).position(f) + node(target).position(f)) / 2;
}

FP BotWaypoints::connectionLength(const Frame& f, const BotWaypointNode& source,
                                  const BotWaypointNode::Connection& connection) const {
    const FP fixed = staticLength[checkIndex(connection.connectionIdx, staticLength.size())];
    // Zero is a valid length for two nodes at one spot, hence the test includes it. The source's
    // position is needed just when the table holds -1.
    return fixed >= 0 ? fixed : distance(connection.targetNode(*this).position(f), source.position(f));
}

} // namespace detrix
