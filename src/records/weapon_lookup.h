#pragma once

#include "records/base.h"
#include "sim/values/links.h"

namespace qel::replays {

/// The ranged weapon of that guid in the installed database, or the empty reference.
AssetRefRangedWeaponData findRangedWeapon(const std::string& guid);

} // namespace qel::replays
