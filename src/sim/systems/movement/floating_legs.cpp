/*
 * Holds a character above the ground on a spring instead of resting its body on it. Each step
 * clears the leg state, casts a ray down on either side of the body, and picks a ground from the
 * hits of each. The higher of the two grounds is kept in the character's leg state, from which the
 * spring force and the counterforce on a movable ground are worked out. On the way the rays also
 * touch items, moving platforms and one-way platforms, so casting has effects beyond finding
 * ground.
 */
#include "sim/data/map/collider_data.h"
#include "sim/state/helpers/body_exts.h"
#include "sim/systems/damage/contact_tests.h"
#include "sim/systems/items/item_system.h"
#include "sim/systems/movement/movement_step.h"
#include "sim/systems/movement/one_way_platforms_system.h"
#include "sim/systems/physics_queries.h"
#include "sim/systems/world/moving_platforms_system.h"

namespace detrix {
namespace {

constexpr FP floatingAdditionalOffsetUp = FP(1) / 5;
constexpr FP floatingAdditionalOffsetDown = FP(1) / 5;
constexpr FP floatingLegLength = FPExts::_0_70;
// Reaches beyond the leg at both ends: above, to find ground that the body has sunk into, and
// below, to keep hold of ground that drops away a little.
constexpr FP floatingRayLength = floatingLegLength + floatingAdditionalOffsetUp + floatingAdditionalOffsetDown;
constexpr FP floatingRayLengthHalf = floatingRayLength / 2;
constexpr Layers::Mask floatingMask = Layers::layerMaskForEverythingButPlayer(Layers::PLAYER_FRONT);
// Pins the exact fixed-point value, so that a changed constant or rounding stops the build instead
// of quietly altering the simulation.
static_assert(floatingRayLength.raw == 72064);

/// Keeps the legs off a wall that the body leans on.
constexpr FP sideInset = FPExts::_0_06;
constexpr FP slopeFactor = FP(1) / 10;
/// In 60ths of a second: the legs would otherwise pull a jump back down.
constexpr int32_t legsOffAfterJump = 3;

bool isSolid(const DynamicHit& hit) {
    const Entity* entity = hit.entityAs<Entity>();
    // Static map geometry has no entity, and then the hit itself says whether it is a trigger.
    if (!entity) return !hit.isTrigger();
    return !GetDynamicBody(entity)->isTrigger && entity->Type() != EntityTypes::FireParticle;
}

FPVector2 surfaceVelocityAt(const DynamicHit& hit) {
    if (const Entity* entity = hit.entityAs<Entity>())
        return DynamicBodyExts::velocityAtPoint(*GetDynamicBody(entity), hit.point - GetTransform2D(entity)->position);
    // Static ground counts as still, except for a conveyor belt, which carries along x.
    const auto* belt = colliderAsset<ConveyorBeltData>(*hit.staticData);
    return belt ? FPVector2{belt->speed, 0} : FPVector2::zero;
}

class Legs {
public:
    Legs(const MovementStep& step, OneWayPlatformsSystem& oneWaySystem)
        : step_(step), f_(step.f), character_(step.character), oneWaySystem_(oneWaySystem) {}

    Footing cast() {
        const FPVector2 extents = step_.extents;
        // Position minus extents is the body's lower edge. With a position of 5 and an extent of 1
        // that edge is at 4, so the rays start at about 4.9 and end at about 3.8.
        const FPVector2 start =
            FPVector2Exts::addY(step_.position(), floatingLegLength + floatingAdditionalOffsetUp - extents.y);
        const FP sideRayXExtent = extents.x - sideInset;
        // A grounded character skips the box test, as its rays are likely to be needed anyway. In
        // the air, a miss means no footing.
        if (character_.jumpState != JumpState::Grounded && !tryBoxCast(start, sideRayXExtent)) return {};

        const bool grounded = tryLegCasts(start, sideRayXExtent);
        return {.grounded = grounded, .jumpedDownOneWay = jumpedDownOneWay_};
    }

private:
    /// One query that spares a character in mid-air the two rays.
    bool tryBoxCast(FPVector2 start, FP sideRayXExtent) const {
        // Half sizes: the box spans the width between the two rays and their full length, so it
        // covers both of them.
        const DynamicShape box = DynamicShape::createBox({sideRayXExtent, floatingRayLengthHalf});
        const FPVector2 centre = FPVector2Exts::addY(start, -floatingRayLengthHalf);
        return f_.Scene().overlapsAny(centre, 0, box, floatingMask);
    }

