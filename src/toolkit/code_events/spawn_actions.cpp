/*
 * Turns a fired event into copies of templates in the scene or into pushes on 2D bodies. The
 * spawners settle a template, a count and a place, make each copy with `copyAt`, then parent it,
 * scale it and, where asked, turn it. Places come from `positionOr`, which falls back to the
 * firing node, or from a random point in a box. The force events work out a direction and a
 * strength, and some clear the body's velocity first so that its earlier motion doesn't count.
 */
#include "toolkit/code_events/spawn_actions.h"

#include "core/exts/collection_exts.h"
#include "platform/engine/system/debug.h"
#include "platform/engine/system/random.h"
#include "reactive/log/log.h"

namespace vrk {
namespace {

Handle<SceneNode> copyAt(Handle<SceneNode> original, Vector3 position) {
    return instantiate(original, position, Quaternion());
}

/// `position`'s world position when it exists, else the owner's.
Vector3 positionOr(Handle<Transform> position, const SceneComponent& owner) {
    return position ? position->position() : owner.transform().position();
}

void scale(SceneNode& copy, float factor) { copy.transform().setLocalScale({factor, factor, factor}); }

// The integer draw leaves out its upper bound, so a list of three gives index 0, 1 or 2. An empty
// list gives None, which the callers take as nothing to spawn.
template <class A>
Option<A> randomElement(const std::vector<A>& list) {
    if (list.empty()) return None;
    return some(list[checkIndex(Random::range(0, static_cast<int>(list.size())), list.size())]);
}

} // namespace

Vector3 Events::Spawn::targetPosition() const { return positionOr(position, *this); }

void Events::Spawn::onEvent() {
    // The loop runs while `i` is below the fraction: with counts 1 and 3, a draw of 2.3 lets `i`
    // be 0, 1 and 2, so three copies. The lower count comes out only when the draw hits it
    // exactly.
    const float count = Random::range(static_cast<float>(countToSpawnFrom), static_cast<float>(countToSpawnTo));
    for (int i = 0; static_cast<float>(i) < count; ++i) {
        Vector3 at = targetPosition();
        if (const auto area = inArea.value()) {
            const Vector3 e = area.get();
            // Drawn anew for each copy, so the copies scatter. An area of (2, 1, 0) moves x by up
            // to 2 and y by up to 1 either way and leaves z alone.
            at += Vector3(Random::range(-e.x, e.x), Random::range(-e.y, e.y), Random::range(-e.z, e.z));
        }
        const auto copy = copyAt(toSpawn, at);
        if (inObject) copy->setParent(&node());
        // The scale is local, so it is set after parenting: a factor of 2 under a parent scaled by
        // 3 shows as 6. Set earlier, it would be kept as the world size instead.
        if (scaleSpawnedObject) scale(*copy, scaleTo);
        if (inheritRotation) copy->transform().setRotation(transform().rotation());
    }
}

void Events::Spawn::onDrawGizmosSelected() const {
    const auto area = inArea.value();
    if (!area) return;
    const Vector3 center = targetPosition(), e = area.get();
    // Bits 0, 1 and 2 of `i` choose the sign on x, y and z: corner 5, binary 101, is at +x, -y,
    // +z.
    const auto corner = [&](int i) {
        return center + Vector3(i & 1 ? e.x : -e.x, i & 2 ? e.y : -e.y, i & 4 ? e.z : -e.z);
    };
    // The twelve edges join the corners that differ in one axis.
    for (int i = 0; i < 8; ++i) {
        for (const int axis : {1, 2, 4}) {
            // Starting only from corners whose bit for the axis is clear draws each edge once:
            // corner 0 starts three, corner 7 none.
            if (!(i & axis)) Debug::drawLine(corner(i), corner(i | axis));
        }
    }
}

void RandomSpawn::onEvent() {
    // Picked once per firing, so all copies of one firing share a template.
    const auto picked = randomElement(toSpawn);
    if (!picked) return;
    const int count = Random::range(counToSpawnFrom, counToSpawnTo);
    for (int i = 0; i < count; ++i) {
        const auto copy = copyAt(picked.get(), positionOr(position, *this));
        if (inObject) copy->setParent(&node());
        if (scaleSpawnedObject) scale(*copy, scaleTo);
    }
}

void RandomSpawnOnlyOnce::onEvent() {
    // Checked before the pool, so an event without entries stays silent even when its pool is
    // empty too.
    if (spawnTimes.empty()) return;
    if (objectPool.empty()) {
        Log::d().error(
            format("{0} on '{1}' has no templates in {2}", "RandomSpawnOnlyOnce", node().name(), "objectPool"));
        return;
    }
    // The flag makes the shuffled sequence once, and later firings go on from where the cursor
    // stopped. With three templates and two entries, the second firing starts with the template
    // left over from the first. An empty pool returns before this, so the flag stays clear until
    // there is something to shuffle.
    if (!std::exchange(shuffled_, true))
        randomized = Extensions::ICollectionExts::shuffleRepeatedly(objectPool, Rng::now()).GetEnumerator();
    for (const auto& info : spawnTimes) {
        const auto next = randomized.next();
        if (!next) return;
        // There is no fallback to this node here, so each entry needs its `position`.
        const auto copy = copyAt(next.get(), info.position->position());
        if (info.inObject) copy->setParent(&node());
        if (info.scaleObject) scale(*copy, info.scale);
    }
}

// Draws an entry first and a template within it second, so the odds are per entry, not per
// template. With one entry of one template and another of four, the single one comes up half the
// time and each of the four one time in eight. An entry without templates spawns nothing; no other
// is drawn in its place.
void RandomSpawnSpecific::onEvent() {
    const auto object = randomElement(objects);
    if (!object) return;
    const auto& specified = object.get();
    const auto picked = randomElement(specified.toSpawn);
    if (!picked) return;
    const int count = Random::range(specified.counToSpawnFrom, specified.counToSpawnTo);
    const Vector3 at = positionOr(specified.position, *this);
    for (int i = 0; i < count; ++i) {
        const auto copy = copyAt(picked.get(), at);
        if (specified.inObject) copy->setParent(&node());
    }
}

Vector3 EventsSceneNode::Spawn::randomColliderBounds(const Collider2D& collider) {
    // The bounds are the upright box around the collider, so a point can fall outside the shape
    // itself, such as near a corner of a circle's box.
    const Bounds bounds = collider.bounds();
    const Vector3 min = bounds.min(), max = bounds.max();
    return {Random::range(min.x, max.x), Random::range(min.y, max.y), Random::range(min.z, max.z)};
}

Vector3 EventsSceneNode::Spawn::targetPosition(Handle<SceneNode> sceneNode) const {
    if (inCollidingObject) {
        // A node without a 2D collider falls through to the ordinary position. `onEvent` asks once
        // per copy, so each gets its own point in the box.
        if (const auto collider = sceneNode->getComponent<Collider2D>()) return randomColliderBounds(*collider);
    }
    return positionOr(position, *this);
}

void EventsSceneNode::Spawn::onEvent(Handle<SceneNode> sceneNode) {
    const int count = Random::range(counToSpawnFrom, counToSpawnTo);
    for (int i = 0; i < count; ++i) {
        const auto copy = copyAt(toSpawn, targetPosition(sceneNode));
        if (inObject) copy->setParent(&node());
        if (parentCollidingObject) copy->setParent(sceneNode);
        if (scaleSpawnedObject) scale(*copy, scaleTo);
        if (inheritRotation) copy->transform().setRotation(transform().rotation());
    }
}

void SpawnBodyWithForce::onEvent() {
    const float magnitude = Random::range(forceFrom, forceTo);
    // Degrees to radians, as `cos` and `sin` need: a z angle of 90 gives a direction of about (0,
    // 1). That direction has length 1, so `magnitude` alone sets the strength.
    const float angle = position->eulerAngles().z * 0.017453292f;
    const Vector2 direction(std::cos(angle), std::sin(angle));
    const auto copy = copyAt(sceneNode, position->position());
    if (inheritRotation) copy->transform().setRotation(position->rotation());
    // The template must carry a `Rigidbody2D` on its top node, as the result is used without a
    // check.
    copy->getComponent<Rigidbody2D>()->addForce(direction * magnitude, forceMode);
}

// The axes are drawn independently, so both angle and strength vary. Equal x values in `from` and
// `to` fix x and leave only y random.
Vector2 RandomForceBase::randomForce() const { return {Random::range(from.x, to.x), Random::range(from.y, to.y)}; }

std::string RandomForce::getRecursiveNameOfSceneNode(const SceneNode& node) {
    std::string path = node.name();
    for (auto parent = node.parent(); parent; parent = parent->parent()) path += " <- " + parent->name();
    return path;
}

void RandomForce::applyFore() {
    const auto body = forceToApply ? forceToApply : getComponent<Rigidbody2D>();
    if (!body) {
        Debug::logError("No RigidBody2D found on object: \n" + getRecursiveNameOfSceneNode(node()) + ".", id());
        return;
    }
    body->addForce(randomForce());
}

void RandomForceMultiple::applyFore() {
    // A new draw for each body, so they are pushed differently.
    for (const auto& body : forceToApply) body->addForce(randomForce());
}

void MomentumForceToRigidbody2D::onEvent() {
    // Read before the velocity is cleared, or the direction would be lost. A velocity of (3, 4)
    // with force 10 gives a push of (6, 8), whatever the speed was.
    const Vector2 direction = targetBody->velocity.normalized();
    targetBody->velocity = Vector2::zero;
    targetBody->addForce(direction * force, mode);
}

void ForceToCollidingRigidbody2D::onEvent(Handle<SceneNode> sceneNode) {
    const auto body = sceneNode->getComponent<Rigidbody2D>();
    if (!body) return;
    const Vector2 direction = forceDirection.isSome()
                                  ? forceDirection.unsafeGet()
                                  : (sceneNode->transform().position() - transform().position()).xy();
    body->velocity = Vector2::zero;
    // Normalizing here makes the strength independent of the distance between the nodes and of the
    // length of `forceDirection`.
    body->addForce(direction.normalized() * randomForceToApply.random(), forceMode);
}

void SetVelocityToCollidingRigidbody2D::onEvent(Handle<SceneNode> sceneNode) {
    if (const auto body = sceneNode->getComponent<Rigidbody2D>()) body->velocity = velocity;
}

} // namespace vrk
