/*
 * Shows the frame rate in a window: start() subscribes to the rate, show() turns each value into
 * text and a colour, and onGUI() draws what was stored last.
 */
#include "toolkit/components/hud_fps.h"

#include "platform/engine/scene/scene.h"
#include "platform/engine/ui/controls/gui.h"
#include "toolkit/components/dispose_tracker.h"
#include "toolkit/timing/fps.h"

namespace vrk {

Handle<HUDFPS> HUDFPS::create() {
    const auto node = SceneNode::create("HUDFPS");
    dontDestroyOnLoad(node);
    return node->addComponent<HUDFPS>();
}

void HUDFPS::show(float fps) {
    // A rate of 59.5 gives 595 tenths, shown as "059.5 FPS".
    const int tenths = std::max(0, saturatingCast<int>(fps * 10));
    sFPS_ = fps > 999 ? ">999  FPS" : format("{0:000}.{1} FPS", tenths / 10, tenths % 10);
    color_ = fps >= 60 ? Color::cyan : fps >= 30 ? Color::green : fps >= 10 ? Color::yellow : Color::red;
}

void HUDFPS::start() {
    // The node's tracker can outlive this component, hence the check of the handle.
    FPS::fps().subscribe(asDisposableTracker(node()), [self = Handle(this)](float fps) {
        if (self) self->show(fps);
    });
}

void HUDFPS::onGUI() {
    Gui::setColor(updateColor ? color_ : Color::white);
    // Storing the returned rectangle makes a drag last.
    startRect = Gui::window(0, startRect, [this] {
        Gui::label({{}, startRect.size()}, sFPS_, {.alignment = Alignment::Center});
        if (allowDrag) Gui::dragWindow();
    });
}

} // namespace vrk
