#pragma once

#include "platform/engine/ui/layout/rect_transform.h"

namespace kestrum {

/// The room that something wants along one axis. A negative member has no opinion.
struct LayoutSizes {
    float min = -1;
    float preferred = -1;
    /// Its share of the room that is left over.
    float flexible = -1;
};

/// Implemented by components that tell layouts how large their node wants to be.
class LayoutSource {
public:
    /// Widths are settled before heights are asked for.
    virtual LayoutSizes layoutSizes(Axis axis) = 0;
    /// Among the sources of a node the highest priority decides, and among equals the largest size.
    virtual int layoutPriority() const { return 0; }

protected:
    ~LayoutSource() = default;
};

/// Implemented by components that set rectangles in the layout passes, the horizontal one first.
class LayoutController {
public:
    /// May run more than once a pass.
    virtual void applyLayout(Axis axis) = 0;
    /// False for one that sizes its own node.
    virtual bool arrangesChildren() const { return false; }

protected:
    ~LayoutController() = default;
};

/// Layout runs once a frame before drawing, and only for what was marked.
namespace Layout {

void markForRebuild(RectTransform& rect);
/// Lays out the rectangle and all that is marked inside it, inside the call.
void rebuildNow(RectTransform& rect);
/// Lays out all that is marked.
void flush();
/// How many layouts were rebuilt since the process began.
int64_t rebuildCount();

/// What the enabled sources of the node agree on; nothing is negative, and `preferred` is at least `min`.
LayoutSizes sizesOf(const RectTransform& rect, Axis axis);

} // namespace Layout

/// A UI component whose coming and going calls for a new layout.
class LayoutBehaviour : public UIBehaviour {
public:
    void setLayoutDirty();

protected:
    void onEnable() override { setLayoutDirty(); }
    void onDisable() override { Layout::markForRebuild(rectTransform()); }
};

/// Overrides the sizes that the node's other components ask for. Call `setLayoutDirty` after changing a field.
class LayoutElement final : public LayoutBehaviour, public LayoutSource {
public:
    /// Width and height; a negative one is left to the others.
    Vector2 min{-1, -1}, preferred{-1, -1}, flexible{-1, -1};
    /// The parent's layout leaves the node where it is.
    bool ignoreLayout = false;
    QEL_FIELDS(min, preferred, flexible, ignoreLayout)

    LayoutSizes layoutSizes(Axis axis) override;
    int layoutPriority() const override { return 1; }
};

/// Gives its rectangle the preferred size of the node's content.
class SizeFitter final : public LayoutBehaviour, public LayoutController {
public:
    bool width = false, height = false;
    QEL_FIELDS(width, height)

    void applyLayout(Axis axis) override;
};

/// Records which component sets a rectangle's properties, which others should then leave alone.
class DrivenRects {
public:
    enum Property : unsigned {
        AnchoredPosition = 1,
        Anchors = 2,
        SizeDeltaX = 4,
        SizeDeltaY = 8,
        SizeDelta = SizeDeltaX | SizeDeltaY,
        Scale = 16,
    };

    void add(Handle<RectTransform> rect, unsigned properties) { entries_.emplace_back(rect, properties); }
    void clear() { entries_.clear(); }
    unsigned propertiesOf(Handle<RectTransform> rect) const;

private:
    std::vector<std::pair<Handle<RectTransform>, unsigned>> entries_;
};

} // namespace kestrum
