/*
 * Reacts to a character in a static trigger: if the collider carries DropWeaponData, a weapon
 * other than the default is swapped for it. The weapon test keeps a character already at the
 * default from being switched again.
 */
#include "sim/systems/items/inventory_system.h"

#include "sim/data/map/collider_data.h"
#include "sim/state/frame.h"
#include "sim/systems/physics_queries.h"

namespace detrix {

void InventorySystem::discardWeapon(Frame& f, Character& character) {
    character.switchToDefaultWeapon(f, Character::SwitchToDefaultWeaponReason::WeaponDiscarded);
}

void InventorySystem::OnTriggerStaticCharacter(Frame& f, Character& character, StaticCollisionInfo info) {
    if (colliderAsset<DropWeaponData>(*info.StaticData) && !character.hasDefaultWeapon(f)) discardWeapon(f, character);
}

} // namespace detrix
