/*
 * Describes the changes that triggers, destroyed bodies and delays can make to a map. An `Effect`
 * is a tagged record with one member for each kind, and `Effects` is a list of them. Targets are
 * mostly given as indices into the map's lists, so reordering such a list redirects the effects
 * that point into it. Delays are reached by index as well, through `DelayedEffectsRef`.
 */
#pragma once

#include <span>
#include <vector>

#include "sim/state/fwd.h"
#include "sim/values/links.h"
#include "sim/values/moving_platform_trigger_type.h"
#include "sim/values/optionals.h"

namespace detrix {

enum class ToggleState : std::uint8_t { Disable, Enable, Toggle };
QEL_ENUM_NAMES(ToggleState, Disable, Enable, Toggle)

/// A change to one bit of a set; empty changes nothing.
struct ToggleStateOption : Option<ToggleState> {
    ToggleStateOption() = default;
    // Not explicit, so a plain `ToggleState` can be given wherever the option is expected.
    ToggleStateOption(ToggleState state) : Option(some(state)) {}

    // Writes through the span into the caller's words, which must be enough to hold the bit at
    // `index`.
    void updateSet(std::span<std::uint32_t> words, std::int32_t index) const;
    void updateSpawnPointEnabledSet(Frame& f, std::int32_t index) const;
    void updateStaticCollidersEnabledSet(Frame& f, std::int32_t index) const;

    void readField(const AssetNode& node, const FieldContext& context);
};

struct MovingPlatformEffect {
    MovingPlatformTriggerType triggerType{};
    std::int32_t movingPlatformIndex = 0;

    void activate(Frame& f) const;

    QEL_FIELDS(triggerType, movingPlatformIndex)
};

// The options keep "not given" apart from a given zero or false, while `destroy` has just two
// states. This is the one kind of effect here without an `activate`, so code that runs effects
// cannot treat it like the others.
struct AnchorableBodyEffect {
    std::int32_t bodyIndex = 0;
    FPOption mass;
    UShortOption doDamage;
    BoolOption anchorEnabled;
    BoolOption overrideBodyEnabling;
    bool destroy = false;

    QEL_FIELDS(bodyIndex, mass, doDamage, anchorEnabled, overrideBodyEnabling, destroy)
};

struct StaticColliderEffect {
    std::int32_t colliderIndex = 0;
    ToggleStateOption setEnabled;

    void activate(Frame& f) const;

    QEL_FIELDS(colliderIndex, setEnabled)
};

// Refers to a delayed list by index instead of holding it, so an `Effect` stays a flat record
// although the delayed list contains effects again.
struct DelayedEffectsRef {
    /// Into the map's `delayedEffects`.
    std::int32_t index = 0;

    void activate(Frame& f) const;

    QEL_FIELDS(index)
};

struct TriggerEffect {
    /// Into the map's `staticTriggers`.
    std::int32_t triggerIndex = 0;
    ToggleStateOption setEnabled;

    void activate(Frame& f) const;

    QEL_FIELDS(triggerIndex, setEnabled)
};

struct SpawnPointEffect {
    std::int32_t spawnPointIndex = 0;
    ToggleStateOption setEnabled;

    void activate(Frame& f) const;

    QEL_FIELDS(spawnPointIndex, setEnabled)
};

// Unlike the other kinds, it points to no existing object of the map: the body comes from a linked
// asset.
struct InstantiateGameBodyEffect {
    GameBodyReferenceLink body;
    FPVector2 position;
    bool outOfBodiesIsError = false;
    std::uint32_t onlySpawnIfXFreeBodiesLeft = 0;

    void activate(Frame& f) const;

    QEL_FIELDS(body, position, outOfBodiesIsError, onlySpawnIfXFreeBodiesLeft)
};

struct ItemSpawnerEffect {
    std::int32_t itemSpawnerIndex = 0;
    ItemTypeDataLinkOption setItem;

    void activate(Frame& f) const;

    QEL_FIELDS(itemSpawnerIndex, setItem)
};

/// One change to the map. Only the member that `type` names is used.
struct Effect {
    // The order must match the members in the field list below, because `Effect::readField`
    // derives the value from a member's position. `spawnPoint` is field 6 and so gives 5,
    // `SpawnPoint`. A kind added to one list alone, or at a different place, would shift the types
    // read from files.
    enum class Type : std::uint8_t {
        MovingPlatform,
        AnchorableBody,
        StaticCollider,
        Delayed,
        Trigger,
        SpawnPoint,
        InstantiateGameBody,
        ItemSpawner
    };
    QEL_NESTED_ENUM_NAMES(Type, MovingPlatform, AnchorableBody, StaticCollider, Delayed, Trigger, SpawnPoint,
                          InstantiateGameBody, ItemSpawner)

    Type type{};
    // The members lie side by side, not in a union, so those that `type` does not name merely keep
    // their defaults.
    MovingPlatformEffect movingPlatform;
    AnchorableBodyEffect anchorableBody;
    StaticColliderEffect staticCollider;
    DelayedEffectsRef delayed;
    TriggerEffect trigger;
    SpawnPointEffect spawnPoint;
    InstantiateGameBodyEffect instantiateGameBody;
    ItemSpawnerEffect itemSpawner;

    /// In files the one member that is given sets `type`.
    void readField(const AssetNode& node, const FieldContext& context);
    // `type` has to stay first, since the reader counts the kinds from the field after it.
    QEL_FIELDS(type, movingPlatform, anchorableBody, staticCollider, delayed, trigger, spawnPoint, instantiateGameBody,
               itemSpawner)
};

struct Effects {
    std::vector<Effect> effects;

    QEL_FIELDS(effects)
};

struct DelayedEffects {
    Duration delay;
    Effects effects;

    QEL_FIELDS(delay, effects)
};

} // namespace detrix
