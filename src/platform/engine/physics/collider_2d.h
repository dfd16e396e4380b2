#pragma once

#include <span>

#include "core/fields/fields.h"
#include "core/math/rect.h"
#include "platform/engine/scene/node.h"

namespace kestrum {

/// An area of a scene that overlap queries find while it is enabled. Nothing collides with it.
class Collider2D : public SceneComponent {
public:
    Vector2 offset;
    QEL_FIELDS(offset)

    /// In the world.
    virtual Bounds bounds() const = 0;
    virtual bool overlapsCircle(Vector2 center, float radius) const = 0;

private:
    void onEnable() override;
    void onDisable() override;
};

class BoxCollider2D final : public Collider2D {
public:
    Vector2 size = Vector2::one;
    QEL_DERIVED_FIELDS(Collider2D, size)

    Bounds bounds() const override;
    bool overlapsCircle(Vector2 center, float radius) const override;
};

class CircleCollider2D final : public Collider2D {
public:
    /// Scaled by the larger of the transform's two scales.
    float radius = 0.5f;
    QEL_DERIVED_FIELDS(Collider2D, radius)

    Bounds bounds() const override;
    bool overlapsCircle(Vector2 center, float otherRadius) const override;
};

namespace Physics2D {

/// Writes the colliders that the circle touches, in their order of enabling, until `results` is full, and answers how
/// many it wrote.
int overlapCircle(Vector2 center, float radius, std::span<Handle<Collider2D>> results, LayerMask layers);

} // namespace Physics2D

void registerColliders();

} // namespace kestrum
