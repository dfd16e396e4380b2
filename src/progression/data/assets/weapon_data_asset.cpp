/*
 * Picks the override sound for a weapon event, and on load stores a weapon's guid before the
 * ranged class fills in its defaults.
 */
#include "progression/data/assets/weapon_data_asset.h"

#include "sim/values/out_of_range.h"

namespace game {

const Deferred<GameplaySound>& WeaponSounds::getSound(WeaponEventType type) const {
    switch (type) {
        case WeaponEventType::Discarded: return discard;
        case WeaponEventType::OutOfAmmo: return outOfAmmo;
        case WeaponEventType::PickedUp: return pickedUp;
        case WeaponEventType::AmmoCollected: return ammoCollected;
    }
    // Reached only by a value outside the four cases.
    failUnknownValue("type", type);
}

void WeaponDataAsset::Loaded() { guid = UpgradableGuidU::fromString(*this); }

void RangedWeaponDataAsset::Loaded() {
    WeaponDataAsset::Loaded();
    fillDefaults(*this);
}

} // namespace game
