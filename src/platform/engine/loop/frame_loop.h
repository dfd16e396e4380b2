#pragma once

#include "platform/engine/loop/signal.h"
#include "platform/engine/loop/time.h"

namespace kestrum {

/// The points of a frame at which modules hook in, in order.
enum class Phase {
    /// Devices are read. Posted actions, scene loads and other operations follow.
    Input,
    /// After each fixed tick's `fixedUpdate`, before its routines.
    Physics,
    /// Pointer and key events are delivered. `update` and the routines follow.
    Events,
    /// Timelines and skeletons. `lateUpdate` follows.
    Animation,
    /// What follows the final placement: particles, trails, sound. `onGUI` follows.
    Effects,
    /// Layout and meshes are brought up to date.
    Layout,
    /// The cameras draw. End-of-frame routines and destruction follow.
    Render,
    /// The picture is shown.
    Present,
};

/// Wall-clock seconds that the last whole step took.
struct FrameTiming {
    /// From reading the devices to showing the picture.
    double step = 0;
    /// The `Present` phase alone: the driver drawing what it was given and swapping the picture.
    double present = 0;
};

/// The frame, which the application steps in real time and a test steps by hand.
class FrameLoop {
public:
    static void step(float seconds = 1 / 60.f);
    static void stepFrames(int count, float secondsEach = 1 / 60.f);
    /// Of the last step that ran to its end; zeros before the first.
    static FrameTiming lastTiming();

    /// Hooks outlast `reset`, so a module adds its own once.
    static Signal<>& hooks(Phase phase);
    /// Runs `action` early in the next frame. Any thread may call it.
    static void post(std::function<void()> action);

    /// Returns the engine to its state at start-up: no objects, routines, operations or time. Registered types and
    /// hooks stay.
    static void reset();
    /// Where a module forgets its own state; the objects are gone by then.
    static Signal<>& onReset();
};

} // namespace kestrum
