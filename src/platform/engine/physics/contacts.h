#pragma once

#include "platform/engine/physics/collider_2d.h"

namespace kestrum {

class Collider;

struct Collision2D {
    /// The other party.
    Handle<Collider2D> collider;
    /// Away from the other party.
    Vector2 normal;
};

/// For enabled components on a collider's node or on its body's. Two colliders meet when their layers collide and one
/// has a body that is not static; a collision, in which neither is a trigger, needs a dynamic body. Disabling or
/// destroying a collider ends its contacts inside the call.
class ContactHandler {
public:
    virtual void onTriggerEnter2D(Collider2D& /*other*/) {}
    virtual void onTriggerExit2D(Collider2D& /*other*/) {}
    virtual void onCollisionEnter2D(const Collision2D&) {}
    virtual void onCollisionExit2D(const Collision2D&) {}
    virtual void onTriggerEnter(Collider& /*other*/) {}

protected:
    ~ContactHandler() = default;
};

/// For the engine's own use.
namespace Contacts {

/// One fixed tick: moves the bodies, parts those that collide and tells the handlers.
void step();
void endAllOf(const Collider2D& collider);
bool touchesLayers(const Rigidbody2D& body, LayerMask layers);

} // namespace Contacts
} // namespace kestrum
