#pragma once

#include "sim/data/assets/body_config.h"
#include "sim/values/team.h"

namespace detrix {

/// What an item is. The item rules tell the kinds apart by class.
struct ItemTypeData : AssetObject {
    DynamicBodyConfig body;
    bool ignoredByBots = false;

    QEL_FIELDS(body, ignoredByBots)
};

struct ItemTypeDataCoin final : ItemTypeData {
    std::uint8_t value = 0;

    QEL_DERIVED_FIELDS(ItemTypeData, value)
};

struct ItemTypeDataArmor final : ItemTypeData {
    std::uint16_t armor = 0;

    QEL_DERIVED_FIELDS(ItemTypeData, armor)
};

struct ItemTypeDataHealth final : ItemTypeData {
    std::uint16_t restoredHP = 0;
    bool healsOverHealth = false;

    QEL_DERIVED_FIELDS(ItemTypeData, restoredHP, healsOverHealth)
};

struct ItemTypeDataRangedWeapon final : ItemTypeData {
    RangedWeaponDataLink rangedWeapon;
    /// Taken on touch, without the pick-up button or standing still.
    bool autoPickUp = false;

    QEL_DERIVED_FIELDS(ItemTypeData, rangedWeapon, autoPickUp)
};

struct ItemTypeDataFlag final : ItemTypeData {
    Team team{};

    QEL_DERIVED_FIELDS(ItemTypeData, team)
};

/// An object that only a game mode understands, such as a harvest token.
struct ItemTypeDataSpecial final : ItemTypeData {};

} // namespace detrix