    bool tryLegCasts(FPVector2 start, FP sideRayXExtent) {
        const FP forward = FPExts::invert(sideRayXExtent, !character_.isFacingRight);
        const bool front = tryLegCast(FPVector2Exts::addX(start, forward));
        // Both casts run before the results are joined, as a short circuit would lose the second
        // leg's contacts and its chance to find higher ground.
        const bool back = tryLegCast(FPVector2Exts::addX(start, -forward));
        return front || back;
    }

    bool tryLegCast(FPVector2 start) {
        const FPVector2 ray{0, -floatingRayLength};
        step_.debug().character.legRayCasts.arrow(start, ray);
        const DynamicHits hits = f_.Scene().linecast(start, start + ray, floatingMask);
        // Has to come before the choice of ground: a jump down marks the platform as passed, and
        // chooseGround then skips it.
        updateOneWayContacts(hits);
        const DynamicHit* ground = chooseGround(hits);
        return ground && standOn(*ground, start);
    }

    void updateOneWayContacts(const DynamicHits& hits) {
        for (const DynamicHit& hit : hits) {
            const Option<OneWayPlatformIds> platform = OneWayPlatforms::allowJumpingDown(hit);
            if (platform.isNone()) continue;
            if (step_.jumpDownWasPressed) {
                oneWaySystem_.contactSetState(character_.entityRef(), platform.get(), OneWayContactType::PassByAction);
                jumpedDownOneWay_ = true;
            } else {
                // Set for each one-way platform that a ray meets, even if other ground is chosen
                // in the end.
                character_.standingOnOneWayPlatform = true;
                oneWaySystem_.contactUpdateFromTop(character_.entityRef(), platform.get());
            }
        }
    }

    /// The highest ordinary ground, or else the lowest one-way platform. Touches the platforms and items on the way.
    const DynamicHit* chooseGround(const DynamicHits& hits) {
        const DynamicHit* ordinary = nullptr;
        const DynamicHit* oneWay = nullptr;
        for (const DynamicHit& hit : hits) {
            if (!isSolid(hit)) continue;
            const Option<OneWayPlatformIds> oneWayId = OneWayPlatforms::allowJumpingDown(hit);
            // Skipped before anything is touched, so a platform that is being passed through is
            // not triggered either.
            if (oneWayId.isSome() && passesThrough(oneWayId.get())) continue;

            Entity* entity = hit.entityAs<Entity>();
            if (MovingPlatform* platform = CastToMovingPlatform(entity))
                MovingPlatformsSystem::triggerPlayerStanding(f_, *platform);
            if (Item* item = CastToItem(entity)) {
                ItemSystem::collidedWithItem(f_, character_, *item);
                // Items are touched but never stood on.
                continue;
            }

            if (oneWayId.isNone()) {
                if (!ordinary || hit.point.y > ordinary->point.y) ordinary = &hit;
                continue;
            }
            const AnchorableBody* body = CastToAnchorableBody(entity);
            if (body && !Functions::canCollideOWP(f_, *body)) continue;
            if (!oneWay || hit.point.y < oneWay->point.y) oneWay = &hit;
        }
        // Ordinary ground wins even over a higher one-way platform: with ordinary ground at 3.9
        // and a platform at 4.1, the leg stands at 3.9.
        return ordinary ? ordinary : oneWay;
    }

    bool passesThrough(const OneWayPlatformIds& id) {
        constexpr OneWayContactType blocked = OneWayContactType::Blocked;
        // Proposes Blocked and reads back the state that holds; any other answer means that the
        // character is passing through.
        return oneWaySystem_.contactUpdate(character_.entityRef(), id, blocked) != blocked;
    }

