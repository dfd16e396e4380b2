#pragma once

#include <functional>

#include "core/data/duration.h"
#include "toolkit/async/frame_routine.h"
#include "toolkit/async/time_context.h"

namespace vrk {

/// The longest stretch of time that one frame moves a fade on, in seconds: a frame that held the picture while
/// something was built (a scene's start, a screen shown) would otherwise skip the fade whole.
inline constexpr float longestFadeStep = 0.05f;

/// A fade of `duration`, once a frame: `act` gets the part of it gone, 0 in the frame it starts to 1 in its last, in
/// which the routine ends, so that what follows runs in that same frame. It runs on `clock`: `TimeScale::Kestrum`, the
/// game's time, which the menus' screens and their steps keep, or `TimeScale::UnscaledTime`, which a match's end does
/// not slow; no frame moves it on by more than `longestFadeStep`.
Routine fadeSteps(qel::lib::Duration duration, TimeScale clock, std::function<void(float progress)> act);

} // namespace vrk
