/*
 * Keeps one set of clocks that beginFrame advances by a frame, after which nextFixedTick answers
 * true for each fixed step that still fits into scaled time. The real and UTC clocks are read
 * through replaceable functions, with the unscaled time and the system's clock as fallbacks.
 */
#include "platform/engine/loop/time.h"

#include <algorithm>
#include <chrono>

#include "core/text/format.h"

namespace kestrum {
namespace {

struct Sources {
    std::function<double()> real;
    std::function<int64_t()> utc;
};

Sources& sources() {
    static auto& instance = *new Sources;
    return instance;
}

} // namespace

constinit Time::Clocks Time::now_;

void Time::setFixedDeltaTime(float seconds) {
    // Negated so that NaN is refused too.
    if (!(seconds > 0)) fail<ArgumentException>("The fixed step must be positive, but is {0}.", seconds);
    now_.fixedDelta = seconds;
}

void Time::setTimeScale(float scale) {
    if (!(scale >= 0)) fail<ArgumentException>("The time scale can't be {0}.", scale);
    now_.scale = scale;
}

double Time::realtimeAsDouble() { return sources().real ? sources().real() : now_.unscaledTime; }
void Time::setRealClock(std::function<double()> seconds) { sources().real = std::move(seconds); }

int64_t Time::utcMillis() {
    using namespace std::chrono;
    if (sources().utc) return sources().utc();
    return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

void Time::setUtcClock(std::function<int64_t()> millis) { sources().utc = std::move(millis); }

void Time::beginFrame(float seconds) {
    ++now_.frame;
    now_.unscaledDelta = seconds;
    now_.unscaledTime += seconds;
    now_.delta = std::min(seconds, now_.maximumDelta) * now_.scale;
    now_.time += now_.delta;
}

bool Time::nextFixedTick() {
    // With a step of 0.02 and the time at 0.05, ticks run at 0.02 and 0.04; 0.06 is not due, so
    // the flag drops and the 0.01 left over counts towards later frames.
    now_.inFixedTick = now_.fixedTime + now_.fixedDelta <= now_.time + tolerance;
    if (now_.inFixedTick) now_.fixedTime += now_.fixedDelta;
    return now_.inFixedTick;
}

void Time::reset() {
    now_ = {};
    sources() = {};
}

} // namespace kestrum
