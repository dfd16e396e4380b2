/*
 * Moves bodies by semi-implicit Euler: a tick first updates the velocity, then moves the node by
 * the new one. Forces gather in `force_` until the next tick spends them; impulses change the
 * velocity directly.
 */
#include "platform/engine/physics/rigidbody_2d.h"

#include <utility>

#include "platform/engine/loop/time.h"
#include "platform/engine/physics/contacts.h"

namespace kestrum {
namespace {

constexpr Vector2 gravity{0, -9.81f};
constexpr float leastMass = 1e-4f;

} // namespace

float Rigidbody2D::inverseMass() const {
    // The floor keeps a zero or negative mass from dividing by zero or flipping the push.
    return bodyType == RigidbodyType2D::Dynamic ? 1 / std::max(mass, leastMass) : 0;
}

void Rigidbody2D::addForce(Vector2 force, ForceMode2D mode) {
    if (mode == ForceMode2D::Impulse) {
        velocity += force * inverseMass();
    } else {
        force_ += force;
    }
}

bool Rigidbody2D::isTouchingLayers(LayerMask layers) const { return Contacts::touchesLayers(*this, layers); }

void Rigidbody2D::advance(float seconds) {
    // Emptied whatever the type, so that forces on a kinematic body don't pile up until it turns
    // dynamic.
    const Vector2 force = std::exchange(force_, {});
    if (bodyType == RigidbodyType2D::Static) velocity = {};
    if (bodyType == RigidbodyType2D::Dynamic) {
        velocity += (gravity * gravityScale + force * inverseMass()) * seconds;
        velocity *= std::exp(-drag * seconds);
    }
    if (velocity != Vector2::zero) transform().setPosition(transform().position() + velocity * seconds);
}

bool Rigidbody2D::advanceAll() {
    for (auto* body : EnabledList<Rigidbody2D>::all()) body->advance(Time::fixedDeltaTime());
    return !EnabledList<Rigidbody2D>::all().empty();
}

} // namespace kestrum
