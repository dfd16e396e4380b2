/*
 * Fills one weapon tile from the weapon's data and the player's state. The icon, name and
 * background are set for both looks; after that an unlocked tile gets its experience bar and a
 * locked one its required level and price.
 */
#include "menus/widgets/armory_button.h"

namespace menus {

void ArmoryButton::setBackground(bool isStartingWeapon, bool isLocked) const {
    // The lock changes the background of a starting weapon only; another locked weapon keeps the
    // simple one.
    const Handle<Sprite> sprite =
        isStartingWeapon ? (isLocked ? weaponBackgroundLocked : weaponBackgroundStarter) : weaponBackgroundSimple;
    weaponBackground->setSprite(sprite);
}

void ArmoryButton::set(const UpgradableState& state, const RangedWeaponDataAsset& weapon,
                       const LockedState& lockedState, bool isStartingWeapon, bool unlockActive) const {
    const bool isLocked = lockedState.isLocked();
    unlocked->setActive(!isLocked);
    locked->setActive(isLocked);
    icon->setSprite(weapon.inventorySprite);
    weaponName->setText(weapon.displayName);
    setBackground(isStartingWeapon, isLocked);
    if (!isLocked) {
        unlockedProgressBar->setXP(weapon.levelFormula, state.xp);
        return;
    }
    const Option<Level> required = lockedState.levelRequirement();
    // With no level requirement the text is emptied, so a tile that is set again doesn't keep an
    // earlier one.
    requiredLevelText->setText(required ? format(requiredLevelTextTemplate, required.get().oneBased()) : "");
    const std::uint32_t price = weapon.unlockCost.softCurrency;
    lockedPrice->setText(format("{0}", price));
    lockedPriceNonZero->setActive(price != 0);
    lockedUnlockActive->setActive(unlockActive);
    lockedUnlockInactive->setActive(!unlockActive);
}

} // namespace menus
