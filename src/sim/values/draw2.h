#pragma once

#include <functional>

#include "platform/lockstep/math/fp_vector.h"
#include "sim/values/colors.h"

/// Debug drawing in simulation space. Nothing is drawn until a client installs its callbacks. Durations are seconds.
namespace detrix::Draw2 {

struct DebugLine {
    FPVector2 start, end;
    UColor color;
    float duration = 0;
};

struct DebugCircle {
    FPVector2 position;
    FP radius;
    UColor color;
    float duration = 0;
};

/// Call while no match runs. The callbacks run on the simulation's thread; empty ones switch drawing off.
void Init(std::function<void(const DebugLine&)> drawLine, std::function<void(const DebugCircle&)> drawCircle);

using LineFn = void (*)(FPVector2 start, FPVector2 end, UColor color, float duration);

void Line(FPVector2 start, FPVector2 end, UColor color = Colors::cyan, float duration = 0);
void Circle(FPVector2 position, FP radius, UColor color = Colors::cyan, float duration = 0);
/// A box that reaches `width` to either side of the segment.
void LineBox(FPVector2 start, FPVector2 end, FP width, UColor color = Colors::cyan, float duration = 0);
/// `height` and `width` size the head.
void Arrow(FPVector2 position, FPVector2 direction, UColor color = Colors::cyan, float duration = 0, LineFn line = Line,
           Option<FP> height = None, Option<FP> width = None);
/// The edges, with dots on the centre and the corners.
void RectangleEdges(FPVector2 position, FPVector2 extents, FP rotation, UColor color = Colors::cyan,
                    float duration = 0);
void RectangleEdges(FPVector2 position, FP radius, FP rotation, UColor color = Colors::cyan);

} // namespace detrix::Draw2
