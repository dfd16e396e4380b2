#pragma once

#include "menus/widgets/level_and_progress.h"
#include "menus/widgets/small_widgets.h"
#include "online/session/logged_in_session.h"
#include "toolkit/components/pointer_forwarders.h"

namespace menus {

/// One weapon's tile: its icon and name, with its level when usable, else the level it needs or its price.
class ArmoryButton final : public SceneComponent {
public:
    Handle<Image> icon, weaponBackground;
    /// The two looks.
    Handle<SceneNode> unlocked, locked;
    /// Shown for an unlock that the player can and cannot pay.
    Handle<SceneNode> lockedUnlockActive, lockedUnlockInactive;
    Handle<SceneNode> lockedPriceNonZero;
    std::string requiredLevelTextTemplate = "Reach level {0}";
    Handle<Text> lockedPrice, weaponName, requiredLevelText;
    Handle<LevelAndProgress> unlockedProgressBar;
    Handle<RedDotNotification> notification;
    Handle<Sprite> weaponBackgroundStarter, weaponBackgroundSimple, weaponBackgroundLocked;
    Handle<UIClickForwarder> clickForwarder;
    QEL_FIELDS(storedAs(icon, "_icon"), storedAs(weaponBackground, "_weaponBackground"),
               storedAs(unlocked, "_unlocked"), storedAs(locked, "_locked"),
               storedAs(lockedUnlockActive, "_lockedUnlockActive"),
               storedAs(lockedUnlockInactive, "_lockedUnlockInactive"),
               storedAs(lockedPriceNonZero, "_lockedPriceNonZero"),
               storedAs(requiredLevelTextTemplate, "_requiredLevelTextTemplate"), storedAs(lockedPrice, "_lockedPrice"),
               storedAs(weaponName, "_weaponName"), storedAs(requiredLevelText, "_requiredLevelText"),
               storedAs(unlockedProgressBar, "_unlockedProgressBar"), storedAs(notification, "_notification"),
               storedAs(weaponBackgroundStarter, "_weaponBackgroundStarter"),
               storedAs(weaponBackgroundSimple, "_weaponBackgroundSimple"),
               storedAs(weaponBackgroundLocked, "_weaponBackgroundLocked"), storedAs(clickForwarder, "_clickForwarder"))

    /// `unlockActive`: the player can pay the unlock now.
    void set(const UpgradableState& state, const RangedWeaponDataAsset& weapon, const LockedState& lockedState,
             bool isStartingWeapon, bool unlockActive) const;
    void setBackground(bool isStartingWeapon, bool isLocked) const;
    void setActive(bool active) const { node().setActive(active); }
};

} // namespace menus
