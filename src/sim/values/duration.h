#pragma once

#include "platform/lockstep/math/fp_math.h"
#include "sim/base.h"

namespace detrix {

/// A span of game time in 60ths of a second. The game clock advances by two of these in each step.
struct Duration {
    static constexpr std::int32_t FPS = 60;
    static constexpr std::int32_t frameRateFactor = 2;

    std::int32_t frames = 0;

    constexpr Duration() = default;
    constexpr explicit Duration(std::int32_t frames) : frames(frames) {}
    constexpr operator std::int32_t() const { return frames; }

    /// Cut toward zero to a value that the game clock can take.
    static constexpr std::int32_t roundFrames(std::int32_t frames) {
        return frames / frameRateFactor * frameRateFactor;
    }
    constexpr std::int32_t roundedFrames() const { return roundFrames(frames); }

    /// To the nearest frame; halves round up.
    constexpr Duration operator*(FP factor) const { return Duration(FPMath::roundToInt(factor * frames)); }

    /// In files: `90` frames, or `1.5s`.
    static Duration fromFieldText(std::string_view text);

    QEL_RECORD(Duration, frames)
};

} // namespace detrix
