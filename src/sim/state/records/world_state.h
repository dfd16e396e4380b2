/*
 * Holds records of the world that belong to no single character: item spawners, one-way platforms
 * and the contacts with them. A platform is a type tag plus storage shared by a collider id and an
 * entity reference. The factories set both together, and readers have to check the tag before they
 * choose a view.
 */
#pragma once

#include "platform/lockstep/math/fp_vector.h"
#include "sim/state/entities/entity_ref.h"
#include "sim/state/fields/overlay.h"
#include "sim/state/fwd.h"
#include "sim/values/links.h"

namespace lockstep {
struct DynamicHit;
}

namespace detrix {

struct ItemSpawnerState {
    int32_t nextSpawnFrame = 0;
    /// How many of this spawner's items are in the world.
    int32_t activeItems = 0;
    bool isWeapon = false;
    Padding<3> padding;
    /// Replaces the spawner's own table.
    AssetRefItemTypeData spawnItemOverride;

    DETRIX_HASHED_FIELDS(197, nextSpawnFrame, activeItems, isWeapon, spawnItemOverride)
};

enum class OneWayPlatformType : uint8_t { Static, Dynamic };
QEL_ENUM_NAMES(OneWayPlatformType, Static, Dynamic)

struct OneWayPlatformEither : Overlay<int32_t, EntityRef> {
    DETRIX_VIEWS(389, staticColliderId, dynamicEntity)
};

/// A one-way platform: a collider of the map, or an entity.
struct OneWayPlatformIds {
    // Stands for no platform, which leaves 0 free to be a real collider id.
    static constexpr int32_t STATIC_NOT_SET_ID = INT32_MIN;

    // Starts as `Static`, so an empty platform has to come from `None()`; otherwise it counts as
    // set unless its id happens to be `STATIC_NOT_SET_ID`.
    OneWayPlatformType type{};
    Padding<3> padding;
    OneWayPlatformEither either;

    DETRIX_HASHED_FIELDS(397, type, either)

    static OneWayPlatformIds None() { return staticCollider(STATIC_NOT_SET_ID); }
    static OneWayPlatformIds staticCollider(int32_t id) { return {.type = OneWayPlatformType::Static, .either = id}; }
    static OneWayPlatformIds dynamicEntity(EntityRef ref) {
        return {.type = OneWayPlatformType::Dynamic, .either = ref};
    }

    bool isStatic() const;
    // Neither this nor `dynamicEntity` checks the type; the caller has to do so first.
    int32_t staticColliderId() const { return either.get<int32_t>(); }
    EntityRef dynamicEntity() const { return either.get<EntityRef>(); }

    bool isSet() const;
    /// Throws where the platform is gone.
    FPVector2 position(const Frame& f) const;
    bool matches(const DynamicHit& hit) const;

    bool operator==(const OneWayPlatformIds& other) const;
    std::string ToString() const;
};

enum class OneWayContactType : int32_t { Blocked, PassFromBottom, PassByAction };
QEL_ENUM_NAMES(OneWayContactType, Blocked, PassFromBottom, PassByAction)

struct OneWayPlatformContactState {
    EntityRef ent;
    OneWayPlatformIds oneWayId;
    OneWayContactType goingThrough{};

    DETRIX_HASHED_FIELDS(401, ent, oneWayId, goingThrough)
};

/// No rule uses it; it keeps its place in snapshots.
struct PlayAreaData {
    int32_t startFrame = 0;
    // Fills the four bytes after `startFrame`, so that `position` begins at offset 8.
    Padding<4> padding;
    FPVector2 position;
    FP endSize;

    DETRIX_HASHED_FIELDS(293, startFrame, position, endSize)
};

} // namespace detrix
