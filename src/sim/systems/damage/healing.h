#pragma once

#include "sim/state/events/event_enums.h"
#include "sim/state/fwd.h"
#include "sim/state/records/weapon_state.h"

namespace detrix {

namespace Healing {

/// What `Functions::heal` would add.
uint16_t hpHealed(const Character& character, int32_t restoredHP, bool healsOverHealth, const Technologies& techs,
                  HealType healType);

} // namespace Healing

namespace Functions {

/// Scaled by the character's technologies and capped by its maximum. Gives the hit points gained.
uint16_t heal(Frame& f, Character& character, int32_t restoredHP, bool healsOverHealth, HealType healType);

/// Armour from an ability raises no event.
void gainArmor(Frame& f, Character& character, FP armor, bool fromAbility);

/// Fills the clip by up to `ammo`, and gives what went in.
uint16_t addAmmo(Inventory& inventory, const Technologies& techs, uint16_t ammo);

/// Holds `weapon` with an empty clip.
Inventory defaultInventory(AssetRefRangedWeaponData weapon);

} // namespace Functions
} // namespace detrix
