#pragma once

#include "sim/state/entities/entity_slots.h"

// From a header to its record and its components. Each takes a pointer, const or not, and gives null for null.
namespace detrix {

/// `T`, const if `Like` is.
template <class T, class Like>
using ConstLike = std::conditional_t<std::is_const_v<Like>, const T, T>;

/// The record of an entity that is a `Kind`; else null.
template <class Kind, class From>
ConstLike<Kind, From>* entityCast(From* entity) {
    ConstLike<Entity, From>* header = entity;
    return header && header->Type() == Kind::kind ? static_cast<ConstLike<Kind, From>*>(header) : nullptr;
}

auto* CastToItem(auto* entity) { return entityCast<Item>(entity); }
auto* CastToProjectile(auto* entity) { return entityCast<Projectile>(entity); }
auto* CastToAnchorableBody(auto* entity) { return entityCast<AnchorableBody>(entity); }
auto* CastToFireParticle(auto* entity) { return entityCast<FireParticle>(entity); }
auto* CastToBulletTrigger(auto* entity) { return entityCast<BulletTrigger>(entity); }
auto* CastToMovingPlatform(auto* entity) { return entityCast<MovingPlatform>(entity); }
auto* CastToCharacter(auto* entity) { return entityCast<Character>(entity); }
auto* CastToTurret(auto* entity) { return entityCast<Turret>(entity); }
auto* CastToMob(auto* entity) { return entityCast<Mob>(entity); }

/// Calls `visit` with the typed record of `entity`, unless it has no kind.
template <class Header, class Visit>
void visitEntity(Header& entity, Visit&& visit) {
    switch (entity.Type()) {
        case EntityTypes::Item: visit(*CastToItem(&entity)); break;
        case EntityTypes::Projectile: visit(*CastToProjectile(&entity)); break;
        case EntityTypes::AnchorableBody: visit(*CastToAnchorableBody(&entity)); break;
        case EntityTypes::FireParticle: visit(*CastToFireParticle(&entity)); break;
        case EntityTypes::BulletTrigger: visit(*CastToBulletTrigger(&entity)); break;
        case EntityTypes::MovingPlatform: visit(*CastToMovingPlatform(&entity)); break;
        case EntityTypes::Character: visit(*CastToCharacter(&entity)); break;
        case EntityTypes::Turret: visit(*CastToTurret(&entity)); break;
        case EntityTypes::Mob: visit(*CastToMob(&entity)); break;
    }
}

namespace detail {
template <class Component>
const Component* findComponent(const Entity* entity);
} // namespace detail

/// Null where the entity's kind has no such component.
template <class Component, class From>
ConstLike<Component, From>* componentOf(From* entity) {
    return const_cast<Component*>(detail::findComponent<Component>(entity));
}

auto* GetTransform2D(auto* entity) { return componentOf<Transform2D>(entity); }
auto* GetDynamicBody(auto* entity) { return componentOf<DynamicBody>(entity); }
auto* GetHealth(auto* entity) { return componentOf<Health>(entity); }
auto* GetShockEffectData(auto* entity) { return componentOf<ShockEffectData>(entity); }
auto* GetColdEffectData(auto* entity) { return componentOf<ColdEffectData>(entity); }
auto* GetFireEffectData(auto* entity) { return componentOf<FireEffectData>(entity); }
auto* GetIncarnationNumber(auto* entity) { return componentOf<IncarnationNumber>(entity); }
auto* GetDoorState(auto* entity) { return componentOf<DoorState>(entity); }
auto* GetShotData(auto* entity) { return componentOf<ShotData>(entity); }
auto* GetBlackboardComponent(auto* entity) { return componentOf<AIBlackboardComponent>(entity); }

/// Whether `entity` is a body that its data makes invulnerable.
bool isInvulnerableBody(const Entity* entity, const Frame& f);
/// As `GetHealth`, but null for an invulnerable body.
auto* getHealth(auto* entity, const Frame& f) { return isInvulnerableBody(entity, f) ? nullptr : GetHealth(entity); }

/// The body that carries `entity`, if that is a turret with a parent (see `Turret::getParent`); else null.
AnchorableBody* castToTurretAndGetBody(Frame& f, Entity* entity);

/// Entities with one of their components, in block order. It lives on the stack.
template <class Component>
class ComponentList {
public:
    struct Entry {
        Entity* entity;
        Component* component;
    };

    /// The live entities that have a `Component`; `Entity` itself gives them all.
    explicit ComponentList(Frame& f, bool excludeCulled = false);

    int32_t size() const { return size_; }
    const Entry* begin() const { return entries_; }
    const Entry* end() const { return entries_ + size_; }

private:
    Entry entries_[EntitySlots::totalCount];
    int32_t size_ = 0;
};

using GetAllEntities = ComponentList<Entity>;
using GetAllTransform2Ds = ComponentList<Transform2D>;
using GetAllDynamicBodies = ComponentList<DynamicBody>;
using GetAllHealths = ComponentList<Health>;
using GetAllIncarnationNumbers = ComponentList<IncarnationNumber>;
using GetAllDoorStates = ComponentList<DoorState>;
using GetAllShotDatas = ComponentList<ShotData>;
using GetAllColdEffectDatas = ComponentList<ColdEffectData>;
using GetAllFireEffectDatas = ComponentList<FireEffectData>;
using GetAllShockEffectDatas = ComponentList<ShockEffectData>;

} // namespace detrix
