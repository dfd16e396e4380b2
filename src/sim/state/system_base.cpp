/*
 * Gives a system its index once; a later call logs an error and leaves the first index in place.
 */
#include "sim/state/system_base.h"

#include "platform/lockstep/session/log.h"

namespace detrix {

void SystemBase::setRuntimeIndex(int32_t index) {
    // Zero already counts as set.
    if (runtimeIndex_ >= 0) return gameLog().error("Can't change systems runtime index after game has started");
    runtimeIndex_ = index;
}

} // namespace detrix
