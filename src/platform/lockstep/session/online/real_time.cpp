/*
 * Reads the monotonic clock as fractional seconds, so differences give elapsed time.
 */
#include "platform/lockstep/session/online/real_time.h"

#include <chrono>

namespace lockstep {

double realSeconds() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

} // namespace lockstep
