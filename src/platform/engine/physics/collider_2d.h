#pragma once

#include <span>

#include "core/fields/fields.h"
#include "core/math/rect.h"
#include "platform/engine/physics/shape_2d.h"
#include "platform/engine/scene/node.h"

namespace kestrum {

class Rigidbody2D;

/// An area of a scene that overlap queries, the mouse and bodies meet while it is enabled.
class Collider2D : public SceneComponent {
public:
    Vector2 offset;
    /// Bodies pass through it.
    bool isTrigger = false;
    /// A collision takes the mean of the two frictions and the greater bounciness.
    float friction = 0.4f, bounciness = 0;
    QEL_FIELDS(offset, isTrigger, friction, bounciness)

    /// In their order of enabling.
    static std::span<Collider2D* const> allEnabled();
    /// The nearest body at or above its node, if that is enabled.
    Handle<Rigidbody2D> attachedRigidbody() const;

    /// In the world.
    virtual Bounds bounds() const = 0;
    virtual Shape2D shape() const = 0;
    bool overlapsCircle(Vector2 center, float radius) const;

private:
    void onEnable() override;
    void onDisable() override;
};

class BoxCollider2D final : public Collider2D {
public:
    Vector2 size = Vector2::one;
    QEL_DERIVED_FIELDS(Collider2D, size)

    Bounds bounds() const override;
    Shape2D shape() const override;
};

class CircleCollider2D final : public Collider2D {
public:
    /// Scaled by the larger of the transform's two scales.
    float radius = 0.5f;
    QEL_DERIVED_FIELDS(Collider2D, radius)

    Bounds bounds() const override;
    Shape2D shape() const override;
};

namespace Physics2D {

/// Writes the colliders that the circle touches, in their order of enabling, until `results` is full, and answers how
/// many it wrote.
int overlapCircle(Vector2 center, float radius, std::span<Handle<Collider2D>> results, LayerMask layers);

} // namespace Physics2D

void registerColliders();

} // namespace kestrum
