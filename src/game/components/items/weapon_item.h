/*
 * Declares the components that hold a held weapon's looks and sounds as data, with a few calls
 * that play them. The base class carries what the kinds share: the moment of the last use, nodes
 * that show for a while after it, and a camera zoom ratio. Ranged weapons add feedback for
 * shooting, reloading, an empty clip and warming up, and melee weapons add hit sounds by body
 * material.
 */
#pragma once

#include "core/data/duration.h"
#include "game/components/effects/effects.h"
#include "game/components/items/item.h"
#include "sim/values/links.h"

namespace game {

/// A weapon in someone's hands. Its barrel points along x.
class WeaponItem : public components::Item {
public:
    /// Nodes that show for a while after each use.
    struct ActivatedOnUsage {
        qel::lib::Duration activeFor;
        std::vector<Handle<SceneNode>> activate;
        QEL_FIELDS(activeFor, activate)
    };

    /// May be null.
    Handle<ParticleSystem> onWeaponUsed;
    std::vector<ActivatedOnUsage> activatedOnUsage;
    float cameraZoomRatio = 1;
    QEL_DERIVED_FIELDS(components::Item, onWeaponUsed, activatedOnUsage, cameraZoomRatio)

    /// `rotation` is in radians.
    void used(float rotation);

private:
    // Runs the regular update once on waking, so what it sets already holds before the first
    // frame's update.
    void awake() override { update(); }
    void update() override;

    // Minus infinity makes the time since the last use infinite, so a weapon that has not been
    // used is past any `activeFor`; zero would look like a use at the clock's start.
    float lastUsed_ = -math::infinity;
};

class RangedWeaponItem final : public WeaponItem {
public:
    enum class WeaponAction { Shoot, Reload, EmptyClip };
    enum class WarmUpEffectsAction { Started, Finished, Canceled };

    Handle<GameplaySound> soundShoot, soundReload, soundEmptyClip;
    /// May be null.
    Handle<GameplaySoundContinuous> soundHolding;
    components::Effects warmUpStarted, warmUpFinished, warmUpCanceled;
    std::vector<Handle<SceneNode>> disableWhenInvisible;
    QEL_DERIVED_FIELDS(WeaponItem, soundShoot, soundReload, soundEmptyClip, soundHolding, warmUpStarted, warmUpFinished,
                       warmUpCanceled, disableWhenInvisible)

    void action(WeaponAction action, float rotation);
    void playWarmUpEffects(WarmUpEffectsAction state) const;
    void playHoldingSound() const;
};

class MeleeWeaponItem final : public WeaponItem {
public:
    struct HitSound {
        BodyMaterialTypeDataLink material;
        Handle<GameplaySoundSimple> sound;
        QEL_FIELDS(material, sound)
    };

    /// May be null.
    Handle<GameplaySoundSimple> soundAttackHitDefault;
    std::vector<HitSound> bodyMaterialHitSounds;
    QEL_DERIVED_FIELDS(WeaponItem, soundAttackHitDefault, bodyMaterialHitSounds)

    /// `material` may be null.
    void onAttackHit(const BodyMaterialTypeData* material) const;
};

class ThrowableWeaponItem final : public WeaponItem {};

} // namespace game
