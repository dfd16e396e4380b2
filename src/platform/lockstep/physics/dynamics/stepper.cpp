/*
 * Advances the bodies of a scene by one step: touches are found and reported, forces applied,
 * contacts resolved, and bodies moved. Each touch of the finder gets one entry in `contacts_` at
 * the same index, and whether the listener keeps it decides what the later stages do with it.
 * `applyForces` copies the active bodies into `bodies_`, by slot; the solver works on those
 * copies, and `moveBodies` turns the result into new poses. Kinematic bodies take part as
 * obstacles but are not moved here. The listener runs between the stages, so contacts are checked
 * again before they push.
 */
#include "platform/lockstep/physics/dynamics/stepper.h"

#include <algorithm>

#include "platform/lockstep/physics/collision/segment.h"

namespace lockstep {
namespace {

constexpr size_t expectedContactsPerBody = 3;
constexpr int mostIterations = 64;
/// Units and radians per second. They keep the solver's products from overflowing.
constexpr FP topSpeed = 2000;
constexpr FP topAngularSpeed = 200;
/// A supported body slower than this is moving only by the solver's rounding, and is held still.
constexpr FP restingSpeed = 0.01_fp;
/// A body that is stopped at a wall is left this deep in it, so that the next step reports the contact.
constexpr FP stoppingDepth = 0.02_fp;
/// Its centre always stays this far outside.
constexpr FP leastClearance = 0.001_fp;

/// Rounded to the nearest raw unit, so that moving left is no faster than moving right.
constexpr FP over(FP rate, FP time) { return FP::fromRaw((rate.raw * time.raw + FP::rawOne / 2) >> FP::fractionBits); }
constexpr FPVector2 over(FPVector2 rate, FP time) { return {over(rate.x, time), over(rate.y, time)}; }

FP limited(FP value, FP limit) { return FPMath::clamp(value, -limit, limit); }

// The parts are added up, so 0.004 + 0.003 + 0.002 rests, while 0.006 + 0.006 does not, though
// each is below the limit.
bool isResting(const SolverBody& body) {
    const auto& [linear, angular] = body.velocity;
    return body.supported && FPMath::abs(linear.x) + FPMath::abs(linear.y) + FPMath::abs(angular) < restingSpeed;
}

// The geometric mean: 0.25 and 1 give 0.5, and a frictionless side makes the pair frictionless.
// Equal values skip the root and its rounding.
FP mixFriction(FP a, FP b) { return a == b ? a : FPMath::sqrt(a * b); }

/// How far a body at `pose` may move toward `entry`, where its centre would enter `wall`, to end just inside it.
FPVector2 movementInto(const PlacedShape& wall, const Segment::Entry& entry, const DynamicShape& shape,
                       const Transform2D& pose) {
    const FPVector2 toEntry = entry.point - pose.position;
    PlacedShape body;
    body.place(shape, {FPVector2::zero, pose.rotation});
    // The height of the centre above the face. With a height of 2 and a body reaching 0.5 toward
    // the wall, the clearance is 0.48, and the body may go (2 - 0.48) / 2 = 0.76 of the way. A
    // centre already nearer than its clearance gets 0 and is not moved back.
    const FP height = -dot(toEntry, entry.normal);
    const FP clearance = FPMath::max(body.farthestAlong(-entry.normal) - stoppingDepth, leastClearance);
    const FPVector2 toSurface = toEntry * FPMath::clamp01((height - clearance) / height);

    body.place(shape, {pose.position + toSurface, pose.rotation});
    Manifold unused;
    // At a glancing angle the body reaches the plane of the face before it reaches the wall.
    return collide(body, wall, leastClearance, unused) ? toSurface : toEntry + entry.normal * leastClearance;
}

} // namespace

// `bodies_` and `materials_` get their size only here and are indexed by slot, so the scene must
// not gain slots later. `bodies_` must stay declared before `materials_`, which takes its size
// from it.
Stepper::Stepper(const DynamicScene& scene)
    : scene_(scene),
      finder_(scene, scene.slots().size() * expectedContactsPerBody),
      solver_(scene.slots().size() * expectedContactsPerBody),
      bodies_(scene.slots().size()),
      materials_(bodies_.size()) {
    contacts_.reserve(bodies_.size() * expectedContactsPerBody);
    moving_.reserve(bodies_.size());
    barriers_.reserve(bodies_.size());
}

void Stepper::step(FP deltaTime, ContactListener& listener) {
    contacts_.clear();
    listener.onPhase(PhysicsPhase::BeforeCollisionDetection, contacts_);
    finder_.find();
    reportContacts(listener);
    listener.onPhase(PhysicsPhase::BeforeForceIntegration, contacts_);
    applyForces(deltaTime);
    listener.onPhase(PhysicsPhase::BeforeImpulseResolution, contacts_);
    // A step of no length still reports its contacts, but `push` stays zero and nothing moves.
    if (deltaTime > 0) resolveContacts(deltaTime);
    listener.onPhase(PhysicsPhase::BeforeVelocityIntegration, contacts_);
    moveBodies(deltaTime);
}

// A map collider counts as active, and `slotB` is read only when there is none.
bool Stepper::bothActive(const Touch& touch) const {
    const auto slots = scene_.slots();
    return scene_.isActive(slots[touch.slotA]) && (touch.collider || scene_.isActive(slots[touch.slotB]));
}

// Ignored touches get an entry too. Later stages use the index of a touch, and its `hiddenBy`, to
// look into `contacts_`, so no entry may be skipped or reordered.
void Stepper::reportContacts(ContactListener& listener) {
    for (const Touch& touch : finder_.touches()) {
        const BodySlot& a = scene_.slots()[touch.slotA];
        Contact& contact = contacts_.emplace_back();
        contact.entityA = a.entity;
        if (touch.collider) {
            contact.staticData = touch.collider->data;
            contact.isTrigger = a.body->isTrigger || contact.staticData->isTrigger;
        } else {
            const BodySlot& b = scene_.slots()[touch.slotB];
            contact.entityB = b.entity;
            contact.isTrigger = a.body->isTrigger || b.body->isTrigger;
        }
        if (!contact.isTrigger) {
            const Manifold& manifold = touch.reported();
            // A second point farther off than `touchingDistance` is not reported; the solver still
            // gets the whole manifold.
            const bool lieFlat = manifold.count == 2 && manifold.points[1].separation <= touchingDistance;
            contact.normal = manifold.normal;
            contact.penetration = FPMath::max(0, manifold.penetration());
            contact.pointCount = lieFlat ? 2 : 1;
            contact.point = manifold.points[0].position;
            if (lieFlat) contact.point2 = manifold.points[1].position;
        }
        // Activity is tested anew for each touch, so a body deactivated during an earlier callback
        // has its remaining touches ignored without the listener being asked.
        contact.ignore = !bothActive(touch) || !listener.keepContact(contact);
        if (!contact.ignore) listener.onContact(contact);
    }
}

const PhysicsMaterial& Stepper::materialOrDefault(const PhysicsMaterial* own) const {
    if (own) return *own;
    if (defaultMaterial_) return *defaultMaterial_;
    // Never deleted, so the addresses kept in `materials_` stay valid even during shutdown.
    static const auto* plain = new PhysicsMaterial;
    return *plain;
}

void Stepper::applyForces(FP deltaTime) {
    // Must come before the loop, because `materialOrDefault` falls back on it.
    defaultMaterial_ = scene_.settings().defaultMaterial.asset();
    moving_.clear();
    barriers_.clear();
    for (const int i : scene_.liveSlots()) {
        const BodySlot& slot = scene_.slots()[i];
        DynamicBody& body = *slot.body;
        // Taken before the test for activity, so forces on an inactive body are dropped instead of
        // piling up until it is active again.
        const FPVector2 force = std::exchange(body.force, {});
        const FP torque = std::exchange(body.torque, {});
        if (!scene_.isActive(slot)) continue;

        materials_[i] = &materialOrDefault(body.material.asset());
        // Without inverse inertia neither torque nor contacts can turn the body. Spin it already
        // had is dropped below, except for a kinematic body, which keeps its own.
        const bool turns = !materials_[i]->freezeRotation;
        const Motion arrival{body.velocity, turns || body.isKinematic() ? body.angularVelocity : 0};
        bodies_[i] = {.velocity = arrival,
                      .arrivalVelocity = arrival,
                      .position = slot.transform->position,
                      .inverseMass = body.inverseMass,
                      .inverseInertia = turns ? body.inverseInertia : 0,
                      .supported = body.isKinematic()};
        // Left out of `moving_`, so its velocity reaches the solver but is never written back, and
        // its pose is left to the game.
        if (body.isKinematic()) {
            if (!body.isTrigger) barriers_.push_back({i, body.shape.broadRadius()});
            continue;
        }

        const FPVector2 linear = arrival.linear + over(scene_.settings().gravity + force * body.inverseMass, deltaTime);
        // Each axis is limited by itself: (3000, 10) becomes (2000, 10), so the direction can
        // change, and a diagonal may reach about 2828.
        body.velocity = {limited(linear.x, topSpeed), limited(linear.y, topSpeed)};
        body.angularVelocity =
            limited(arrival.angular + over(torque * bodies_[i].inverseInertia, deltaTime), topAngularSpeed);
        bodies_[i].velocity = {body.velocity, body.angularVelocity};
        moving_.push_back(i);
    }
}

// If the listener has moved a body since the search, the manifold no longer fits it, and its
// contacts do not push in this step.
bool Stepper::stayedInPlace(int slot) const { return bodies_[slot].position == finder_.foundAt(slot); }

bool Stepper::pushes(size_t contact) const {
    const Touch& touch = finder_.touches()[contact];
    return !contacts_[contact].ignore && !contacts_[contact].isTrigger && bothActive(touch) &&
           stayedInPlace(touch.slotA) && (touch.collider || stayedInPlace(touch.slotB));
}

void Stepper::resolveContacts(FP deltaTime) {
    // Stands for every map collider. The solver keeps its address, so it has to live until `solve`
    // returns.
    SolverBody ground{.supported = true};
    solver_.begin(deltaTime, scene_.settings().gravity);
    for (size_t i = 0; i < contacts_.size(); ++i) {
        if (!pushes(i)) continue;
        const Touch& touch = finder_.touches()[i];
        SolverBody& a = bodies_[touch.slotA];
        SolverBody& b = touch.collider ? ground : bodies_[touch.slotB];
        // The solver needs one movable body in each pair.
        if (a.inverseMass + b.inverseMass <= 0) continue;

        const PhysicsMaterial& ofA = *materials_[touch.slotA];
        const PhysicsMaterial& ofB =
            touch.collider ? materialOrDefault(touch.collider->material) : *materials_[touch.slotB];
        // The smoothed manifold applies only while the contact that hides this one is kept. Once
        // the game ignores that contact, this touch has to push with its own manifold.
        const bool isHidden = touch.hiddenBy != Touch::none && !contacts_[touch.hiddenBy].ignore;
        solver_.add(a, b, isHidden ? touch.smoothed : touch.manifold, mixFriction(ofA.friction, ofB.friction),
                    FPMath::max(ofA.restitution, ofB.restitution));
    }
    // A setting of 0 still gives one pass, and 200 gives 64.
    solver_.solve(std::clamp(scene_.settings().solverIterations, 1, mostIterations));

    for (const int slot : moving_) {
        DynamicBody& body = *scene_.slots()[slot].body;
        body.velocity = bodies_[slot].velocity.linear;
        body.angularVelocity = bodies_[slot].velocity.angular;
    }
}

// Velocities come from the copies, so one that a listener sets in the last phase has no effect on
// this movement. Walls are map colliders and kinematic bodies, which do not move in this loop, so
// no body's path depends on those moved before it.
void Stepper::moveBodies(FP deltaTime) {
    for (const int slot : moving_) {
        const SolverBody& body = bodies_[slot];
        Transform2D& pose = *scene_.slots()[slot].transform;
        // Only the movement is dropped: the body keeps its small velocity, and `push` still
        // applies.
        const Motion velocity = isResting(body) ? Motion() : body.velocity;
        pose.position += stopAtWalls(slot, over(velocity.linear, deltaTime) + body.push.linear);
        pose.rotation += over(velocity.angular, deltaTime) + body.push.angular;
    }
}

// In a contact with the map the body is always `entityA`. A pair without a contact is not ignored.
bool Stepper::isIgnored(int slot, const StaticColliderData* collider) const {
    const void* entity = scene_.slots()[slot].entity;
    return std::any_of(contacts_.begin(), contacts_.end(), [&](const Contact& contact) {
        return contact.ignore && contact.staticData == collider && contact.entityA == entity;
    });
}

// Expects the finder to name the lower slot first: for slot 7 and a barrier in slot 3, `entityA`
// must be the entity of slot 3.
bool Stepper::isIgnored(int slot, const Barrier& barrier) const {
    const void* first = scene_.slots()[std::min(slot, barrier.slot)].entity;
    const void* second = scene_.slots()[std::max(slot, barrier.slot)].entity;
    return std::any_of(contacts_.begin(), contacts_.end(), [&](const Contact& contact) {
        return contact.ignore && contact.entityA == first && contact.entityB == second;
    });
}

// A body is pushed back out of a wall as long as its centre is outside, so only the centre's path is followed. Slower
// bodies are never held up, not even by a collider whose contact the game is about to ignore.
FPVector2 Stepper::stopAtWalls(int slot, FPVector2 movement) const {
    const BodySlot& own = scene_.slots()[slot];
    const DynamicBody& body = *own.body;
    if (movement == FPVector2::zero || body.isTrigger || body.shape.type == DynamicShapeType::None) return movement;

    const FPVector2 start = own.transform->position;
    const Segment path(start, start + movement);
    const LayerMask layers = scene_.settings().layersTouching(body.layer);
    FPVector2 allowed = movement;
    Segment::Entry entry;
    // Reads the `entry` filled by the latest successful `enters`, so it must be called right after
    // that test, for the same wall. The shortest stop wins, and one longer than the movement
    // changes nothing.
    const auto stopAt = [&](const PlacedShape& wall) {
        const FPVector2 stop = movementInto(wall, entry, body.shape, *own.transform);
        if (stop.sqrMagnitude() < allowed.sqrMagnitude()) allowed = stop;
    };

    scene_.statics().forEachIn(path.bounds(), layers, [&](const StaticIndex::Collider& collider) {
        if (collider.data->isTrigger || !path.enters(collider.shape, entry) || isIgnored(slot, collider.data)) return;
        stopAt(collider.shape);
    });

    for (const Barrier& barrier : barriers_) {
        const BodySlot& other = scene_.slots()[barrier.slot];
        if (!(layerBit(other.body->layer) & layers)) continue;
        // A cheap test that spares placing the shapes of distant barriers.
        if (!path.bounds().overlaps(Bounds::around(other.transform->position, barrier.broadRadius))) continue;
        // Something small may be carried ahead of the body, and would then hold it up in every step.
        if (barrier.broadRadius <= body.shape.broadRadius()) continue;

        PlacedShape wall;
        if (wall.place(other.body->shape, *other.transform) && path.enters(wall, entry) && !isIgnored(slot, barrier))
            stopAt(wall);
    }
    return allowed;
}

} // namespace lockstep
