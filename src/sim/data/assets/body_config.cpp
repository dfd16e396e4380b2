/*
 * Turns the configured shape, mass and material into a physics body, and estimates an inertia from
 * the same shape.
 */
#include "sim/data/assets/body_config.h"

#include "platform/lockstep/math/geometry.h"
#include "platform/lockstep/physics/body.h"
#include "sim/values/out_of_range.h"

namespace detrix {

void DynamicBodyConfig::applyDynamic(DynamicBody& body) const { body.initDynamic(shape.createShape(), mass, material); }

void DynamicBodyConfig::applyKinematic(DynamicBody& body) const { body.initKinematic(shape.createShape(), material); }

FP DynamicShapeConfigExts::getInertia(const DynamicShapeConfig& config, FP mass) {
    // A circle of mass 2 and radius 3 gives 18. `failUnknownValue` must not return, because no
    // value follows it.
    switch (config.type) {
        case DynamicShapeType::Circle: return mass * config.radius * config.radius;
        case DynamicShapeType::Polygon: return mass * polygonArea(config.polygon->vertices);
        case DynamicShapeType::Box: return config.extents.sqrMagnitude();
        default: failUnknownValue("type", config.type);
    }
}

} // namespace detrix
