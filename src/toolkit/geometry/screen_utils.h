#pragma once

#include "core/data/quantities.h"
#include "core/math/color.h"
#include "core/math/rect.h"
#include "reactive/values/rx_val.h"
#include "toolkit/base.h"

namespace vrk {

namespace Utilities::ScreenUtils {

Size screenSize();
/// These two are read again every frame.
RxVal<Size> screenSizeVal();
RxVal<Rect> screenSafeArea();

/// From shares of the screen to pixels, and back.
float pWidthToAbs(float percentWidth);
float pHeightToAbs(float percentHeight);
float aWidthToPerc(float absoluteWidth);
float aHeightToPerc(float absoluteHeight);

} // namespace Utilities::ScreenUtils

/// Shapes of the engine's debug lines, shown for `duration` seconds.
namespace DebugDraw {

void circle(Vector3 pos, float radius, Color color, float duration, int segments = 20);
void bounds2D(Bounds box, Color color, float duration = 0);

} // namespace DebugDraw
} // namespace vrk
