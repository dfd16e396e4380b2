#pragma once

#include "toolkit/async/async.h"
#include "toolkit/support/toolkit_test.h"

namespace vrk {

struct AsyncFixture : ToolkitTest {
    /// Frames of an eighth of a second, which floats add up exactly.
    static void tick(int frames = 1) { step(frames, 0.125f); }
    static Duration ticks(int frames) { return Duration(frames * 125); }

    /// Notes `tag` and the frame's number.
    void stamp(const std::string& tag) { note(tag + toText(Time::frameCount())); }
    ASync::Action stamping(std::string tag) {
        return [this, tag] { stamp(tag); };
    }
};

} // namespace vrk
