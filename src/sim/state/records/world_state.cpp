/*
 * Tells one-way platforms apart and finds where they are, with `isStatic` deciding which view of
 * the shared storage is read.
 */
#include "sim/state/records/world_state.h"

#include "platform/lockstep/physics/hits.h"
#include "sim/state/frame_exts.h"

namespace detrix {

bool OneWayPlatformIds::isStatic() const {
    if (type > OneWayPlatformType::Dynamic) failUnknownValue("type", type);
    return type == OneWayPlatformType::Static;
}

bool OneWayPlatformIds::isSet() const {
    return isStatic() ? staticColliderId() != STATIC_NOT_SET_ID : dynamicEntity() != EntityRef::None;
}

FPVector2 OneWayPlatformIds::position(const Frame& f) const {
    if (isStatic()) return f.map().staticCollider(staticColliderId()).position;
    // Looked up on each call, so the position follows a platform that moves.
    const Transform2D* transform = FrameExts::getTransform2D(f, dynamicEntity());
    if (!transform) fail<NullReferenceException>("The platform {0} is gone.", dynamicEntity());
    return transform->position;
}

bool OneWayPlatformIds::matches(const DynamicHit& hit) const {
    const Entity* entity = hit.entityAs<Entity>();
    // A hit that carries an entity is compared as dynamic, any other by its map collider.
    return *this == (entity ? dynamicEntity(entity->ref) : staticCollider(hit.colliderId()));
}

bool OneWayPlatformIds::operator==(const OneWayPlatformIds& other) const {
    // Both views share storage, so the contents mean nothing until the types agree.
    if (type != other.type) return false;
    return isStatic() ? staticColliderId() == other.staticColliderId() : dynamicEntity() == other.dynamicEntity();
}

std::string OneWayPlatformIds::ToString() const {
    // Tests the type directly, as `isStatic` would fail on an unknown value and leave no text to
    // print.
    if (type != OneWayPlatformType::Static) return format("OneWayPlatformIds(dynamic={0})", dynamicEntity());
    return format("OneWayPlatformIds(static={0})", isSet() ? toText(staticColliderId()) : "none");
}

} // namespace detrix
