#pragma once

#include <string>

#include "sim/state/fields/field_list.h"

namespace detrix {

/// The kinds of entity, in the order of their slots in the frame. Zero is no kind.
enum class EntityTypes : int32_t {
    Item = 1,
    Projectile,
    AnchorableBody,
    FireParticle,
    BulletTrigger,
    MovingPlatform,
    Character,
    Turret,
    Mob
};
QEL_ENUM_NAMES(EntityTypes, Item, Projectile, AnchorableBody, FireParticle, BulletTrigger, MovingPlatform, Character,
               Turret, Mob)

/// Names an entity of any kind for as long as it lives: freeing its slot changes the slot's version.
struct EntityRef {
    int32_t index = 0;
    int32_t version = 0;
    EntityTypes type{};

    DETRIX_HASHED_FIELDS(17, index, version, type)

    static const EntityRef None;

    bool operator==(const EntityRef&) const = default;
    std::string ToString() const;
};
inline constexpr EntityRef EntityRef::None{};

namespace detail {
[[noreturn]] void failEntityRefCast(EntityTypes wanted, EntityTypes actual);
inline constexpr int32_t entityRefSeeds[] = {37, 41, 43, 47, 53, 59, 61, 67, 71};
} // namespace detail

/// Names an entity of one kind.
template <EntityTypes Kind>
struct TypedEntityRef {
    int32_t index = 0;
    int32_t version = 0;

    DETRIX_HASHED_FIELDS(detail::entityRefSeeds[static_cast<int32_t>(Kind) - 1], index, version)

    static const TypedEntityRef None;

    constexpr TypedEntityRef() = default;
    constexpr TypedEntityRef(int32_t index, int32_t version) : index(index), version(version) {}
    /// A reference without a kind gives `None`; one of another kind throws `InvalidCastException`.
    explicit TypedEntityRef(EntityRef ref) {
        if (ref.type == EntityTypes{}) return;
        if (ref.type != Kind) detail::failEntityRefCast(Kind, ref.type);
        *this = {ref.index, ref.version};
    }

    /// Keeps the kind, so `None` does not become `EntityRef::None`.
    constexpr operator EntityRef() const { return {index, version, Kind}; }

    bool operator==(const TypedEntityRef&) const = default;
    std::string ToString() const { return EntityRef(*this).ToString(); }
};
template <EntityTypes Kind>
inline constexpr TypedEntityRef<Kind> TypedEntityRef<Kind>::None{};

using EntityRefItem = TypedEntityRef<EntityTypes::Item>;
using EntityRefProjectile = TypedEntityRef<EntityTypes::Projectile>;
using EntityRefAnchorableBody = TypedEntityRef<EntityTypes::AnchorableBody>;
using EntityRefFireParticle = TypedEntityRef<EntityTypes::FireParticle>;
using EntityRefBulletTrigger = TypedEntityRef<EntityTypes::BulletTrigger>;
using EntityRefMovingPlatform = TypedEntityRef<EntityTypes::MovingPlatform>;
using EntityRefCharacter = TypedEntityRef<EntityTypes::Character>;
using EntityRefTurret = TypedEntityRef<EntityTypes::Turret>;
using EntityRefMob = TypedEntityRef<EntityTypes::Mob>;

/// A kind of entity that an asset picks by name.
struct EntityTypeSelection {
    std::string StringValue;

    /// No kind for an unknown name.
    EntityTypes SelectedType() const;
    operator EntityTypes() const { return SelectedType(); }
};

} // namespace detrix
