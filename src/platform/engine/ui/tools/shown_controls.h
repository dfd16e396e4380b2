#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "core/math/rect.h"
#include "core/math/vector.h"
#include "platform/engine/scene/handle.h"

namespace kestrum {

class Graphic;
class RectTransform;
class SceneNode;

/// A rectangle in the window's pixels from its top left, y down, as the window system counts them.
struct WindowRect {
    int x = 0, y = 0, width = 0, height = 0;

    int centreX() const { return x + width / 2; }
    int centreY() const { return y + height / 2; }
};

/// The last active node whose path ends in `pathEnd` at a slash ("Shop/Close", or just "Close"): the topmost of
/// equals. Null for none.
Handle<SceneNode> findActiveByPath(std::string_view pathEnd);

/// Where the centre of the node's rectangle (its position without one) lies on the picture, in pixels from its bottom
/// left, through the camera of its canvas.
Vector2 screenPointOf(const SceneNode& node);

/// The upright box around the rectangle, as laid out last, in the window's pixels. The picture may be drawn smaller
/// than the window (a match lowers its resolution) and stretched over it.
WindowRect windowRectOf(const RectTransform& rect);

/// The upright box around the rectangle, as laid out last, in the picture's pixels from its bottom left (y up), as a
/// camera's screen points count them.
Rect pictureRectOf(const RectTransform& rect);

/// A control that a press at its centre reaches now.
struct ShownControl {
    Handle<SceneNode> node;
    /// The names from the scene's root down, joined by slashes.
    std::string path;
    WindowRect rect;
    /// Where a press reaches it, in window pixels: its centre, or the first of four points an eighth in from its
    /// corners that is not covered, as an overlay behind a panel is reached beside the panel.
    int pressX = 0, pressY = 0;
    /// The texts of the active labels inside it, in the order of the tree, joined by a line break.
    std::string text;
    /// A highlight lies over it and takes its press, doing what the control does.
    bool highlighted = false;
};

/// Tells whether a node is the root of a highlight that is shown over another control.
using HighlightTest = std::function<bool(const SceneNode&)>;

/// Every control (a node with an enabled press or click handler) that is active, interactable, inside the window
/// and reached by a press at its centre or at a point near a corner: the handler nearest above the topmost graphic
/// there is its own, or one inside a highlight. A highlight is laid over one control, the one among those whose
/// press it takes that its rectangle matches best; that one is highlighted and the others are left out, since a
/// press on them does what the highlighted one does. A control inside a highlight stands for the control beneath, and
/// is listed only when the highlight lies over no other. In the order of the tree, the persistent scene's first.
std::vector<ShownControl> shownControls(const HighlightTest& isHighlight = {});

/// How opaque the graphic is drawn, 0 to 1: its colour's and its tint's alpha times that of each group above it. A
/// label faded out by its group is active and laid out, yet nothing of it shows.
float drawnAlpha(const Graphic& graphic);

/// A label that shows now: active, with text, and inside the window.
struct ShownText {
    std::string path;
    WindowRect rect;
    std::string text;
    /// `drawnAlpha` of the label.
    float alpha = 1;
};

/// Every such label, in the order of the tree.
std::vector<ShownText> shownTexts();

} // namespace kestrum
