/*
 * Breaks debug shapes down into lines and circles and hands these to the installed callbacks.
 * Boxes and arrows reach the callbacks through `Line` and `Circle`, which do nothing while their
 * callback is empty, so the shapes need no check of their own.
 */
#include "sim/values/draw2.h"

#include <array>

#include "sim/values/fp_exts.h"

namespace detrix::Draw2 {
namespace {

struct Callbacks {
    std::function<void(const DebugLine&)> drawLine;
    std::function<void(const DebugCircle&)> drawCircle;
};

Callbacks& callbacks() {
    // Never destroyed, so a draw call made while the program's statics are torn down still finds
    // it.
    static auto& installed = *new Callbacks;
    return installed;
}

void outline(const std::array<FPVector2, 4>& corners, UColor color, float duration) {
    // The remainder closes the shape by joining corner 3 to corner 0.
    for (std::size_t i = 0; i < corners.size(); ++i)
        Line(corners[i], corners[(i + 1) % corners.size()], color, duration);
}

} // namespace

void Init(std::function<void(const DebugLine&)> drawLine, std::function<void(const DebugCircle&)> drawCircle) {
    callbacks() = {std::move(drawLine), std::move(drawCircle)};
}

void Line(FPVector2 start, FPVector2 end, UColor color, float duration) {
    if (callbacks().drawLine) callbacks().drawLine({start, end, color, duration});
}

void Circle(FPVector2 position, FP radius, UColor color, float duration) {
    if (callbacks().drawCircle) callbacks().drawCircle({position, radius, color, duration});
}

void LineBox(FPVector2 start, FPVector2 end, FP width, UColor color, float duration) {
    // `width` is half the box's breadth: a segment 4 long with a width of 1 gives a box of 4 by 2.
    const FPVector2 side = FPVector2Exts::rotate90(end - start).normalized() * width;
    outline({start + side, end + side, end - side, start - side}, color, duration);
}

void Arrow(FPVector2 position, FPVector2 direction, UColor color, float duration, LineFn line, Option<FP> height,
           Option<FP> width) {
    // A zero vector has no heading to point the head along.
    if (direction == FPVector2::zero) return;
    const FPVector2 tip = position + direction;
    const FPVector2 along = direction.normalized();
    // The defaults give an equilateral head: 0.1 × √3 high and 0.1 to either side makes all three
    // edges 0.2 long.
    const FPVector2 headBase = tip - along * height.getOrElse(0.1_fp * FPMath::sqrt(3));
    const FPVector2 side = FPVector2Exts::rotate90(along) * width.getOrElse(0.1_fp);
    line(position, tip, color, duration);
    line(tip, headBase + side, color, duration);
    line(tip, headBase - side, color, duration);
}

void RectangleEdges(FPVector2 position, FPVector2 extents, FP rotation, UColor color, float duration) {
    const BoxCorners box = FPVector2Exts::extentsPoints(extents, position, rotation);
    for (const FPVector2 point : {position, box.bottomLeft, box.bottomRight, box.topLeft, box.topRight})
        Circle(point, 0.1_fp, color, duration);
    // Goes round the box, top right before top left; in the order of `BoxCorners` the outline
    // would cross itself.
    outline({box.bottomLeft, box.bottomRight, box.topRight, box.topLeft}, color, duration);
}

void RectangleEdges(FPVector2 position, FP radius, FP rotation, UColor color) {
    RectangleEdges(position, {radius, radius}, rotation, color);
}

} // namespace detrix::Draw2