    bool standOn(const DynamicHit& ground, FPVector2 start) {
        // Offset is how far the leg is pressed in. Ground 0.6 below the start gives a reach of 0.4
        // and an offset of 0.3; at 0.9 it is 0, and at 1.0 it is -0.1, which still counts as
        // footing.
        const FP reach = FPMath::max(distance(ground.point, start) - floatingAdditionalOffsetUp, 0);
        const FP offset = floatingLegLength - reach;
        const FPVector2 surfaceVelocity = surfaceVelocityAt(ground);
        const FP velocityDelta = step_.springSpeed(offset) + surfaceVelocity.y - step_.velocity().y;
        // With jump held, a character that rises faster than the spring would lift it lets go of
        // the ground. With a spring speed of 1, still ground and a velocity of 4, the difference
        // is -3, and the leg would brake the jump.
        if (step_.jumpIsDown && velocityDelta < 0) return false;

        LegState& legs = character_.legState;
        // The second leg has to find strictly higher ground to replace the first, so the front leg
        // wins a tie. The type tells whether a first leg has stood in this step, as it is reset
        // beforehand.
        const bool otherLegIsAsHigh = legs.type != LegStateType::None && legs.worldPosition.y >= ground.point.y;
        if (otherLegIsAsHigh) return false;

        legs.offset = offset;
        legs.worldPosition = ground.point;
        legs.velocityDelta = velocityDelta;
        legs.normal = ground.normal;
        legs.surfaceVelocity = surfaceVelocity;
        legs.type = LegStateType::Static;
        if (const Entity* entity = ground.entityAs<Entity>()) {
            legs.type = LegStateType::Dynamic;
            legs.dynamicEntity = entity->entityRef();
            legs.positionOnEntity = ground.point - GetTransform2D(entity)->position;
        }
        return true;
    }

    const MovementStep& step_;
    Frame& f_;
    Character& character_;
    OneWayPlatformsSystem& oneWaySystem_;
    bool jumpedDownOneWay_ = false;
};

bool movesUphill(const MovementStep& step) {
    const FP speed = step.character.velocityAlongSurface().x;
    // The normal leans against the motion on a climb: walking right up a slope, its x is negative.
    // Flat ground gives false.
    const FP normalX = step.character.legState.normal.x;
    return (step.movement == MovementType::Left && speed < 0 && normalX > 0) ||
           (step.movement == MovementType::Right && speed > 0 && normalX < 0);
}

void pressOnGround(const MovementStep& step, FP upForce) {
    const LegState& legs = step.character.legState;
    Entity* ground = legs.type == LegStateType::Dynamic ? step.f.GetEntity(legs.dynamicEntity) : nullptr;
    DynamicBody* body = GetDynamicBody(ground);
    if (!body || body->isKinematic()) return;
    // The spring yields an acceleration, so the mass turns it into a force. Applied at the foot's
    // point, it can also tilt the ground body.
    body->addForce({0, -upForce * step.physics.mass * step.physics.bodyForceMultiplier},
                   legs.worldPosition - GetTransform2D(ground)->position);
}

void applySpring(const MovementStep& step) {
    const LegState& legs = step.character.legState;
    const FP upForce = step.springForce(legs.velocityDelta);
    // On a climb, a tenth of the normal's sideways share is added: an upForce of 20 and a normal x
    // of -0.5 give -1, which slows a walk to the right.
    const FPVector2 force{movesUphill(step) ? upForce * legs.normal.x * slopeFactor : FP(0), upForce};
    step.accelerate(force);
    step.debug().character.legFloatForce.arrow(step.position(), force / 10);
    // A spring that pulls the character down must not lift the ground in return.
    if (upForce > 0) pressOnGround(step, upForce);
}

} // namespace

Footing handleFloating(const MovementStep& step, OneWayPlatformsSystem& oneWaySystem) {
    Character& character = step.character;
    character.standingOnOneWayPlatform = false;
    // Reset before the early return, so that no ground from the previous step is left over for the
    // legs or for a jump, which reads the surface velocity.
    character.legState.type = LegStateType::None;
    character.legState.offset = 0;
    character.legState.surfaceVelocity = FPVector2::zero;
    if (step.framesSinceJump() < legsOffAfterJump || character.frozenInIceCube()) return {};

    const Footing footing = Legs(step, oneWaySystem).cast();
    // The spring works only when the leg is pressed in; with ground at or below its full length
    // the character is grounded but gets no force.
    if (footing.grounded && character.legState.offset > 0) applySpring(step);
    return footing;
}

} // namespace detrix
