/*
 * Runs the collisions of a fixed tick. After the bodies have advanced, step gathers the touching
 * pairs, pushing solid ones apart on the way, and compares them with the remembered contacts to
 * report first those that ended and then those that began. Handlers run in the midst of this and
 * may disable colliders, which comes back in through endAllOf; the remembered list is therefore
 * updated before handlers are told.
 */
#include "platform/engine/physics/contacts.h"

#include <algorithm>

#include "platform/engine/physics/rigidbody_2d.h"
#include "platform/engine/system/debug.h"
#include "platform/engine/ui/layout/rect_transform.h"

namespace kestrum {
namespace {

/// Solid shapes this near still touch, so that a resting body does not leave and land in every tick.
constexpr float skin = 0.01f;
/// Slower impacts, in units a second, do not bounce, or nothing would come to rest.
constexpr float leastBounceSpeed = 1;

struct Contact {
    Collider2D *a, *b;
    bool isTrigger;
    /// From `b` to `a`.
    Vector2 normal;

    // Neither the order of the two nor the normal counts, as the normal may turn while they touch.
    // If the trigger flag changes, the old contact ends and a new one begins.
    bool operator==(const Contact& other) const {
        return std::minmax(a, b) == std::minmax(other.a, other.b) && isTrigger == other.isTrigger;
    }
};

struct Party {
    Collider2D* collider;
    /// Null unless it has a body that moves.
    Rigidbody2D* body;

