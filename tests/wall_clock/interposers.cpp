// Take the place of the C library's clocks for the whole process, which a program finds first, and hand on to it.
#include "interposers.h"

#include <ctime>

#include <dlfcn.h>
#include <sys/time.h>

namespace {

constexpr std::int64_t nanosecondsPerSecond = 1'000'000'000;

/// Clocks that a step of the system's clock moves.
bool followsTimeOfDay(clockid_t clock) {
    return clock == CLOCK_REALTIME || clock == CLOCK_REALTIME_COARSE || clock == CLOCK_TAI ||
           clock == CLOCK_REALTIME_ALARM;
}

/// `seconds` and `fraction`, in units of which a second holds `perSecond`, moved by the step.
void shift(std::int64_t& seconds, std::int64_t& fraction, std::int64_t perSecond) {
    const std::int64_t offset = support::wall_clock::offsetNanoseconds();
    if (offset == 0) return;
    const std::int64_t total = seconds * perSecond + fraction + offset / (nanosecondsPerSecond / perSecond);
    seconds = total / perSecond;
    fraction = total % perSecond;
    if (fraction < 0) {
        --seconds;
        fraction += perSecond;
    }
}

template <typename Function>
Function next(const char* name) {
    return reinterpret_cast<Function>(dlsym(RTLD_NEXT, name));
}

} // namespace

extern "C" int clock_gettime(clockid_t clock, timespec* at) noexcept {
    static const auto real = next<int (*)(clockid_t, timespec*)>("clock_gettime");
    const int result = real(clock, at);
    if (result == 0 && followsTimeOfDay(clock)) {
        std::int64_t seconds = at->tv_sec, fraction = at->tv_nsec;
        shift(seconds, fraction, nanosecondsPerSecond);
        at->tv_sec = static_cast<time_t>(seconds);
        at->tv_nsec = static_cast<long>(fraction);
    }
    return result;
}

extern "C" int gettimeofday(timeval* at, void* zone) noexcept {
    static const auto real = next<int (*)(timeval*, void*)>("gettimeofday");
    const int result = real(at, zone);
    if (result == 0) {
        std::int64_t seconds = at->tv_sec, fraction = at->tv_usec;
        shift(seconds, fraction, 1'000'000);
        at->tv_sec = static_cast<time_t>(seconds);
        at->tv_usec = static_cast<suseconds_t>(fraction);
    }
    return result;
}

extern "C" time_t time(time_t* at) noexcept {
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    if (at) *at = now.tv_sec;
    return now.tv_sec;
}
