#pragma once

#include "progression/base.h"

namespace game {

/// The kinds of things that a player unlocks, levels and researches.
enum class UpgradableType : std::uint8_t { Weapon = 0, StartingWeapon = 1, Character = 2 };
QEL_ENUM_NAMES(UpgradableType, Weapon, StartingWeapon, Character)

namespace UpgradableTypeExts {
/// "weapon", "starter_weapon" or "character"; throws `ArgumentOutOfRangeException` for any other value.
std::string_view asString(UpgradableType type);
} // namespace UpgradableTypeExts

} // namespace game
