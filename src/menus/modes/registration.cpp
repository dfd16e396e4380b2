#include "menus/modes/registration.h"

#include "menus/modes/game_modes_popup.h"
#include "menus/modes/stage_selector.h"
#include "platform/engine/content/registration.h"

namespace menus {

void registerModeTypes() { kestrum::registerObjectTypes<GameModesPopup, GameModeButton, StageSelector>(); }

} // namespace menus
