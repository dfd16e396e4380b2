#include "game/start_up.h"

#include "game/character/character_binding.h"
#include "game/components/component_types.h"
#include "game/data/data_types.h"
#include "game/match/loading/game_map_data.h"
#include "game/sounds/gameplay_sound.h"
#include "platform/engine/engine.h"
#include "toolkit/registration.h"
#include "toolkit/runtime.h"

namespace game {

void registerTypes() {
    kestrum::registerEngineTypes();
    vrk::registerToolkitTypes();
    registerDataTypes();
    registerSoundTypes();
    registerComponentTypes();
    registerCharacterTypes();
}

void startUp() {
    vrk::initRuntime();
    registerTypes();
    defineMapScenes();
}

} // namespace game
