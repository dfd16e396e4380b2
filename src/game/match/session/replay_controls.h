#pragma once

#include "game/base.h"
#include "platform/engine/scene/component.h"

namespace kestrum {
class Button;
class CanvasScaler;
} // namespace kestrum

namespace game {

/// Makes the canvas at least `referenceHeightMM` millimetres tall on screen, by the screen's dots per inch, so that
/// controls keep a size that fingers can hit. Screens of unknown density, or smaller ones, keep the designed size.
void scaleCanvasToPhysicalSize(CanvasScaler& scaler, float referenceHeightMM);

/// The controls shown while a replay plays; the game controller shows them and ends the replay on the button.
class ReplayControls final : public SceneComponent {
public:
    Handle<kestrum::Button> shutDownButton;
    Handle<CanvasScaler> canvasScaler;
    float referenceSizeInMM = 80;
    QEL_FIELDS(shutDownButton, canvasScaler, referenceSizeInMM)

private:
    void start() override;
};

} // namespace game
