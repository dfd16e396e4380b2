#pragma once

#include "platform/engine/ui/layout/layout.h"

namespace kestrum {

/// Arranges the active children in sibling order. Call `setLayoutDirty` after changing a field.
class LayoutGroup : public LayoutBehaviour, public LayoutSource, public LayoutController {
public:
    Insets padding;
    /// Where the children gather when they don't fill the rectangle.
    Alignment align = Alignment::TopLeft;
    QEL_FIELDS(padding, align)

    /// Gathers the children's sizes, which are up to date by then.
    void measure(Axis axis);
    LayoutSizes layoutSizes(Axis axis) override { return measured_[indexOf(axis)]; }
    bool arrangesChildren() const override { return true; }

protected:
    /// Without the padding.
    virtual LayoutSizes measureChildren(Axis axis) const = 0;
    void onTransformChildrenChanged() override { setLayoutDirty(); }

    /// The rectangle's size inside the padding.
    float room(Axis axis) const;
    /// The distance from the left or top edge at which something of that size is aligned.
    float startOf(Axis axis, float size) const;
    static void placeChild(RectTransform& child, Axis axis, float start, float size);

    std::vector<Handle<RectTransform>> children_;

private:
    LayoutSizes measured_[2];
};

/// What a row or column does with one side of its children.
enum class ChildSize {
    /// They keep their size.
    Own,
    /// They get what they ask for, as far as there is room.
    Preferred,
    /// They also share the room that is left.
    Expand,
};
QEL_ENUM_NAMES(ChildSize, Own, Preferred, Expand)

class LinearLayout : public LayoutGroup {
public:
    float spacing = 0;
    ChildSize childWidth = ChildSize::Own, childHeight = ChildSize::Own;
    QEL_DERIVED_FIELDS(LayoutGroup, spacing, childWidth, childHeight)

    void applyLayout(Axis axis) override;

protected:
    explicit LinearLayout(Axis direction) : direction_(direction) {}
    LayoutSizes measureChildren(Axis axis) const override;

private:
    LayoutSizes sizesOf(const RectTransform& child, Axis axis) const;
    void placeAlong();
    void placeAcross(Axis axis);

    Axis direction_;
};

/// Left to right.
class HorizontalLayout final : public LinearLayout {
public:
    HorizontalLayout() : LinearLayout(Axis::Horizontal) {}
};

/// Top to bottom.
class VerticalLayout final : public LinearLayout {
public:
    VerticalLayout() : LinearLayout(Axis::Vertical) {}
};

/// Cells of one size, filled row by row; with `rows` set, column by column.
class GridLayout final : public LayoutGroup {
public:
    Vector2 cellSize{100, 100};
    Vector2 spacing;
    /// With both 0 there are as many columns as fit.
    int columns = 0, rows = 0;
    QEL_DERIVED_FIELDS(LayoutGroup, cellSize, spacing, columns, rows)

    void applyLayout(Axis axis) override;

protected:
    LayoutSizes measureChildren(Axis axis) const override;

private:
    int cellCount(Axis axis) const;
    float extent(Axis axis, int cells) const;
};

} // namespace kestrum
