#pragma once

#include <cstdint>
#include <functional>

#include "platform/engine/base.h"

namespace kestrum {

/// The clocks, in seconds. All but the real ones stand still within a frame.
class Time {
public:
    /// How far sums of single-precision steps may fall short of a due time and still reach it.
    static constexpr double tolerance = 1e-6;

    /// Scaled; inside a fixed tick, the fixed time.
    static float time() { return static_cast<float>(timeAsDouble()); }
    static double timeAsDouble() { return now_.inFixedTick ? now_.fixedTime : now_.time; }
    /// Scaled; inside a fixed tick, the fixed step.
    static float deltaTime() { return now_.inFixedTick ? now_.fixedDelta : now_.delta; }
    static float unscaledTime() { return static_cast<float>(now_.unscaledTime); }
    static float unscaledDeltaTime() { return now_.unscaledDelta; }
    static float fixedTime() { return static_cast<float>(now_.fixedTime); }
    static float fixedDeltaTime() { return now_.fixedDelta; }
    static void setFixedDeltaTime(float seconds);
    /// 0 until the first frame begins.
    static int frameCount() { return now_.frame; }

    /// Takes effect with the next frame. It may be 0; a negative one throws.
    static float timeScale() { return now_.scale; }
    static void setTimeScale(float scale);
    /// The longest frame that scaled time follows; there is no limit in a loop stepped by hand.
    static void setMaximumDeltaTime(float seconds) { now_.maximumDelta = seconds; }

    /// The unscaled time, unless a real clock is set as the application loop does.
    static float realtimeSinceStartup() { return static_cast<float>(realtimeAsDouble()); }
    static double realtimeAsDouble();
    static void setRealClock(std::function<double()> seconds);
    /// Milliseconds since 1970 by the system's clock, or by the one that a test has set. Any thread may read it.
    static int64_t utcMillis();
    static void setUtcClock(std::function<int64_t()> millis);

private:
    friend class FrameLoop;
    struct Clocks {
        double time = 0, unscaledTime = 0, fixedTime = 0;
        float delta = 0, unscaledDelta = 0, fixedDelta = 0.02f, scale = 1, maximumDelta = 1e9f;
        int frame = 0;
        bool inFixedTick = false;
    };

    static void beginFrame(float seconds);
    /// Enters the next fixed tick if one is due, and else leaves the last.
    static bool nextFixedTick();
    static void reset();

    static Clocks now_;
};

} // namespace kestrum
