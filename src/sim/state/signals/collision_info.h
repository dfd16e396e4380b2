#pragma once

#include "platform/lockstep/physics/contact.h"
#include "sim/state/fwd.h"

namespace detrix {

/// What all contact signals tell. The geometry is zero for a trigger.
class CollisionInfo {
public:
    explicit CollisionInfo(Contact& contact)
        : ContactPoint(contact.point),
          ContactNormal(contact.normal),
          Penetration(contact.penetration),
          contact_(&contact) {}

    FPVector2 ContactPoint;
    /// Out of the map collider; between entities, toward the one that comes first in block order.
    FPVector2 ContactNormal;
    FP Penetration;

    bool IgnoreCollision() const { return contact_->ignore; }
    /// Lets the two pass through each other in this step. All copies of the record share the flag.
    void setIgnoreCollision(bool ignore) const { contact_->ignore = ignore; }

private:
    Contact* contact_;
};

/// An entity touches a collider of the map.
struct StaticCollisionInfo : CollisionInfo {
    explicit StaticCollisionInfo(Contact& contact)
        : CollisionInfo(contact), entity(static_cast<Entity*>(contact.entityA)), StaticData(contact.staticData) {}

    Entity* entity;
    const StaticColliderData* StaticData;
};

/// Two entities touch. They come in the order of the signal's arguments.
struct DynamicCollisionInfo : CollisionInfo {
    explicit DynamicCollisionInfo(Contact& contact)
        : CollisionInfo(contact),
          EntityA(static_cast<Entity*>(contact.entityA)),
          EntityB(static_cast<Entity*>(contact.entityB)) {}

    Entity* EntityA;
    Entity* EntityB;
};

} // namespace detrix
