/*
 * Passes debug shapes and lines on to the drawing and logging services, each behind its own
 * switch. The circle and arrow helpers build on one another, so the switch and the multiplier are
 * applied once, in the innermost call.
 */
#include "sim/data/assets/debugging_settings.h"

#include "platform/lockstep/physics/shape.h"
#include "platform/lockstep/session/log.h"
#include "sim/values/draw2.h"

namespace detrix {

void DebuggingSettings::Draw::circleDiameter(FPVector2 position, FP diameter) const {
    // The multiplier acts on the diameter before it is halved: a diameter of 4 with a multiplier
    // of 3 draws a radius of 6.
    if (enabled) Draw2::Circle(position, diameter * multiplier / 2, color, duration);
}

void DebuggingSettings::Draw::circleRadius(FPVector2 position, FP radius) const {
    circleDiameter(position, radius * 2);
}

void DebuggingSettings::Draw::arrow(FPVector2 position, FPVector2 direction) const {
    if (enabled) Draw2::Arrow(position, direction * multiplier, color, duration);
}

// The multiplier stretches the arrow past its target: from (1, 1) to (3, 1) with a multiplier of
// 2, the tip lands at (5, 1).
void DebuggingSettings::Draw::arrow2(FPVector2 position, FPVector2 target) const { arrow(position, target - position); }

void DebuggingSettings::Draw::line(FPVector2 start, FPVector2 end) const {
    if (enabled) Draw2::Line(start, end, color, duration);
}

void DebuggingSettings::Draw::lineBox(FPVector2 start, FPVector2 end, FP width) const {
    if (enabled) Draw2::LineBox(start, end, width * multiplier, color, duration);
}

void DebuggingSettings::Draw::rectangleWithEdges(FPVector2 position, FPVector2 extents, FP rotation) const {
    if (enabled) Draw2::RectangleEdges(position, extents, rotation, color, duration);
}

void DebuggingSettings::Draw::shape(FPVector2, FP, const DynamicShape& shape) const {
    if (enabled && shape.type == DynamicShapeType::Polygon)
        gameLog().warn("Don't know how to debug draw polygons yet!");
}

void DebuggingSettings::Log::log(std::string_view line) const {
    if (shouldLog) gameLog().info(line);
}

} // namespace detrix
