#pragma once

#include "sim/state/entities/entity_ref.h"
#include "sim/state/fields/enums.h"
#include "sim/state/fwd.h"

/// Lists the parts of an entity record: its header, its components, then its own fields as `Fields`.
#define DETRIX_ENTITY(OwnFields, ...)                 \
    OwnFields& Fields() { return *this; }             \
    const OwnFields& Fields() const { return *this; } \
    DETRIX_FIELDS(entity(), __VA_ARGS__ __VA_OPT__(, ) Fields())

namespace detrix {

/// A slot without flags is free.
enum class EntityFlags : int32_t { Active = 1, DestroyPending = 2, Culled = 4, NotCullable = 8 };
QEL_ENUM_NAMES(EntityFlags, Active, DestroyPending, Culled, NotCullable)
DETRIX_FLAG_OPERATORS(EntityFlags)

namespace EntityFlagsExts {

constexpr bool isAlive(EntityFlags flags) {
    return (flags & (EntityFlags::Active | EntityFlags::DestroyPending)) == EntityFlags::Active;
}

} // namespace EntityFlagsExts

/// The header of every slot.
struct Entity {
    EntityFlags flags{};
    /// The slot's own kind and index, with a version that rises whenever the slot is taken or freed.
    EntityRef ref;

    DETRIX_FIELDS(flags, ref)

    EntityRef entityRef() const { return ref; }
    EntityTypes Type() const { return ref.type; }
    int32_t EntityIndex() const { return ref.index; }
    /// Still true while the entity waits to be destroyed.
    bool IsActive() const { return HasFlag(flags, EntityFlags::Active); }
    /// Active, and not about to be destroyed.
    bool isLive() const { return EntityFlagsExts::isAlive(flags); }

    /// Makes all references taken so far stale, for an entity that is reused in place.
    void increaseVersion() { ++ref.version; }
};

/// The header of a slot whose kind is known.
template <EntityTypes Kind, int32_t Capacity>
struct EntityOfKind : Entity {
    using Ref = TypedEntityRef<Kind>;

    static constexpr EntityTypes kind = Kind;
    static constexpr int32_t MAX_COUNT = Capacity;

    Ref entityRef() const { return {ref.index, ref.version}; }

    Entity& entity() { return *this; }
    const Entity& entity() const { return *this; }
};

} // namespace detrix
