/*
 * Keeps the enabled 2D colliders in a list and turns each into a world-space shape, on which the
 * circle queries here rest. registerColliders ties physics to the frame loop: contacts are stepped
 * before box overlaps are reported, and the mouse is handled in the events phase.
 */
#include "platform/engine/physics/collider_2d.h"

#include "platform/engine/content/registration.h"
#include "platform/engine/loop/frame_loop.h"
#include "platform/engine/physics/collider.h"
#include "platform/engine/physics/contacts.h"
#include "platform/engine/physics/mouse_handler.h"
#include "platform/engine/physics/rigidbody_2d.h"
#include "platform/engine/render/projection.h"

namespace kestrum {
namespace {

std::vector<Collider2D*>& enabledColliders() {
    static auto& instance = *new std::vector<Collider2D*>;
    return instance;
}

} // namespace

void Collider2D::onEnable() { enabledColliders().push_back(this); }

void Collider2D::onDisable() {
    // Leaves the list first, because endAllOf runs handlers, and their queries should no longer
    // find this collider.
    std::erase(enabledColliders(), this);
    Contacts::endAllOf(*this);
}

std::span<Collider2D* const> Collider2D::allEnabled() { return enabledColliders(); }

Handle<Rigidbody2D> Collider2D::attachedRigidbody() const {
    const auto body = getComponentInParent<Rigidbody2D>();
    return body && body->enabled() ? body : nullptr;
}

bool Collider2D::overlapsCircle(Vector2 center, float radius) const {
    // A radius of 0 tests a single point.
    return separation(shape(), {.center = center, .radius = radius}).distance <= 0;
}

Bounds BoxCollider2D::bounds() const { return transformBounds(transform().localToWorld(), {offset, size}); }

Shape2D BoxCollider2D::shape() const {
    const Matrix& toWorld = transform().localToWorld();
    // The lengths of the axes hold the scale without the rotation: a size of (2, 1) under a scale
    // of 3 gives half extents of (3, 1.5). Taking the larger of half and -half below keeps them
    // positive when the size is negative.
    const Vector2 half = size * Vector2(toWorld.x.xy().magnitude(), toWorld.y.xy().magnitude()) / 2;
    const float radians = std::atan2(toWorld.x.y, toWorld.x.x);
    return {toWorld.multiplyPoint(offset).xy(), {std::cos(radians), std::sin(radians)}, Vector2::max(half, -half)};
}

Bounds CircleCollider2D::bounds() const {
    // The circle stays round under uneven scale: a radius of 0.5 scaled by (2, -3) gives a box 3
    // wide, from which shape takes the radius 1.5.
    const auto scale = transform().lossyScale();
    return {transform().transformPoint(offset),
            Vector2::one * (2 * radius * std::max(std::abs(scale.x), std::abs(scale.y)))};
}

Shape2D CircleCollider2D::shape() const {
    const auto box = bounds();
    return {.center = box.center.xy(), .radius = box.extents.x};
}

int Physics2D::overlapCircle(Vector2 center, float radius, std::span<Handle<Collider2D>> results, LayerMask layers) {
    size_t count = 0;
    for (auto* collider : enabledColliders()) {
        // Tested before each write, so an empty span gives 0.
        if (count == results.size()) break;
        if (layers.contains(collider->node().layer()) && collider->overlapsCircle(center, radius)) {
            results[count++] = collider;
        }
    }
    return static_cast<int>(count);
}

void registerColliders() {
    registerObjectTypes<BoxCollider2D, CircleCollider2D, Rigidbody2D, Collider>();
    FrameLoop::hooks(Phase::Physics).add(Contacts::step);
    FrameLoop::hooks(Phase::Physics).add(Collider::reportOverlaps);
    FrameLoop::hooks(Phase::Events).add(MouseHandler::deliverAll);
}

} // namespace kestrum
