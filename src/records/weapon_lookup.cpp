/*
 * Looks an asset up by guid and casts it to a ranged weapon.
 */
#include "records/weapon_lookup.h"

#include "sim/data/assets/weapon_data.h"

namespace qel::replays {

AssetRefRangedWeaponData findRangedWeapon(const std::string& guid) {
    return assetCast<RangedWeaponData>(assetLookup::byGuid(guid));
}

} // namespace qel::replays
