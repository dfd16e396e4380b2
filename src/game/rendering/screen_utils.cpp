/*
 * Works out the screen's physical size from its dpi, and maps a graphic's vertices to their
 * relative place within its bounds. The size is built on `getDPI`, which turns to the Android
 * display metrics when the engine reports no usable figure.
 */
#include "game/rendering/screen_utils.h"

#include "platform/engine/system/application.h"
#include "platform/engine/window/screen.h"
#include "toolkit/android/binding.h"
#include "toolkit/geometry/screen_utils.h"

namespace game {
namespace {

/// Below this a reported dpi is taken for none.
constexpr float leastDpi = 10;

// Equal ends would divide by zero, so a graphic without width or height gets 0 on that axis.
float inverseLerp01(float from, float to, float value) {
    return from == to ? 0 : std::clamp((value - from) / (to - from), 0.f, 1.f);
}

} // namespace

Option<float> utils::ScreenUtils::getDPI() {
    if (const float dpi = Screen::dpi(); dpi >= leastDpi) return some(dpi);
    if (Application::platform() != RuntimePlatform::Android) return None;
    if (const float dpi = getAndroidDPI(); dpi > leastDpi) return some(dpi);
    return None;
}

float utils::ScreenUtils::getAndroidDPI() {
    using namespace vrk::android;
    const auto activity = Droid::gsjo(Droid::jc(phone::playerClassName), "currentActivity");
    const auto metrics = Droid::jo("android.util.DisplayMetrics");
    // `getMetrics` fills the object passed to it, so the dpi fields can be read only after this
    // call.
    Droid::cjo(Droid::cjo(activity, "getWindowManager"), "getDefaultDisplay").call("getMetrics", metrics);
    return (metrics.get<float>("xdpi") + metrics.get<float>("ydpi")) / 2;
}

const Option<RxVal<Vector2>>& utils::ScreenUtils::physicalScreenSizeMM() {
    // The dpi is read once and kept, even when there is none, while the size follows the screen.
    // At 400 dpi, 1080 by 2400 pixels are 2.7 by 6 inches, or 68.58 by 152.4 mm.
    static const auto& size = *new Option<RxVal<Vector2>>([]() -> Option<RxVal<Vector2>> {
        const auto dpi = getDPI();
        if (!dpi) return None;
        const float inches = dpi.get();
        return some(vrk::Utilities::ScreenUtils::screenSizeVal().map([inches](const Size&) {
            return Vector2(static_cast<float>(Screen::width()), static_cast<float>(Screen::height())) / inches *
                   INCHES_TO_MM;
        }));
    }());
    return size;
}

void SetUV1FullRect::ModifyVertices(std::vector<Vertex>& vertexList) {
    if (vertexList.empty()) return;
    // Starting from a real vertex keeps the origin out of the bounds. For x from -50 to 150, a
    // vertex at 50 gets 0.5.
    Vector2 min(vertexList.front().position.x, vertexList.front().position.y), max = min;
    for (const auto& vertex : vertexList) {
        min = {std::min(min.x, vertex.position.x), std::min(min.y, vertex.position.y)};
        max = {std::max(max.x, vertex.position.x), std::max(max.y, vertex.position.y)};
    }
    for (auto& vertex : vertexList) {
        vertex.uv1 = {inverseLerp01(min.x, max.x, vertex.position.x), inverseLerp01(min.y, max.y, vertex.position.y)};
    }
}

} // namespace game
