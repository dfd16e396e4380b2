#pragma once

#include <functional>

#include "core/math/color.h"
#include "platform/engine/ui/layout/rect_transform.h"

namespace kestrum {

class Painter;

struct GuiStyle {
    Color textColor = Color::white;
    Alignment alignment = Alignment::TopLeft;
    float fontSize = 14;
};

/// The immediate-mode overlay for developer read-outs: what is called from `onGUI` shows in that frame, above all
/// canvases. Rectangles are pixels from the top left, y down, of the screen or of the window being filled.
namespace Gui {

/// Multiplies what follows; white again in each frame.
void setColor(Color color);
void label(Rect area, std::string_view text, const GuiStyle& style = {});
/// Answers where the window is now, for the next call.
Rect window(int id, Rect area, const std::function<void()>& contents, std::string_view title = {});
/// Lets the mouse drag the window being filled.
void dragWindow();

/// Draws what was asked for and forgets it.
void paint(Painter& painter);

} // namespace Gui
} // namespace kestrum
