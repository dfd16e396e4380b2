/*
 * Enlarges a canvas's reference height once, at the component's start, on screens physically
 * taller than the reference.
 */
#include "game/match/session/replay_controls.h"

#include "platform/engine/ui/controls/selectable.h"
#include "platform/engine/ui/graphics/canvas.h"
#include "platform/engine/window/screen.h"

namespace game {

void scaleCanvasToPhysicalSize(CanvasScaler& scaler, float referenceHeightMM) {
    const float dpi = Screen::dpi();
    if (dpi <= 0 || referenceHeightMM <= 0) return;
    constexpr float millimetresPerInch = 25.4f;
    const float heightMM = static_cast<float>(Screen::height()) / dpi * millimetresPerInch;
    if (heightMM <= referenceHeightMM) return;
    // A screen of 1600 pixels at 254 dots per inch is 160 mm tall; against 80 mm the reference
    // height doubles. A second call would multiply it again.
    scaler.referenceResolution.y *= heightMM / referenceHeightMM;
}

void ReplayControls::start() {
    if (canvasScaler) scaleCanvasToPhysicalSize(*canvasScaler, referenceSizeInMM);
}

} // namespace game
