/*
 * Places a number below its target, then lifts and scales it by the share of its life that has
 * passed. The release time is not stored here: the caller passes it in to move the number and to
 * test whether a later value may join it.
 */
#include "game/components/effects/indicator.h"

#include "platform/engine/scene/transform.h"

namespace game {

void Indicator::init(std::int32_t value, Vector2 position, EntityRef entity, IndicatorType indicatorType) {
    targetPosition_ = {position.x, position.y, 0};
    position_ = targetPosition_ - Vector3{0, travelUpDistance, 0};
    value_ = value;
    entityRef_ = entity;
    indicatorType_ = indicatorType;
    transform().setPosition(position_);
    refreshText();
}

void Indicator::update(float releaseAt, float now) {
    // With a duration of 2 s and 1.5 s left, f is 0.25: the rise ends here, as 4 * f is 1, and the
    // scale is sin(π/4), about 0.71.
    const float f = 1 - (releaseAt - now) / duration_.seconds();
    transform().setLocalScale(Vector3::one * std::sin(f * math::pi));
    transform().setPosition(Vector3::lerp(position_, targetPosition_, 4 * f));
}

bool Indicator::canAddTo(EntityRef entity, IndicatorType indicatorType, float releaseAt, float now,
                         float combineTime) const {
    return entity == entityRef_ && entity != EntityRef() &&
           GameConfigSections::Indicators::samePurpose(indicatorType, indicatorType_) &&
           std::abs(releaseAt - (now + duration_.seconds())) < combineTime;
}

void Indicator::addValues(std::int32_t value) {
    value_ += value;
    refreshText();
}

void Indicator::refreshText() { text->setText(format(template_, value_)); }

} // namespace game
