/*
 * Turns an upgradable type into its text name and rejects values outside the enum.
 */
#include "progression/metagame/upgradable_type.h"

namespace game::UpgradableTypeExts {

std::string_view asString(UpgradableType type) {
    switch (type) {
        case UpgradableType::Weapon: return "weapon";
        case UpgradableType::StartingWeapon: return "starter_weapon";
        case UpgradableType::Character: return "character";
    }
    // The cast makes the message show the value as a number.
    fail<ArgumentOutOfRangeException>("{0} is no upgradable type.", static_cast<int>(type));
}

} // namespace game::UpgradableTypeExts
