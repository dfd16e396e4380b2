/*
 * Turns a position and a colour into the arrow's angle, tint and visibility.
 */
#include "game/character/objective_indicator.h"

namespace game {

void ObjectiveIndicatorBinding::pointAt(const Option<UpdateArgs>& maybeArgs) const {
    if (!maybeArgs) return renderer->setEnabled(false);
    const Vector2 delta = maybeArgs.get().position - transform().position().xy();
    renderer->setEnabled(delta.sqrMagnitude() >= distanceThreshold * distanceThreshold);
    renderer->color = maybeArgs.get().color;
    // A target equally far right and up gives 45 degrees.
    transform().setLocalEulerAngles({0, 0, std::atan2(delta.y, delta.x) * math::rad2Deg});
}

} // namespace game
