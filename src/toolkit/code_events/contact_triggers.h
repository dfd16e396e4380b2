#pragma once

#include "platform/engine/physics/contacts.h"
#include "platform/engine/physics/rigidbody_2d.h"
#include "reactive/values/rx_ref.h"
#include "toolkit/code_events/code_event.h"

// Triggers that fire on 2D contacts. Each fires its code events, then its scene-node events with the other party's
// node, then its engine event list; a disabled one ignores contacts.
namespace vrk {

/// Fires for a contact with a collider of the given tag, only the first time unless `onlyOnce` is cleared.
class KestrumEventOnTagBase : public SceneComponent, public ContactHandler {
public:
    std::string tag;
    bool onlyOnce = true;
    CodeEvents codeEvents;
    CodeEventsSceneNode codeEventsSceneNode;
    bool triggered = false;
    QEL_FIELDS(tag, onlyOnce, codeEvents, codeEventsSceneNode)

    void triggerEvent(Collider2D& other);
};

class KestrumEventOnTagCollisionEnter final : public KestrumEventOnTagBase {
    void onCollisionEnter2D(const Collision2D& collision) override { triggerEvent(*collision.collider); }
};
class KestrumEventOnTagCollisionExit final : public KestrumEventOnTagBase {
    void onCollisionExit2D(const Collision2D& collision) override { triggerEvent(*collision.collider); }
};
class KestrumEventOnTagTriggerEnter final : public KestrumEventOnTagBase {
    void onTriggerEnter2D(Collider2D& other) override { triggerEvent(other); }
};
class KestrumEventOnTagTriggerExit final : public KestrumEventOnTagBase {
    void onTriggerExit2D(Collider2D& other) override { triggerEvent(other); }
};

/// On a trigger overlap with the tag. Scene-node events alone never make it fire.
class KestrumEventOnTriggerTag final : public SceneComponent, public ContactHandler {
public:
    std::string tag;
    bool onlyOnce = true;
    CodeEvents codeEvents;
    CodeEventsSceneNode codeEventCollision;
    Option<KestrumEvent> kestrumEvent;
    bool triggered = false;
    QEL_FIELDS(tag, onlyOnce, codeEvents, codeEventCollision, kestrumEvent)

private:
    void onTriggerEnter2D(Collider2D& other) override;
};

/// Fires for a contact with a node on one of the layers. Scene-node events alone never make it fire.
class KestrumEventOnTriggerLayerBase : public SceneComponent, public ContactHandler {
public:
    LayerMask layerMask;
    bool onlyOnce = true;
    CodeEvents codeEvents;
    CodeEventsSceneNode codeEventCollision;
    Option<KestrumEvent> kestrumEvent;
    bool triggered = false;
    QEL_FIELDS(layerMask, onlyOnce, codeEvents, codeEventCollision, kestrumEvent)

    void triggerEvent(Collider2D& other);
};

class KestrumEventOnTriggerEnterLayer final : public KestrumEventOnTriggerLayerBase {
    void onTriggerEnter2D(Collider2D& other) override { triggerEvent(other); }
};
class KestrumEventOnTriggerExitLayer final : public KestrumEventOnTriggerLayerBase {
    void onTriggerExit2D(Collider2D& other) override { triggerEvent(other); }
};

/// The same for the start of a 2D collision.
class KestrumEventOnCollisionLayer final : public SceneComponent, public ContactHandler {
public:
    LayerMask layerMask;
    bool onlyOnce = true;
    CodeEvents codeEvent;
    CodeEventsSceneNode codeEventCollision;
    Option<KestrumEvent> kestrumEvent;
    bool triggered = false;
    QEL_FIELDS(layerMask, onlyOnce, codeEvent, codeEventCollision, kestrumEvent)

private:
    void onCollisionEnter2D(const Collision2D& collision) override;
};

/// Fires once, on the `counter`-th collision with a node on the layers; never for a counter of 0 or less.
class KestrumEventOnCollisionLayerWithCounter final : public SceneComponent, public ContactHandler {
public:
    LayerMask layerMask;
    std::int32_t counter = 1;
    CodeEvents codeEvents;
    CodeEventsSceneNode codeEventCollision;
    Option<KestrumEvent> kestrumEvent;
    bool triggered = false;
    QEL_FIELDS(layerMask, counter, codeEvents, codeEventCollision, kestrumEvent)

private:
    void onCollisionEnter2D(const Collision2D& collision) override;
};

/// Fires start events when the node's body begins to touch the layers, while events in each fixed tick of contact and
/// for `durationInFrames` ticks after it, and end events in the tick after those.
class KestrumEventWhileColliding final : public SceneComponent {
public:
    LayerMask layerMask;
    std::int32_t durationInFrames = 0;
    CodeEvents startCollidingCodeEvents, whileCollidingCodeEvents, endCollidingCodeEvents;
    Option<KestrumEvent> startCollidingKestrumEvent, whileCollidingKestrumEvent, endCollidingKestrumEvent;
    QEL_FIELDS(layerMask, durationInFrames, startCollidingCodeEvents, whileCollidingCodeEvents, endCollidingCodeEvents,
               startCollidingKestrumEvent, whileCollidingKestrumEvent, endCollidingKestrumEvent)

private:
    void awake() override;
    void fixedUpdate() override;
    void colliding();

    Handle<Rigidbody2D> rigidbody2D;
    bool prevColliding = false;
    std::int32_t framesNotColliding = 0;
};

/// `onEnter` when the first collider of the tag begins to overlap, `onExit` when the last one leaves.
class KestrumEventMultipleTriggerEnterExitTag final : public SceneComponent, public ContactHandler {
public:
    std::string tag;
    CodeEvents onEnter, onExit;
    QEL_FIELDS(tag, onEnter, onExit)

    RxVal<std::int32_t> count() const { return counter; }

private:
    void start() override;
    void onTriggerEnter2D(Collider2D& other) override;
    void onTriggerExit2D(Collider2D& other) override;

    RxRef<std::int32_t> counter{0};
};

} // namespace vrk
