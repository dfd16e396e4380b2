#pragma once

#include "platform/engine/loop/signal.h"
#include "platform/engine/physics/collider.h"
#include "platform/engine/physics/contacts.h"
#include "platform/engine/physics/mouse_handler.h"
#include "toolkit/components/forwarders.h"

// The forwarders of what happens to a node's collider.
namespace vrk {

/// The left button went down on the node's collider.
class OnMouseDownForwarder final : public EventForwarder<Unit>, public MouseHandler {
    void onMouseDown() override { onEvent_.push(); }
};

/// Such a press ended, wherever the mouse is by then.
class OnMouseUpForwarder final : public EventForwarder<Unit>, public MouseHandler {
    void onMouseUp() override { onEvent_.push(); }
};

class TriggerEnterForwarder final : public EventForwarder<Handle<Collider>>, public ContactHandler {
    void onTriggerEnter(Collider& other) override { onEvent_.push(other); }
};

class TriggerEnter2DForwarder final : public SceneComponent, public ContactHandler {
public:
    Signal<Handle<Collider2D>> enter;

private:
    void onTriggerEnter2D(Collider2D& other) override { enter.emit(other); }
};

class CollisionEnter2DForwarder final : public SceneComponent, public ContactHandler {
public:
    Signal<const Collision2D&> enter;

private:
    void onCollisionEnter2D(const Collision2D& collision) override { enter.emit(collision); }
};

namespace SceneNodeExts {

inline Observable<Unit> onMouseDown(Handle<SceneNode> node) { return onEvent<OnMouseDownForwarder>(node); }
inline Observable<Unit> onMouseUp(Handle<SceneNode> node) { return onEvent<OnMouseUpForwarder>(node); }

} // namespace SceneNodeExts
} // namespace vrk
