#pragma once

#include "core/data/duration.h"
#include "core/math/curve.h"
#include "game/base.h"
#include "game/match/player/cooldowns.h"
#include "platform/engine/ui/graphics/image.h"
#include "platform/lockstep/math/fp_vector.h"
#include "sim/state/fwd.h"

namespace game {

class RangedWeaponDataAsset;
class RangedWeaponItem;

/// The aiming mark of the held ranged weapon: in front of the barrel where a shot as wide as the weapon's would meet
/// the map, or at the mouse's point; with spread bars, a scale that grows with its speed, and the reload and heat
/// fills.
class WeaponCrosshair final : public SceneComponent {
public:
    /// The moving part, shown while the character lives.
    Handle<Transform> things;
    Handle<Transform> barTop, barBottom, toScale;
    /// Kept upright.
    Handle<Transform> rotateBack;
    /// Squared units a second, at which the scale reaches `scaleAtMaxSpeed`.
    float maxSpeed = 100, scaleAtMaxSpeed = 1;
    AnimationCurve scaleCurve = AnimationCurve::linear(0, 0, 1, 1);
    Handle<Image> reloadIndicator, heatIndicator;
    QEL_FIELDS(required(things), barTop, barBottom, toScale, rotateBack, maxSpeed, scaleAtMaxSpeed, scaleCurve,
               reloadIndicator, heatIndicator)

    /// `crossHairPositionOverride` is an offset from the gun's pivot. Gives the barrel's place in the view.
    Vector2 update(const Frame& f, const Character& c, FP weaponRotation, const RangedWeaponItem* weaponItem,
                   const RangedWeaponDataAsset& weapon, Option<Vector2> crossHairPositionOverride,
                   Vector2 characterPosition, Option<FillAndColor> reloadCooldown, Option<FillAndColor> heatCooldown);
    /// Where `things` was at the end of the last update.
    Vector2 position() const { return position_; }

    /// How far in front of the barrel a shot of `width` meets the map, up to `max`.
    static FP crosshairDistance(const Frame& f, FPVector2 barrel, FPVector2 gunBase, FP width, FP max);

private:
    Vector2 position_;
};

/// A mark at the crosshair for a moment after the local player hits someone.
class CrosshairHitIndicator final : public SceneComponent {
public:
    Handle<SceneNode> sceneNodeToEnable;
    qel::lib::Duration duration{300};
    QEL_FIELDS(required(sceneNodeToEnable), duration)

    void enable();
    void disable();
    /// Hides it once its time is up.
    void update(Vector3 position);

private:
    void awake() override { sceneNodeToEnable->setActive(false); }

    /// Engine seconds.
    float expiresAt_ = 0;
};

} // namespace game