    float inverseMass() const { return body ? body->inverseMass() : 0; }
    Vector2 velocity() const { return body ? body->velocity : Vector2::zero; }
    /// Both arguments are shared out by mass.
    void push(Vector2 shift, Vector2 impulse) const {
        // Covers a party without a body as well as a body that can't be pushed.
        if (inverseMass() == 0) return;
        // Moves the node at once, so pairs tested later in the tick see the new place.
        body->transform().setPosition(body->transform().position() + shift * inverseMass());
        body->addForce(impulse, ForceMode2D::Impulse);
    }
};

/// Those that the handlers have been told of.
std::vector<Contact>& contacts() {
    static auto& instance = *new std::vector<Contact>;
    return instance;
}

// Say a has mass 1 and velocity (2, -5) and lands on a fixed b with normal (0, 1), friction 0.4 on
// both and a bounciness of 0.5. The approach is 5 and the rebound 7.5; friction may take up to 3,
// so it takes the whole slide of 2. The impulse (-2, 7.5) leaves a velocity of (0, 2.5).
void resolve(const Party& a, const Party& b, Separation gap) {
    const Vector2 relative = a.velocity() - b.velocity();
    // Parties that are already moving apart give 0, and so get neither bounce nor friction.
    const float approach = std::max(-Vector2::dot(relative, gap.normal), 0.f);
    const float bounce = approach < leastBounceSpeed ? 0 : std::max(a.collider->bounciness, b.collider->bounciness);
    const float rebound = approach * (1 + bounce);
    const Vector2 slide = relative - gap.normal * Vector2::dot(relative, gap.normal);
    const Vector2 grip = Vector2::clampMagnitude(slide, rebound * (a.collider->friction + b.collider->friction) / 2);

    // The divisor can't be 0, as meet turns such pairs away. For masses 1 and 3 this is 0.75, so
    // an overlap of 0.4 moves the first by 0.3 and the second by 0.1.
    const float mass = 1 / (a.inverseMass() + b.inverseMass());
    const Vector2 shift = gap.normal * (std::max(-gap.distance, 0.f) * mass);
    const Vector2 impulse = (gap.normal * rebound - grip) * mass;
    a.push(shift, impulse);
    b.push(-shift, -impulse);
}

void meet(const Party& a, const Party& b, std::vector<Contact>& found) {
    const bool isTrigger = a.collider->isTrigger || b.collider->isTrigger;
    // Colliders of the same body don't meet. Solid pairs that nothing can push are left out, but
    // triggers need no mass.
    if (a.body == b.body || (!isTrigger && a.inverseMass() + b.inverseMass() == 0)) return;
    if (!Layers::collisionMask(a.collider->node().layer()).contains(b.collider->node().layer())) return;
    const Separation gap = separation(a.collider->shape(), b.collider->shape());
    if (gap.distance > (isTrigger ? 0 : skin)) return;
    if (!isTrigger) resolve(a, b, gap);
    found.push_back({a.collider, b.collider, isTrigger, gap.normal});
}

std::vector<Contact> collideAll() {
    std::vector<Party> parties;
    for (auto* collider : Collider2D::allEnabled()) {
        auto* body = collider->attachedRigidbody().get();
        parties.push_back({collider, body && body->bodyType != RigidbodyType2D::Static ? body : nullptr});
    }
    std::vector<Contact> found;
    for (size_t i = 0; i < parties.size(); ++i) {
        if (!parties[i].body) continue;
        for (size_t j = 0; j < parties.size(); ++j) {
            // Two moving parties are paired once, with the later as j; one that doesn't move is
            // reached only from here, since the outer loop skips it.
            if (j > i || !parties[j].body) meet(parties[i], parties[j], found);
        }
    }
    return found;
}

void tell(const Collider2D& own, const Collision2D& other, bool isTrigger, bool begins) {
    const auto deliver = [&](ContactHandler& handler) {
        // Tested for each handler, since the one before may have destroyed the other collider.
        if (!other.collider) return;
        if (isTrigger)
            return begins ? handler.onTriggerEnter2D(*other.collider) : handler.onTriggerExit2D(*other.collider);
        begins ? handler.onCollisionEnter2D(other) : handler.onCollisionExit2D(other);
    };
    const auto tellNode = [&](SceneNode& node) {
        forEachEnabled<ContactHandler>(node,
                                       [&](auto& handler) { Debug::guarded([&] { deliver(handler); }, node.id()); });
    };
    const auto body = own.attachedRigidbody();
    tellNode(own.node());
    // A body on the collider's own node has been served above and must not be told twice.
    if (body && &body->node() != &own.node()) tellNode(body->node());
}

void tellBoth(const Contact& contact, bool begins) {
    // Handles, because a handler called for a may destroy b.
    const Handle<Collider2D> a = contact.a, b = contact.b;
    tell(*a, {b, contact.normal}, contact.isTrigger, begins);
    if (b) tell(*b, {a, -contact.normal}, contact.isTrigger, begins);
}

/// Searches anew after each, since a handler may end others.
void endWhere(const auto& isOver) {
    auto& all = contacts();
    for (auto at = std::ranges::find_if(all, isOver); at != all.end(); at = std::ranges::find_if(all, isOver)) {
        // Copied and erased before anyone is told, so a nested call can't report the same end
        // again.
        const Contact ended = *at;
        all.erase(at);
        tellBoth(ended, false);
    }
}

} // namespace

void Contacts::step() {
    // If advanceAll answers false, nothing is found and the remembered contacts all end.
    const auto found = Rigidbody2D::advanceAll() ? collideAll() : std::vector<Contact>();
    endWhere([&](const Contact& contact) { return std::ranges::count(found, contact) == 0; });
    for (const Contact& contact : found) {
        if (std::ranges::count(contacts(), contact) > 0) continue;
        // A handler told earlier in this tick may have disabled one of them since the pairs were
        // gathered.
        if (!contact.a->isActiveAndEnabled() || !contact.b->isActiveAndEnabled()) continue;
        // Remembered before the handlers run, so that one that disables a collider of the pair
        // also brings about the exit.
        contacts().push_back(contact);
        tellBoth(contact, true);
    }
}

void Contacts::endAllOf(const Collider2D& collider) {
    endWhere([&](const Contact& contact) { return contact.a == &collider || contact.b == &collider; });
}

bool Contacts::touchesLayers(const Rigidbody2D& body, LayerMask layers) {
    const auto touches = [&](const Collider2D& own, const Collider2D& other) {
        return own.attachedRigidbody().get() == &body && layers.contains(other.node().layer());
    };
    return std::ranges::any_of(contacts(), [&](const Contact& contact) {
        // The body may be on either side of a contact.
        return touches(*contact.a, *contact.b) || touches(*contact.b, *contact.a);
    });
}

} // namespace kestrum
