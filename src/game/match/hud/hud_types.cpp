/*
 * Hands the HUD's component types to the engine's registration in three batches, keeping no state
 * and returning nothing.
 */
#include "game/match/hud/hud_types.h"

#include "game/character/display/character_display.h"
#include "game/match/hud/exit_shade.h"
#include "game/match/hud/game_window.h"
#include "game/match/hud/killed_by_screen.h"
#include "game/match/hud/match_hud.h"
#include "game/match/hud/match_windows.h"
#include "game/match/hud/status_messages.h"
#include "game/screens/rewards/progress_bars.h"
#include "game/sounds/gameplay_sound.h"
#include "platform/engine/animation/timeline.h"
#include "platform/engine/content/registration.h"
#include "platform/engine/particles/particle_system.h"
#include "platform/engine/render/components/camera.h"
#include "platform/engine/ui/controls/selectable.h"
#include "platform/engine/ui/controls/slider.h"
#include "toolkit/tweens/serialization/fun_tween_manager.h"
#include "toolkit/widgets/layouts.h"

namespace game {

// A new HUD component needs an entry in one of these lists, and its declaration must be reachable
// through the includes above. The split into three calls carries no meaning that the code depends
// on. `Inventory` is written with its namespace because it is declared in `ui`.
void registerHudTypes() {
    registerObjectTypes<GameWindow, MiniMap, MiniMapMarker, KilledByScreen, StatusMessage>();
    registerObjectTypes<ui::Inventory, ConquestOutpostIcon, UIClickSound, TypeplateOpenWebLinks, BlurTexture>();
    registerObjectTypes<TeamScoreList, TeamScoreListItem, OldFinishedGameWindow, ReconnectingWindow, SettingsWindow,
                        TutorialDialog, MatchHudParts, ExitShade>();
}

} // namespace game
