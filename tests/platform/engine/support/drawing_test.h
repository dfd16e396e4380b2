#pragma once

#include "platform/engine/render/graphics.h"
#include "platform/engine/support/engine_test.h"
#include "platform/engine/window/window.h"

namespace kestrum {

/// An engine that draws offscreen.
class DrawingTest : public EngineTest {
protected:
    explicit DrawingTest(int width = 200, int height = 200) : window_({"Test", width, height, true}) {}

    /// Draws a frame and reads it back.
    static Bitmap drawFrame() {
        step();
        return Graphics::readPixels();
    }

private:
    Window window_;
};

MATCHER_P(LooksLike, expected, "looks like " + toText(Color32(expected))) {
    *result_listener << toText(arg);
    return (Color(arg) - Color(expected)).components().sqrMagnitude() < 1e-3f;
}

} // namespace kestrum
