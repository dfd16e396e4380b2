#pragma once

#include "game/base.h"
#include "platform/lockstep/physics/shape.h"

/// Points are relative to the shape's centre, and one on the border is inside.
namespace game::MathUtils {

bool pointOutsideCircle(FP radius, FPVector2 point);
bool pointOutsideBox(FPVector2 extents, FPVector2 point);
/// Throws for a polygon.
bool pointOutside(const DynamicShapeConfig& shape, FPVector2 point);

} // namespace game::MathUtils
