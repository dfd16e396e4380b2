/*
 * Measures and places the children of rows, columns and grids, one axis at a time. Measuring
 * collects the children that take part and stores their combined size with the padding; placing
 * then works on that same collected list, so it has to come after. Rows and columns grow children
 * from min towards preferred and share what is left by flexible weight, while grids put them into
 * equal cells. A grid that wraps by width counts its rows from the settled width, so the
 * horizontal pass must come first.
 */
#include "platform/engine/ui/layout/layout_group.h"

#include <algorithm>

namespace kestrum {
namespace {

bool takesPart(const SceneNode& child) {
    if (!child.activeInHierarchy()) return false;
    const auto element = child.getComponent<LayoutElement>();
    return !(element && element->enabled() && element->ignoreLayout);
}

// Rounds up: 7 children by 3 make 3 lines, the last one partly filled.
int dividedUp(int count, int by) { return (count + by - 1) / by; }

} // namespace

void LayoutGroup::measure(Axis axis) {
    children_.clear();
    for (const auto* child : node().childPointers()) {
        auto* rect = RectTransform::of(*child);
        if (rect && takesPart(*child)) children_.emplace_back(rect);
    }
    const auto inner = measureChildren(axis);
    const float around = padding.total()[indexOf(axis)];
    // Padding is a length and adds to min and preferred; flexible is a weight and stays as it is.
    measured_[indexOf(axis)] = {inner.min + around, inner.preferred + around, inner.flexible};
}

float LayoutGroup::room(Axis axis) const { return padding.shrink(rectTransform().rect()).size()[indexOf(axis)]; }

// Fractions count from the bottom but the result from the top, hence the 1 - y. With 200 of room,
// a size of 50, 10 of left padding and `Center`, the start is 10 + 150 * 0.5 = 85. Content larger
// than the room makes `spare` negative and sticks out on the side away from the alignment.
float LayoutGroup::startOf(Axis axis, float size) const {
    const float spare = room(axis) - size;
    const auto fraction = fractionOf(align);
    return axis == Axis::Horizontal ? padding.left + spare * fraction.x : padding.top + spare * (1 - fraction.y);
}

void LayoutGroup::placeChild(RectTransform& child, Axis axis, float start, float size) {
    child.setInsetAndSizeFromParentEdge(axis == Axis::Horizontal ? Edge::Left : Edge::Top, start, size);
}

LayoutSizes LinearLayout::sizesOf(const RectTransform& child, Axis axis) const {
    const auto rule = axis == Axis::Horizontal ? childWidth : childHeight;
    if (rule == ChildSize::Own) {
        // Min equals preferred here, so the child neither shrinks nor grows.
        const float size = child.rect().size()[indexOf(axis)];
        return {size, size, 0};
    }
    auto sizes = Layout::sizesOf(child, axis);
    // A larger weight set on the child is kept.
    if (rule == ChildSize::Expand) sizes.flexible = std::max(sizes.flexible, 1.f);
    return sizes;
}

LayoutSizes LinearLayout::measureChildren(Axis axis) const {
    const bool along = axis == direction_;
    // The size is unsigned, so subtracting 1 from an empty list would wrap round.
    const float gaps = along && !children_.empty() ? spacing * static_cast<float>(children_.size() - 1) : 0;
    // Along the direction sizes add up, across it the largest counts: 40 and 60 with spacing 10
    // need 110 along and 60 across.
    const auto combine = [&](float& total, float one) { total = along ? total + one : std::max(total, one); };
    LayoutSizes total{gaps, gaps, 0};
    for (const auto child : children_) {
        const auto sizes = sizesOf(*child, axis);
        combine(total.min, sizes.min);
        combine(total.preferred, sizes.preferred);
        combine(total.flexible, sizes.flexible);
    }
    return total;
}

void LinearLayout::applyLayout(Axis axis) { axis == direction_ ? placeAlong() : placeAcross(axis); }

void LinearLayout::placeAlong() {
    const auto total = measureChildren(direction_);
    const float available = room(direction_);
    // The same growth goes to all children: with totals of min 100 and preferred 200 in a room of
    // 150 it is 0.5, and a child between 30 and 70 gets 50. The gaps are part of both totals.
    const float growth = math::inverseLerp(total.min, total.preferred, available);
    // Without a flexible child the leftover isn't shared out, and `startOf` uses it for alignment.
    const float spare = total.flexible > 0 ? std::max(0.f, available - total.preferred) : 0;
    float start = startOf(direction_, math::lerp(total.min, total.preferred, growth) + spare);
    for (const auto child : children_) {
        const auto sizes = sizesOf(*child, direction_);
        const float share = spare > 0 ? spare * sizes.flexible / total.flexible : 0;
        const float size = math::lerp(sizes.min, sizes.preferred, growth) + share;
        placeChild(*child, direction_, start, size);
        start += size + spacing;
    }
}

void LinearLayout::placeAcross(Axis axis) {
    const float available = room(axis);
    for (const auto child : children_) {
        const auto sizes = sizesOf(*child, axis);
        // Min wins even over the room: with 80 available, a min of 100 gives 100, while a min of
        // 20 and a preferred 120 give 80.
        const float size = std::max(sizes.min, sizes.flexible > 0 ? available : std::min(available, sizes.preferred));
        placeChild(*child, axis, startOf(axis, size), size);
    }
}

// `rows` takes precedence over `columns`.
int GridLayout::cellCount(Axis axis) const {
    const int count = static_cast<int>(children_.size());
    if (count == 0) return 0;
    if (rows > 0) return axis == Axis::Vertical ? std::min(rows, count) : dividedUp(count, rows);
    // n cells have n - 1 gaps, so one more gap makes the division exact: 320 of room with cells of
    // 100 and gaps of 10 gives 330 / 110 = 3. The small addend keeps rounding from losing a column
    // that just fits.
    const int fitting = math::floorToInt((room(Axis::Horizontal) + spacing.x + 0.001f) / (cellSize.x + spacing.x));
    const int across = math::clamp(columns > 0 ? columns : fitting, 1, count);
    return axis == Axis::Horizontal ? across : dividedUp(count, across);
}

float GridLayout::extent(Axis axis, int cells) const {
    const int i = indexOf(axis);
    return cells > 0 ? (cellSize[i] + spacing[i]) * static_cast<float>(cells) - spacing[i] : 0;
}

LayoutSizes GridLayout::measureChildren(Axis axis) const {
    const float size = extent(axis, cellCount(axis));
    const bool canWrap = axis == Axis::Horizontal && columns <= 0 && rows <= 0;
    // Columns that can wrap need no more than one cell of width, and none without children.
    return {canWrap ? std::min(size, cellSize.x) : size, size, 0};
}

void GridLayout::applyLayout(Axis axis) {
    const int i = indexOf(axis);
    const auto filledFirst = rows > 0 ? Axis::Vertical : Axis::Horizontal;
    const int run = cellCount(filledFirst);
    const float start = startOf(axis, extent(axis, cellCount(axis)));
    for (int index = 0; const auto child : children_) {
        // With runs of 3, index 4 is the second cell of the second line. An empty grid has a run
        // of 0, but then the loop body isn't entered.
        const int cell = axis == filledFirst ? index % run : index / run;
        placeChild(*child, axis, start + (cellSize[i] + spacing[i]) * static_cast<float>(cell), cellSize[i]);
        ++index;
    }
}

} // namespace kestrum
