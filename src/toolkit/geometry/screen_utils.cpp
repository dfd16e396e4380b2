/*
 * Gives the screen's size and safe area as observable values that are read anew every frame,
 * converts between pixels and shares of the screen, and draws debug shapes out of single lines.
 */
#include "toolkit/geometry/screen_utils.h"

#include "platform/engine/window/screen.h"
#include "reactive/values/rx_val_ops.h"
#include "toolkit/async/frame_observables.h"
#include "toolkit/runtime.h"

namespace vrk {
namespace {

// The function is a template argument, so each reader has a type of its own for untilReset to tell
// apart. The first read happens at construction, so there is a value before the next frame.
template <auto read>
struct ReadEveryFrame {
    RxVal<decltype(read())> value = ObservableOps::toRxVal(FrameObservables::everyFrame(), read(), read);
};

} // namespace

namespace Utilities::ScreenUtils {

Size screenSize() { return {Screen::width(), Screen::height()}; }
RxVal<Size> screenSizeVal() { return untilReset<ReadEveryFrame<screenSize>>().value; }
RxVal<Rect> screenSafeArea() { return untilReset<ReadEveryFrame<Screen::safeArea>>().value; }

float pWidthToAbs(float percentWidth) { return Screen::size().x * percentWidth; }
float pHeightToAbs(float percentHeight) { return Screen::size().y * percentHeight; }
float aWidthToPerc(float absoluteWidth) { return absoluteWidth / Screen::size().x; }
float aHeightToPerc(float absoluteHeight) { return absoluteHeight / Screen::size().y; }

} // namespace Utilities::ScreenUtils

void DebugDraw::circle(Vector3 pos, float radius, Color color, float duration, int segments) {
    const auto point = [&](int index) {
        // With 20 segments each step is 18 degrees. The last line ends at index 20, a full turn,
        // which closes the circle.
        const float angle = 2 * math::pi / static_cast<float>(segments) * static_cast<float>(index);
        return pos + Vector3(std::cos(angle), std::sin(angle), 0) * radius;
    };
    for (int i = 0; i < segments; ++i) Debug::drawLine(point(i), point(i + 1), color, duration);
}

void DebugDraw::bounds2D(Bounds box, Color color, float duration) {
    // Added to the centre this is the lower right corner, subtracted the upper left: extents (2,
    // 1, 0) give (2, -1) and (-2, 1).
    const Vector3 across(box.extents.x, -box.extents.y, box.extents.z);
    Debug::drawLine(box.max(), box.center + across, color, duration);
    Debug::drawLine(box.min(), box.center + across, color, duration);
    Debug::drawLine(box.min(), box.center - across, color, duration);
    Debug::drawLine(box.max(), box.center - across, color, duration);
}

} // namespace vrk
