/*
 * Tests a point against a circle, a box, or whichever of them a shape's configuration names.
 */
#include "game/utils/math_utils.h"

#include "platform/lockstep/math/fp_math.h"
#include "sim/values/out_of_range.h"

namespace game {

// Comparing squares avoids a root: for radius 5 and point (3, 4), 25 > 25 is false, so the point
// is inside.
bool MathUtils::pointOutsideCircle(FP radius, FPVector2 point) { return point.sqrMagnitude() > radius * radius; }

bool MathUtils::pointOutsideBox(FPVector2 extents, FPVector2 point) {
    // Extents are half sizes: an x extent of 2 spans -2 to 2.
    return FPMath::abs(point.x) > extents.x || FPMath::abs(point.y) > extents.y;
}

bool MathUtils::pointOutside(const DynamicShapeConfig& shape, FPVector2 point) {
    switch (shape.type) {
        case DynamicShapeType::None: return true;
        case DynamicShapeType::Circle: return pointOutsideCircle(shape.radius, point);
        case DynamicShapeType::Box: return pointOutsideBox(shape.extents, point);
        case DynamicShapeType::Polygon: fail<NotSupportedException>("No support for polygon shapes yet!");
    }
    failUnknownValue("shape", shape.type);
}

} // namespace game
