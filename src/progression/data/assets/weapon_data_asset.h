#pragma once

#include "progression/data/assets/upgradable.h"
#include "sim/state/events/event_enums.h"

namespace game {

/// Any of them may be empty.
struct WeaponSounds {
    Deferred<GameplaySound> outOfAmmo, pickedUp, discard, ammoCollected, headshot;
    QEL_FIELDS(outOfAmmo, pickedUp, discard, ammoCollected, headshot)

    const Deferred<GameplaySound>& getSound(WeaponEventType type) const;
};

class WeaponDataAsset : public AssetOf<WeaponData> {
public:
    /// The default sounds are in the game configuration.
    WeaponSounds weaponSoundsOverride;
    QEL_FIELDS(weaponSoundsOverride)

    /// Set by `Loaded`.
    UpgradableGuid guid;

    void Loaded() override;
};

class RangedWeaponDataAsset final : public AssetOf<RangedWeaponData, WeaponDataAsset>, public IWithDisplayNameAndTechs {
public:
    enum class AutoAimTo : std::int32_t { Off = 0, Enemies = 2 };
    QEL_NESTED_ENUM_NAMES(AutoAimTo, Off, Enemies)

    Deferred<RangedWeaponItem> weaponTemplate;
    /// What the plain variants of its projectile and of its impact do, beside those that a skill tree offers.
    std::string regularModifierDescription, regularModifierImpactDescription;
    Handle<Sprite> inventorySprite;
    /// The player's level.
    Level unlockLevel;
    Deferred<WeaponCrosshair> crosshair;
    /// From the character, in world units.
    float crosshairDistance = 0;
    bool showLaserPointer = false;
    AutoAimTo autoAimTo = AutoAimTo::Enemies;
    QEL_DERIVED_FIELDS(IWithDisplayNameAndTechs, weaponSoundsOverride, weaponTemplate, regularModifierDescription,
                       regularModifierImpactDescription, inventorySprite, storedAs(unlockLevel.level, "unlockLevel"),
                       crosshair, crosshairDistance, showLaserPointer, autoAimTo)

    RangedWeaponDataLink link() const { return AssetObject().guid; }

    void Loaded() override;
};

class MeleeWeaponDataAsset final : public AssetOf<MeleeWeaponData, WeaponDataAsset> {
public:
    Deferred<MeleeWeaponItem> weaponTemplate;
    QEL_DERIVED_FIELDS(WeaponDataAsset, weaponTemplate)
};

} // namespace game
