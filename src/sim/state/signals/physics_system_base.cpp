/*
 * Steps the physics and turns each contact it reports into signals. `Update` hands the scene a
 * `Listener`, which lets the frame's manifold filter refuse a contact and passes reported ones to
 * the virtual `onContact`. By default that leads to `raiseContactSignals`, which takes the dynamic
 * route if there is a second entity and the static one otherwise. Receivers run at once, while the
 * physics step is still under way.
 */
#include "sim/state/signals/physics_system_base.h"

#include "platform/lockstep/physics/scene.h"
#include "sim/state/entities/components.h"
#include "sim/state/frame.h"
#include "sim/state/signals/signals.h"

namespace detrix {
namespace {

// An entity of a kind that is not routed below gets the general signal only. The ignore flag is
// not looked at here, so setting it in the general signal does not hold back the specific one.
void raiseStaticSignals(FrameSignals& signals, bool isTrigger, const StaticCollisionInfo& info) {
    isTrigger ? signals.OnTriggerStatic(info) : signals.OnCollisionStatic(info);

// `Kind` serves both as the type and as the end of the signal's name, so a kind routed here needs
// its `OnTriggerStatic` and `OnCollisionStatic` entries in the signal list.
#define DETRIX_ROUTE_KIND(Kind)                                         \
    if (Kind* entity = entityCast<Kind>(info.entity))                   \
        return isTrigger ? signals.OnTriggerStatic##Kind(*entity, info) \
                         : signals.OnCollisionStatic##Kind(*entity, info);

    DETRIX_ROUTE_KIND(Item)
    DETRIX_ROUTE_KIND(Projectile)
    DETRIX_ROUTE_KIND(AnchorableBody)
    DETRIX_ROUTE_KIND(FireParticle)
    DETRIX_ROUTE_KIND(MovingPlatform)
    DETRIX_ROUTE_KIND(Character)
    DETRIX_ROUTE_KIND(Mob)
}

/// Whether the sides of `info` are of the two kinds; it then has them in that order.
bool orderAs(DynamicCollisionInfo& info, EntityTypes first, EntityTypes second) {
    if (info.EntityA->Type() == first && info.EntityB->Type() == second) return true;
    // For the kinds Character and Item, a contact with the item as `EntityA` gets past this line
    // and is swapped. Two characters already match above and keep their order.
    if (info.EntityB->Type() != first || info.EntityA->Type() != second) return false;
    // Only the pointers trade places. `ContactNormal` stays as it was, so it need not point toward
    // `EntityA` afterwards.
    std::swap(info.EntityA, info.EntityB);
    return true;
}

// Takes `info` by value because `orderAs` may swap its sides. The general signal goes out before
// that, with the sides as the contact has them.
void raiseDynamicSignals(FrameSignals& signals, bool isTrigger, DynamicCollisionInfo info) {
    isTrigger ? signals.OnTriggerDynamic(info) : signals.OnCollisionDynamic(info);

// The casts hold because `orderAs` has just matched both types. The order A, B must be that of the
// signal's name and arguments.
#define DETRIX_ROUTE_PAIR(A, B)                                                                                       \
    if (orderAs(info, A::kind, B::kind)) {                                                                            \
        A& a = static_cast<A&>(*info.EntityA);                                                                        \
        B& b = static_cast<B&>(*info.EntityB);                                                                        \
        return isTrigger ? signals.OnTriggerDynamic##A##B(a, b, info) : signals.OnCollisionDynamic##A##B(a, b, info); \
    }

    // No pair is listed twice, in either order, so at most one line matches. A pair without a
    // line, such as a character and a mob, ends with the general signal.
    DETRIX_ROUTE_PAIR(Character, Item)
    DETRIX_ROUTE_PAIR(AnchorableBody, Item)
    DETRIX_ROUTE_PAIR(AnchorableBody, Projectile)
    DETRIX_ROUTE_PAIR(MovingPlatform, Projectile)
    DETRIX_ROUTE_PAIR(Character, Character)
    DETRIX_ROUTE_PAIR(Character, FireParticle)
    DETRIX_ROUTE_PAIR(FireParticle, Item)
    DETRIX_ROUTE_PAIR(FireParticle, Mob)
    DETRIX_ROUTE_PAIR(AnchorableBody, Character)
    DETRIX_ROUTE_PAIR(Item, Mob)
}

} // namespace

// The records built here point back to `contact`, so an ignore flag set by a receiver is there for
// the caller to read afterwards.
void raiseContactSignals(Frame& f, Contact& contact) {
    if (contact.entityB) return raiseDynamicSignals(f.Signals(), contact.isTrigger, DynamicCollisionInfo(contact));
    raiseStaticSignals(f.Signals(), contact.isTrigger, StaticCollisionInfo(contact));
}

// Nested in the system so that it may call the protected `onContact`.
class PhysicsSystemBase::Listener final : public ContactListener {
public:
    Listener(PhysicsSystemBase& system, Frame& frame) : system_(system), frame_(frame) {}

    bool keepContact(const Contact& contact) override {
        // Without a filter every contact is kept.
        IEntityManifoldFilter* filter = frame_.EntityManifoldFilter();
        return !filter || filter->keepContact(frame_, contact);
    }
    void onContact(Contact& contact) override { system_.onContact(frame_, contact); }

private:
    PhysicsSystemBase& system_;
    Frame& frame_;
};

void PhysicsSystemBase::Update(Frame& f) {
    // Made anew for each step: the system serves many frames, so the frame must not be remembered
    // in it.
    Listener listener(*this, f);
    f.Scene().step(f.DeltaTime(), listener);
}

} // namespace detrix
