#include "game/start_up.h"

#include "platform/engine/engine.h"
#include "toolkit/runtime.h"

namespace game {

void registerTypes() { kestrum::registerEngineTypes(); }

void startUp() {
    vrk::initRuntime();
    registerTypes();
}

} // namespace game
