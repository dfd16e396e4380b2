/*
 * Tells the engine which UI and text types exist and places their recurring work in the frame.
 * Input is fed first, then canvases are updated and events handled, then layout runs, and painting
 * is left to the graphics overlay pass. The order of the `add` calls within a phase matters, since
 * later hooks build on what earlier ones did.
 */
#include "platform/engine/ui/registration.h"

#include "platform/engine/content/registration.h"
#include "platform/engine/loop/frame_loop.h"
#include "platform/engine/render/components/camera.h"
#include "platform/engine/render/graphics.h"
#include "platform/engine/text/world_text.h"
#include "platform/engine/ui/controls/gui.h"
#include "platform/engine/ui/controls/input_field.h"
#include "platform/engine/ui/controls/scroll_view.h"
#include "platform/engine/ui/controls/slider.h"
#include "platform/engine/ui/events/event_system.h"
#include "platform/engine/ui/events/key_map.h"
#include "platform/engine/ui/graphics/canvas.h"
#include "platform/engine/ui/graphics/image.h"
#include "platform/engine/ui/graphics/mesh_effect.h"
#include "platform/engine/ui/layout/layout_group.h"
#include "platform/engine/ui/tools/runtime_inspector.h"

namespace kestrum {

void registerUi() {
    registerObjectTypes<RectTransform, LayoutElement, SizeFitter, HorizontalLayout, VerticalLayout, GridLayout>();
    registerObjectTypes<Canvas, CanvasScaler, CanvasGroup, RectClip, ImageMask, EmbeddedRenderers>();
    registerObjectTypes<HitArea, Image, RawImage, Shadow, Outline, Text, WorldText, Font, TextGradient>();
    registerObjectTypes<Button, Toggle, Slider, ScrollView, InputField, KeyMap, KeyFingers>();
    registerObjectTypes<RuntimeInspector>();

    FrameLoop::hooks(Phase::Input).add(KeyFingers::feedAll);
    // Also before the events, so that they and `update` meet a resized screen.
    FrameLoop::hooks(Phase::Events).add(Canvas::updateAll);
    FrameLoop::hooks(Phase::Events).add(EventSystem::process);
    // A second update in the same frame, so that what the event handlers changed is laid out
    // before it is drawn.
    FrameLoop::hooks(Phase::Layout).add(Canvas::updateAll);
    FrameLoop::hooks(Phase::Layout).add(EmbeddedRenderers::claimAll);
    Graphics::overlayPass().add(Canvas::paintOverlays);
    Graphics::overlayPass().add(Gui::paint);
    // Lets the event system drop its state when the frame loop is reset.
    FrameLoop::onReset().add(EventSystem::reset);
}

} // namespace kestrum
