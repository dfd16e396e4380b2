#include "platform/engine/engine.h"

#include <utility>

namespace kestrum {

void registerEngineTypes() {
    static bool registered = false;
    if (std::exchange(registered, true)) return;
}

} // namespace kestrum
