/*
 * Makes the armory, character and customisation components known to the engine's type registry,
 * then adds the playground picker's hook and the preview samples.
 */
#include "menus/armory/registration.h"

#include "menus/armory/armory_screen.h"
#include "menus/armory/character_panel.h"
#include "menus/armory/character_screens.h"
#include "menus/armory/playground_armory.h"
#include "menus/armory/preview_samples.h"
#include "platform/engine/content/registration.h"

namespace menus {

// A new component of these screens has to be added to this type list, because the hook and the
// samples do not register types.
void registerArmoryTypes() {
    kestrum::registerObjectTypes<ArmoryButton, GridButtonsArmory, ArmoryGrids, ArmoryScreen, CharacterSelectionButton,
                                 CharacterSelectionScreen, CustomizationItemButton, CustomizationScreenGroup,
                                 CustomizationTabButton, CharacterCustomizationScreen, CharacterPanel,
                                 PlaygroundArmoryButton, PlaygroundArmoryButtonsGrid, PlaygroundArmoryScreen>();
    PlaygroundArmoryScreen::registerHook();
    registerArmoryPreviewSamples();
}

} // namespace menus
