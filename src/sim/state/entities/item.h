/*
 * Describes a pickup together with a tagged record of what produced it. The tag `type` tells which
 * view of the overlay is meant, so the factories set both at once and the readers check the tag
 * before they open the overlay.
 */
#pragma once

#include "platform/lockstep/physics/body.h"
#include "platform/lockstep/physics/transform.h"
#include "sim/state/entities/entity.h"
#include "sim/state/records/shooter_ref.h"

namespace detrix {

enum class ItemSourceReferenceType : uint8_t { NoSource, ItemSpawner, Shooter };
QEL_ENUM_NAMES(ItemSourceReferenceType, NoSource, ItemSpawner, Shooter)

struct ItemSourceReferenceUnion : Overlay<int32_t, ShotByCharacter> {
    DETRIX_VIEWS(79, itemSpawnerId, shooter)
};

/// What produced an item.
struct ItemSourceReference {
    ItemSourceReferenceType type{};
    // Fills the gap after the one-byte tag: 1 + 3 = 4, the alignment of an `int32_t`.
    Padding<3> padding;
    ItemSourceReferenceUnion union_;

    DETRIX_HASHED_FIELDS(83, type, union_)

    static ItemSourceReference none() { return {}; }
    static ItemSourceReference itemSpawner(int32_t index) {
        return {.type = ItemSourceReferenceType::ItemSpawner, .union_ = index};
    }
    static ItemSourceReference shooter(const ShotByCharacter& shot) {
        return {.type = ItemSourceReferenceType::Shooter, .union_ = shot};
    }

    /// The index among the map's item spawners.
    Option<int32_t> itemSpawnerId() const {
        // Spawner 0 gives `some(0)`, so it stays distinct from an item without a source.
        return type == ItemSourceReferenceType::ItemSpawner ? some(union_.get<int32_t>()) : None;
    }
    Option<ShotByCharacter> shooterOut() const {
        return type == ItemSourceReferenceType::Shooter ? some(union_.get<ShotByCharacter>()) : None;
    }

    // Compares the overlay as well, even when both types are `NoSource`.
    bool operator==(const ItemSourceReference&) const = default;
};

struct ItemFields {
    AssetRefItemTypeData type;
    int32_t spawnedAt = 0;
    NullableInt destroyInFrame;
    ItemSourceReference sourceRef;
    uint16_t ammo = 0;
    bool wasDestroyed = false;
    // Rounds the tail up to eight bytes: 2 for `ammo`, 1 for `wasDestroyed` and these 5.
    Padding<5> padding;

    DETRIX_FIELDS(type, ammo, spawnedAt, destroyInFrame, sourceRef, wasDestroyed)
};

/// A pickup that lies in the world.
struct Item : EntityOfKind<EntityTypes::Item, 70>, ItemFields {
    Transform2D transform2D;
    DynamicBody dynamicBody;

    DETRIX_ENTITY(ItemFields, transform2D, dynamicBody)
};

} // namespace detrix
