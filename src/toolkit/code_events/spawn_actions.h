#pragma once

#include "core/collections/sequence.h"
#include "core/data/range.h"
#include "platform/engine/physics/rigidbody_2d.h"
#include "toolkit/code_events/code_event.h"
#include "toolkit/references/kestrum_option.h"

// Code events that copy templates into the scene, and that push or re-type 2D bodies. Copies are made with the
// identity rotation; parenting one keeps its world placement.
namespace vrk {

namespace Events {

/// Copies a template a random number of times, the count drawn as a float between the two and rounded up.
class Spawn final : public CodeEvent {
public:
    Handle<SceneNode> toSpawn;
    std::uint32_t countToSpawnFrom = 1, countToSpawnTo = 1;
    bool scaleSpawnedObject = false;
    float scaleTo = 1;
    bool inheritRotation = false;
    /// Parents the copies under this node.
    bool inObject = false;
    /// Half the size of a box around the position, at a random point of which each copy goes.
    KestrumOptionVector3 inArea;
    /// This node's own when not set.
    Handle<Transform> position;
    QEL_FIELDS(toSpawn, countToSpawnFrom, countToSpawnTo, scaleSpawnedObject, scaleTo, inheritRotation, inObject,
               inArea, position)

    Vector3 targetPosition() const;
    void onEvent() override;
    /// For editing tools: the upper count is at least the lower.
    void onValidate() { countToSpawnTo = std::max(countToSpawnTo, countToSpawnFrom); }
    /// For editing tools: `scaleTo` matters only then.
    bool scaleObject() const { return scaleSpawnedObject; }
    /// For editing tools: the box of `inArea` around the position, as lines.
    void onDrawGizmosSelected() const;
};

} // namespace Events

/// Copies one template, picked at random, a whole number of times from the lower count up to, but not including, the
/// upper one.
class RandomSpawn final : public CodeEvent {
public:
    std::vector<Handle<SceneNode>> toSpawn;
    std::int32_t counToSpawnFrom = 1, counToSpawnTo = 1;
    bool scaleSpawnedObject = false;
    float scaleTo = 1;
    bool inObject = false;
    Handle<Transform> position;
    QEL_FIELDS(toSpawn, counToSpawnFrom, counToSpawnTo, scaleSpawnedObject, scaleTo, inObject, position)

    void onEvent() override;
    bool scaleObject() const { return scaleSpawnedObject; }
};

/// Copies one template for each entry of `spawnTimes`, dealing the pool out in shuffled rounds, so that each is used
/// once before any is used again, across all firings.
class RandomSpawnOnlyOnce final : public CodeEvent {
public:
    struct SpawnInfo {
        bool inObject = false;
        bool scaleObject = false;
        float scale = 1;
        Handle<Transform> position;
        QEL_FIELDS(inObject, scaleObject, scale, position)
    };

    std::vector<Handle<SceneNode>> objectPool;
    std::vector<SpawnInfo> spawnTimes;
    QEL_FIELDS(objectPool, spawnTimes)

    /// With an empty pool it logs an error and spawns nothing.
    void onEvent() override;

private:
    /// Made at the first firing.
    Cursor<Handle<SceneNode>> randomized;
    bool shuffled_ = false;
};

class RandomSpawnSpecific final : public CodeEvent {
public:
    struct SpecifiedObject {
        std::vector<Handle<SceneNode>> toSpawn;
        std::int32_t counToSpawnFrom = 0, counToSpawnTo = 0;
        bool inObject = false;
        Handle<Transform> position;
        QEL_FIELDS(toSpawn, counToSpawnFrom, counToSpawnTo, inObject, position)
    };

    std::vector<SpecifiedObject> objects;
    QEL_FIELDS(objects)

    void onEvent() override;
};

namespace EventsSceneNode {

/// Copies a template at, or into, the node that caused the event.
class Spawn final : public CodeEventSceneNode {
public:
    Handle<SceneNode> toSpawn;
    std::int32_t counToSpawnFrom = 1, counToSpawnTo = 1;
    float scaleTo = 1;
    bool scaleSpawnedObject = false;
    bool inheritRotation = false;
    bool inObject = false;
    /// At a random point of the given node's 2D collider.
    bool inCollidingObject = false;
    /// Parents the copies under the given node; it wins over `inObject`.
    bool parentCollidingObject = false;
    Handle<Transform> position;
    QEL_FIELDS(toSpawn, counToSpawnFrom, counToSpawnTo, scaleTo, scaleSpawnedObject, inheritRotation, inObject,
               inCollidingObject, parentCollidingObject, position)

