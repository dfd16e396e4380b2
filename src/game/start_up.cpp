/*
 * Brings the program up in a fixed order: the runtime, the type tables, the map scenes, then the
 * game's own instance. `registerTypes` works upward from the engine through the toolkit to the
 * game's classes.
 */
#include "game/start_up.h"

#include "game/character/character_binding.h"
#include "game/component_types.h"
#include "game/entry/game_init.h"
#include "game/input/input_types.h"
#include "game/match/camera/camera_types.h"
#include "game/match/hud/detrix_stats_display.h"
#include "game/match/hud/hud_types.h"
#include "game/match/loading/game_map_data.h"
#include "game/sounds/gameplay_sound.h"
#include "game/tester/start_error_screen.h"
#include "game/utils/playable_director_exposer.h"
#include "platform/engine/content/registration.h"
#include "platform/engine/engine.h"
#include "platform/engine/system/application.h"
#include "progression/data/data_types.h"
#include "toolkit/console/dconsole.h"
#include "toolkit/init_runtime.h"
#include "toolkit/registration.h"

namespace game {

void registerTypes() {
    kestrum::registerEngineTypes();
    vrk::registerToolkitTypes();
    registerDataTypes();
    registerObjectTypes<PlayableDirectorExposer>();
    registerSoundTypes();
    registerComponentTypes();
    registerCharacterTypes();
    registerInputTypes();
    registerCameraTypes();
    registerHudTypes();
}

// The console takes log messages before the types are registered, so it is already listening if
// registration logs something. The stats display comes last, once the game's instance has been
// asked for.
void startUp() {
    StartErrorScreen::stopStartOnContentError();
    vrk::initRuntime();
    vrk::DConsole::registerLogMessages();
    registerTypes();
    defineMapScenes();
    GameInit::instance(Application::flags().isDebugBuild, true);
    showDetrixStatsIfAsked(Application::flags().commandLine);
}

} // namespace game
