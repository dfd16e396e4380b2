#pragma once

namespace kestrum {

/// For enabled components on a node with a 2D collider. A press of the left button goes to the nearest collider that
/// the topmost camera shows under it, whatever UI covers it.
class MouseHandler {
public:
    virtual void onMouseDown() {}
    /// Wherever the mouse is by then.
    virtual void onMouseUp() {}

    /// Once a frame, for the engine's own use.
    static void deliverAll();

protected:
    ~MouseHandler() = default;
};

} // namespace kestrum
