/*
 * Places the aiming mark of a ranged weapon in the view and times a separate mark for hits. Each
 * weapon update carries simulation points over to the drawn character's position, takes a distance
 * from the override or from queries against the frame's scene, and sets the transforms and spread
 * bars from it. The transforms must be set before the mark's world position is read, because the
 * scale comes from how far that position moved since the previous update.
 */
#include "game/match/camera/crosshair.h"

#include "platform/engine/loop/time.h"
#include "progression/data/assets/weapon_data_asset.h"
#include "sim/data/assets/attack_data.h"
#include "sim/data/assets/game_config.h"
#include "sim/data/assets/weapon_data.h"
#include "sim/state/frame.h"
#include "sim/systems/physics_queries.h"

namespace game {
namespace {

Vector2 toFloats(FPVector2 v) { return {v.x.asFloat(), v.y.asFloat()}; }

/// Map geometry and loose bodies stop the crosshair; a one-way platform of the front, characters, items and mobs do
/// not.
struct CrosshairHitFilter {
    bool operator()(const DynamicHit& hit) const {
        // Static data is tested first, so map geometry is judged by its layer alone. A hit with
        // neither static data nor an entity counts as solid.
        if (hit.staticData) return hit.staticData->layer != detrix::Layers::ONE_WAY_PLATFORM_FRONT;
        if (!hit.entity) return true;
        return static_cast<const Entity*>(hit.entity)->Type() == EntityTypes::AnchorableBody;
    }
};

void fillIndicator(const Handle<Image>& image, const Option<FillAndColor>& value) {
    // A null image is skipped; a missing value empties the image and turns it white, so an old
    // cooldown does not linger.
    if (!image) return;
    image->setFillAmount(value ? value.unsafeGet().fill : 0);
    image->setColor(value ? value.unsafeGet().color : Color::white);
}

} // namespace

FP WeaponCrosshair::crosshairDistance(const Frame& f, FPVector2 barrel, FPVector2 gunBase, FP width, FP max) {
    const DynamicScene& scene = f.Scene();
    const auto mask = detrix::Layers::MASK_ENV_FRONT;
    // Something solid already within the shot's radius at the barrel leaves no room in front, so
    // no ray is cast.
    if (DynamicHitsExts::closestHit(scene.overlapCircle(barrel, width, mask), barrel, false, CrosshairHitFilter{})) {
        return 0;
    }
    const FPVector2 direction = (barrel - gunBase).normalized();
    // The rays run along the two edges of the shot. With the gun base at (0, 0), the barrel at (1,
    // 0) and a width of 0.2, they start at (1, 0.2) and (1, -0.2), both heading along +x.
    const FPVector2 offset = FPVector2(-direction.y, direction.x) * width;
    for (const FPVector2 origin : {barrel + offset, barrel - offset}) {
        const auto hit = DynamicHitsExts::closestHit(scene.raycast(origin, direction, max, mask), origin, false,
                                                     CrosshairHitFilter{});
        if (hit) return (hit.unsafeGet().point - origin).magnitude();
    }
    return max;
}

Vector2 WeaponCrosshair::update(const Frame& f, const Character& c, FP weaponRotation,
                                const RangedWeaponItem* /*weaponItem*/, const RangedWeaponDataAsset& weapon,
                                Option<Vector2> crossHairPositionOverride, Vector2 characterPosition,
                                Option<FillAndColor> reloadCooldown, Option<FillAndColor> heatCooldown) {
    const bool opposite = c.isTargetingOppositeDirection(f.input(c));
    const FPVector2 origin = c.transform2D.position;
    const FPVector2 characterAt(FP::fromFloatUnsafe(characterPosition.x), FP::fromFloatUnsafe(characterPosition.y));
    // Shifts a simulation point by the gap between the simulated and the drawn character, mirrored
    // when aiming the opposite way. With origin (10, 2) and the character drawn at (10.5, 2), the
    // point (11, 3) becomes (11.5, 3), or (9.5, 3) when mirrored.
    const auto toBindingPosition = [&](FPVector2 p) {
        FPVector2 local = p - origin;
        if (opposite) local.x = -local.x;
        return local + characterAt;
    };

    fillIndicator(reloadIndicator, reloadCooldown);
    fillIndicator(heatIndicator, heatCooldown);

    const RangedWeaponData& data = weapon.Settings();
    const Technologies& techs = c.techs(f);
    // The pointer form of the cast gives null for another kind of attack, and the config's circle
    // size then serves as the width.
    const auto* attack = dynamic_cast<const RangedAttackForCalculateShot*>(data.projectile_(techs));
    const FP width = attack ? RangedAttackForCalculateShotExts::calcSize(*attack, f.gameConfig(), 0, techs)
                            : f.gameConfig().instantHitCheckCircleSize;
    const FPVector2 barrel = toBindingPosition(c.barrel(weaponRotation));

    float distance;
    if (crossHairPositionOverride) {
        const Vector2 o = crossHairPositionOverride.unsafeGet();
        distance = o.magnitude();
        transform().setPosition({toFloats(toBindingPosition(c.gunRotationBase())), 0});
        // The root turns towards the offset and the mark slides out along its local x axis: an
        // offset of (3, 4) gives a distance of 5 at about 53.13 degrees.
        transform().setEulerAngles({0, 0, std::atan2(o.y, o.x) * 57.29578f});
        things->setLocalPosition({distance, 0, 0});
    } else {
        const bool facesRight = c.isFacingRight != opposite;
        const FPVector2 gunBase = toBindingPosition(c.gunRotationBase());
        distance =
            crosshairDistance(f, barrel, gunBase, width, FP::fromFloatUnsafe(weapon.crosshairDistance)).asFloat();
        const float degrees = weaponRotation.asFloat() * math::rad2Deg;
        transform().setPosition({toFloats(barrel), 0});
        // Facing left negates both the angle and the distance. At 30 degrees and a distance of 10
        // the mark lies at (8.66, 5) from the barrel facing right, and at (-8.66, 5) facing left.
        transform().setEulerAngles({0, 0, facesRight ? degrees : -degrees});
        things->setLocalPosition({facesRight ? distance : -distance, 0, 0});
    }
    if (rotateBack) rotateBack->setRotation(Quaternion::identity);

    const Vector2 previous = position_;
    position_ = things->position().xy();
    const float dt = Time::deltaTime();
    // A zero time step would divide by zero, so the scale then stays as it was. With the default
    // maxSpeed of 100, a move of 1 unit in 0.02 s gives 50, so k is 0.5.
    if (dt != 0 && toScale) {
        const float speed = (position_ - previous).sqrMagnitude() / dt;
        const float k = math::clamp01(speed / maxSpeed);
        const float scale = math::lerp(1, scaleAtMaxSpeed, math::clamp01(scaleCurve.evaluate(k)));
        toScale->setLocalScale({scale, scale, scale});
    }
    things->node().setActive(c.isAlive());
    // The bars sit where the spread angle reaches at this distance: 10 units and 0.1 radians put
    // them about 1.003 above and below. At distance 0 they meet.
    const float h = distance * std::tan(data.spread.radians.asFloat());
    if (barTop) barTop->setLocalPosition({0, h, 0});
    if (barBottom) barBottom->setLocalPosition({0, -h, 0});
    return toFloats(barrel);
}

// Calling this again while the mark shows restarts its time. The mark stays at its last position
// until the next update moves it.
void CrosshairHitIndicator::enable() {
    expiresAt_ = Time::time() + duration.seconds();
    sceneNodeToEnable->setActive(true);
}

void CrosshairHitIndicator::disable() {
    expiresAt_ = 0;
    sceneNodeToEnable->setActive(false);
}

void CrosshairHitIndicator::update(Vector3 position) {
    if (!sceneNodeToEnable->activeSelf()) return;
    transform().setPosition(position);
    if (Time::time() > expiresAt_) sceneNodeToEnable->setActive(false);
}

} // namespace game
