#include "game/start_up.h"

#include "game/data/data_types.h"
#include "platform/engine/engine.h"
#include "toolkit/runtime.h"

namespace game {

void registerTypes() {
    kestrum::registerEngineTypes();
    registerDataTypes();
}

void startUp() {
    vrk::initRuntime();
    registerTypes();
}

} // namespace game
