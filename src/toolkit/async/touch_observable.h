#pragma once

#include "platform/engine/input/input.h"
#include "reactive/streams/observable.h"
#include "toolkit/base.h"

namespace vrk::FrameObservables {

/// A finger, or the primary mouse button standing in for one. Positions are screen pixels.
struct Touch {
    static constexpr int mouseFingerId = -100;

    int fingerId = 0;
    Vector2 position;
    Vector2 previousPosition;
    int tapCount = 0;
    TouchPhase phase = TouchPhase::Began;
};

/// Shared. The touches of each frame, as a view that is good during the event only.
Observable<std::span<const Touch>> touches();
/// One with a memory of its own.
Observable<std::span<const Touch>> createTouchesInstance();

} // namespace vrk::FrameObservables
