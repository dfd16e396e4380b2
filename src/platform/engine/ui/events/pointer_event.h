#pragma once

#include "core/math/vector.h"
#include "platform/engine/scene/handle.h"

namespace kestrum {

class Camera;
class SceneNode;

/// A finger counts as the primary button.
enum class PointerButton { Primary, Secondary, Middle };

/// The live record of one finger or mouse button. It is updated in place and never freed, so a component may keep its
/// address and read it later. Positions are screen pixels from the bottom left.
struct PointerEventData {
    /// The finger's id; -1, -2 and -3 for the buttons of the mouse.
    int pointerId = -1;
    PointerButton button = PointerButton::Primary;
    Vector2 position, pressPosition;
    /// The movement since the last frame.
    Vector2 delta;
    /// Notches of the wheel, y away from the user.
    Vector2 scrollDelta;
    /// From the press until the release, unless a drag takes the pointer away. Clearing it cancels the click.
    bool eligibleForClick = false;
    bool dragging = false;
    /// The node of the topmost graphic under the pointer.
    Handle<SceneNode> hovered;
    /// The camera of the canvas that was pressed; null for one that lies over the screen.
    Handle<Camera> pressCamera;
};

// A component takes pointer events by deriving from these. An event goes to the enabled handlers of one node: the
// nearest that has any, from the topmost graphic under the pointer upwards.

class PointerPressHandler {
public:
    virtual void handlePointerDown(PointerEventData& event) = 0;
    /// Wherever the pointer is by then, and also when a drag takes it away.
    virtual void handlePointerUp(PointerEventData&) {}

protected:
    ~PointerPressHandler() = default;
};

class PointerClickHandler {
public:
    /// Any button was pressed and released on this node.
    virtual void handlePointerClick(PointerEventData& event) = 0;

protected:
    ~PointerClickHandler() = default;
};

/// Unlike the other events, these reach all ancestors of the graphic. A finger enters as it lands, before its press.
class PointerHoverHandler {
public:
    virtual void handlePointerEnter(PointerEventData& event) = 0;
    virtual void handlePointerExit(PointerEventData&) {}

protected:
    ~PointerHoverHandler() = default;
};

class DragHandler {
public:
    /// Asked once the pointer has moved a few pixels; refusing leaves the drag to an ancestor.
    virtual bool acceptsDrag(const PointerEventData&) const { return true; }
    virtual void handleBeginDrag(PointerEventData&) {}
    virtual void handleDrag(PointerEventData& event) = 0;
    virtual void handleEndDrag(PointerEventData&) {}

protected:
    ~DragHandler() = default;
};

class ScrollHandler {
public:
    virtual void handleScroll(PointerEventData& event) = 0;

protected:
    ~ScrollHandler() = default;
};

} // namespace kestrum
