/*
 * Passes the object types of a character's view to `registerObjectTypes` in one call.
 */
#include "game/character/character_binding.h"
#include "game/character/display/character_display.h"
#include "game/character/display/skin_item_display.h"
#include "game/components/projectiles/projectile_visuals.h"
#include "platform/engine/content/registration.h"
#include "platform/engine/text/text.h"
#include "platform/engine/ui/graphics/canvas.h"
#include "progression/data/assets/weapon_data_asset.h"
#include "progression/data/match_assets.h"

namespace game {

void registerCharacterTypes() {
    // `CharacterBars` has no entry: it is a plain base, and `CharacterBinding` takes in its fields
    // through `QEL_DERIVED_FIELDS`.
    registerObjectTypes<CharacterBinding, ObjectiveIndicatorBinding, UIAmmoBullet, CharacterAnimationsBinding,
                        CharacterLegBinding, CharacterSkinPreset, CharacterDisplay, SkinItemDisplay>();
}

} // namespace game
