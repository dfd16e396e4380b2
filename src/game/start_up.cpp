#include "game/start_up.h"

#include "platform/engine/engine.h"

namespace game {

void registerTypes() { kestrum::registerEngineTypes(); }

void startUp() { registerTypes(); }

} // namespace game
