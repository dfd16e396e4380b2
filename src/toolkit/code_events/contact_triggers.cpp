/*
 * Turns 2D physics contacts into event firings. Most handlers run a chain of guards, set
 * `triggered` and then fire with the other party's node. The while-colliding trigger instead polls
 * its body each fixed tick and keeps its own contact state. The enter and exit pair counts
 * overlaps in a reactive value, and a subscription made in `start` turns changes of that count
 * into events.
 */
#include "toolkit/code_events/contact_triggers.h"

#include "reactive/log/log.h"
#include "reactive/streams/observable_ops.h"
#include "toolkit/components/dispose_tracker.h"

namespace vrk {
namespace {

// The engine list goes last because what one of its calls throws leaves this function; by then
// both groups of code events have run.
void fire(const CodeEvents& events, const CodeEventsSceneNode& sceneNodeEvents, const Option<KestrumEvent>& list,
          Handle<SceneNode> other) {
    CodeEventExts::invoke(events);
    CodeEventExts::invoke(sceneNodeEvents, other);
    if (list) list.get().invoke();
}

bool onLayers(LayerMask mask, const SceneComponent& other) { return mask.contains(other.node().layer()); }

} // namespace

void KestrumEventOnTagBase::triggerEvent(Collider2D& other) {
    if (!enabled() || (onlyOnce && triggered) || other.node().tag() != tag) return;
    // Set before firing, so that with `onlyOnce` a contact raised by the events themselves does
    // not fire again.
    triggered = true;
    CodeEventExts::invoke(codeEvents);
    CodeEventExts::invoke(codeEventsSceneNode, &other.node());
}

void KestrumEventOnTriggerTag::onTriggerEnter2D(Collider2D& other) {
    if (!enabled() || (!kestrumEvent && codeEvents.empty()) || (onlyOnce && triggered) || other.node().tag() != tag)
        return;
    triggered = true;
    fire(codeEvents, codeEventCollision, kestrumEvent, &other.node());
}

void KestrumEventOnTriggerLayerBase::triggerEvent(Collider2D& other) {
    // `onlyOnce` only matters once `triggered` is set; with it cleared, each matching contact
    // fires.
    if (!enabled() || (!kestrumEvent && codeEvents.empty()) || (onlyOnce && triggered) || !onLayers(layerMask, other))
        return;
    triggered = true;
    fire(codeEvents, codeEventCollision, kestrumEvent, &other.node());
}

void KestrumEventOnCollisionLayer::onCollisionEnter2D(const Collision2D& collision) {
    if (!enabled() || (!kestrumEvent && codeEvent.empty()) || (onlyOnce && triggered) ||
        !onLayers(layerMask, *collision.collider))
        return;
    triggered = true;
    fire(codeEvent, codeEventCollision, kestrumEvent, &collision.collider->node());
}

void KestrumEventOnCollisionLayerWithCounter::onCollisionEnter2D(const Collision2D& collision) {
    if (!enabled() || (!kestrumEvent && codeEvents.empty()) || triggered) return;
    if (!onLayers(layerMask, *collision.collider)) return;
    // Compares the old value, then decrements. With a counter of 3 the first two matching
    // collisions see 3 and 2 and return, and the third sees 1 and fires. Collisions on other
    // layers, or while disabled, return earlier and use up nothing.
    if (counter-- != 1) return;
    triggered = true;
    fire(codeEvents, codeEventCollision, kestrumEvent, &collision.collider->node());
}

void KestrumEventWhileColliding::awake() {
    rigidbody2D = getComponent<Rigidbody2D>();
    // Starts past the grace period, so that a body that has touched nothing is not taken for one
    // that has just left. Starting at 0 with a duration of 2 would fire start events on the first
    // tick without contact.
    framesNotColliding = durationInFrames + 1;
    if (!rigidbody2D)
        Log::d().error(
            format("{0} on '{1}' needs a Rigidbody2D on its node", "KestrumEventWhileColliding", node().name()));
}

void KestrumEventWhileColliding::fixedUpdate() {
    if (!rigidbody2D) return;
    if (rigidbody2D->isTouchingLayers(layerMask)) {
        framesNotColliding = 0;
        return colliding();
    }
    // With a duration of 2, the two ticks after the last contact count 1 and 2 and still run
    // `colliding`; the third counts 3 and ends it. A new touch within the grace period resets the
    // count, so neither end nor start events fire.
    if (++framesNotColliding > durationInFrames) {
        if (prevColliding) {
            CodeEventExts::invoke(endCollidingCodeEvents);
            if (endCollidingKestrumEvent) endCollidingKestrumEvent.get().invoke();
        }
        // Clearing this makes the end events fire once per contact and lets the next touch fire
        // the start events.
        prevColliding = false;
        return;
    }
    colliding();
}

// In the first tick of a contact both start and while events fire, in that order.
void KestrumEventWhileColliding::colliding() {
    if (!prevColliding) {
        CodeEventExts::invoke(startCollidingCodeEvents);
        if (startCollidingKestrumEvent) startCollidingKestrumEvent.get().invoke();
    }
    CodeEventExts::invoke(whileCollidingCodeEvents);
    if (whileCollidingKestrumEvent) whileCollidingKestrumEvent.get().invoke();
    prevColliding = true;
}

void KestrumEventMultipleTriggerEnterExitTag::start() {
    ObservableOps::changes<std::int32_t>(counter).subscribe(asDisposableTracker(&node()),
                                                            [this](const Tpl<std::int32_t, std::int32_t>& change) {
                                                                // Only steps between 0 and 1 matter. Two overlapping
                                                                // colliders give 0 to 1, which enters, then 1 to 2
                                                                // and 2 to 1, which do nothing, then 1 to 0, which
                                                                // exits.
                                                                if (change._1 == 0 && change._2 == 1)
                                                                    CodeEventExts::invoke(onEnter);
                                                                if (change._1 == 1 && change._2 == 0)
                                                                    CodeEventExts::invoke(onExit);
                                                            });
}

void KestrumEventMultipleTriggerEnterExitTag::onTriggerEnter2D(Collider2D& other) {
    if (other.node().tag() == tag) counter.setValue(counter.value() + 1);
}

void KestrumEventMultipleTriggerEnterExitTag::onTriggerExit2D(Collider2D& other) {
    if (other.node().tag() == tag) counter.setValue(counter.value() - 1);
}

} // namespace vrk