    bool inObjectCollider() const { return !inCollidingObject; }
    bool scaleObject() const { return scaleSpawnedObject; }
    Vector3 targetPosition(Handle<SceneNode> sceneNode) const;
    static Vector3 randomColliderBounds(const Collider2D& collider);
    void onEvent(Handle<SceneNode> sceneNode) override;
};

} // namespace EventsSceneNode

/// Copies a template with a body and pushes it along the z angle of `position`.
class SpawnBodyWithForce final : public CodeEvent {
public:
    Handle<SceneNode> sceneNode;
    Handle<Transform> position;
    ForceMode2D forceMode = ForceMode2D::Force;
    float forceFrom = 0, forceTo = 0;
    bool inheritRotation = false;
    QEL_FIELDS(sceneNode, position, forceMode, forceFrom, forceTo, inheritRotation)

    void onEvent() override;
};

/// Adds a force with x and y drawn between those of `from` and `to`.
class RandomForceBase : public CodeEvent {
public:
    Vector2 from, to;
    QEL_FIELDS(from, to)

    void onEvent() override { applyFore(); }
    virtual void applyFore() = 0;

protected:
    Vector2 randomForce() const;
};

class RandomForce final : public RandomForceBase {
public:
    /// This node's own body when not set.
    Handle<Rigidbody2D> forceToApply;
    QEL_DERIVED_FIELDS(RandomForceBase, forceToApply)

    /// Without any body it logs an error.
    void applyFore() override;
    /// "C <- B <- A" for C below B below the root A.
    static std::string getRecursiveNameOfSceneNode(const SceneNode& node);
};

class RandomForceMultiple final : public RandomForceBase {
public:
    std::vector<Handle<Rigidbody2D>> forceToApply;
    QEL_DERIVED_FIELDS(RandomForceBase, forceToApply)

    void applyFore() override;
};

/// Stops the body and pushes it on in its direction of travel with a fixed strength; a resting one only stops.
class MomentumForceToRigidbody2D final : public CodeEvent {
public:
    Handle<Rigidbody2D> targetBody;
    ForceMode2D mode = ForceMode2D::Force;
    float force = 0;
    QEL_FIELDS(targetBody, mode, force)

    void onEvent() override;
};

class InheritVelocityFromOtherRigidbody2D final : public CodeEvent {
public:
    Handle<Rigidbody2D> bodyToInheritFrom, bodyToInheritFor;
    QEL_FIELDS(bodyToInheritFrom, bodyToInheritFor)

    void onEvent() override { bodyToInheritFor->velocity += bodyToInheritFrom->velocity; }
};

class SetBodyVelocity final : public CodeEvent {
public:
    Handle<Rigidbody2D> body;
    Vector2 velocity;
    QEL_FIELDS(body, velocity)

    void onEvent() override { body->velocity = velocity; }
};

/// Stops the given node's body and pushes it away from this node, or along `forceDirection`.
class ForceToCollidingRigidbody2D final : public CodeEventSceneNode {
public:
    FRange randomForceToApply{0, 0};
    ForceMode2D forceMode = ForceMode2D::Force;
    KestrumOptionVector2 forceDirection;
    QEL_FIELDS(randomForceToApply, forceMode, forceDirection)

    void onEvent(Handle<SceneNode> sceneNode) override;
};

class SetVelocityToCollidingRigidbody2D final : public CodeEventSceneNode {
public:
    Vector2 velocity;
    QEL_FIELDS(velocity)

    void onEvent(Handle<SceneNode> sceneNode) override;
};

class CodeEventBodyTypeBase : public CodeEvent {
public:
    RigidbodyType2D type = RigidbodyType2D::Dynamic;
    QEL_FIELDS(type)

    void onEvent() override { changeBody(); }
    virtual void changeBody() = 0;
};

class CodeEventBodyType final : public CodeEventBodyTypeBase {
public:
    Handle<Rigidbody2D> body;
    QEL_DERIVED_FIELDS(CodeEventBodyTypeBase, body)

    void changeBody() override { body->bodyType = type; }
};

class CodeEventBodyTypeMultiple final : public CodeEventBodyTypeBase {
public:
    std::vector<Handle<Rigidbody2D>> bodies;
    QEL_DERIVED_FIELDS(CodeEventBodyTypeBase, bodies)

    void changeBody() override {
        for (const auto& body : bodies) body->bodyType = type;
    }
};

} // namespace vrk
