#include "platform/engine/physics/collider_2d.h"

#include "platform/engine/content/registration.h"
#include "platform/engine/render/projection.h"

namespace kestrum {
namespace {

std::vector<Collider2D*>& enabledColliders() {
    static auto& instance = *new std::vector<Collider2D*>;
    return instance;
}

} // namespace

void Collider2D::onEnable() { enabledColliders().push_back(this); }

void Collider2D::onDisable() { std::erase(enabledColliders(), this); }

Bounds BoxCollider2D::bounds() const { return transformBounds(transform().localToWorld(), {offset, size}); }

bool BoxCollider2D::overlapsCircle(Vector2 center, float radius) const {
    const auto local = transform().inverseTransformPoint(center).xy();
    const auto nearest = Vector2::max(offset - size / 2, Vector2::min(local, offset + size / 2));
    return (transform().transformPoint(nearest).xy() - center).sqrMagnitude() <= radius * radius;
}

Bounds CircleCollider2D::bounds() const {
    const auto scale = transform().lossyScale();
    return {transform().transformPoint(offset),
            Vector2::one * (2 * radius * std::max(std::abs(scale.x), std::abs(scale.y)))};
}

bool CircleCollider2D::overlapsCircle(Vector2 center, float otherRadius) const {
    const auto box = bounds();
    return (box.center.xy() - center).magnitude() <= box.extents.x + otherRadius;
}

int Physics2D::overlapCircle(Vector2 center, float radius, std::span<Handle<Collider2D>> results, LayerMask layers) {
    size_t count = 0;
    for (auto* collider : enabledColliders()) {
        if (count == results.size()) break;
        if (layers.contains(collider->node().layer()) && collider->overlapsCircle(center, radius)) {
            results[count++] = collider;
        }
    }
    return static_cast<int>(count);
}

void registerColliders() { registerObjectTypes<BoxCollider2D, CircleCollider2D>(); }

} // namespace kestrum
