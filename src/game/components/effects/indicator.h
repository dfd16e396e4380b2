#pragma once

#include "core/data/duration.h"
#include "game/components/entity_ref_component.h"
#include "platform/engine/text/text_block.h"
#include "progression/data/assets/game_config_sections.h"

namespace game {

/// A floating number over something that was damaged or healed: it rises for a quarter of its life, and grows and
/// shrinks over the whole of it.
class Indicator final : public SceneComponent {
public:
    Handle<TextBlock> text;
    /// Formats the value; the default shows it without decimals.
    std::string template_ = "{0:0}";
    /// How far it rises, in units.
    float travelUpDistance = 1.5f;
    QEL_FIELDS(required(text), template_, duration_, travelUpDistance)

    /// Starts below `position` and rises to it.
    void init(std::int32_t value, Vector2 position, EntityRef entity, IndicatorType indicatorType);
    /// `releaseAt` and `now` are engine seconds.
    void update(float releaseAt, float now);
    /// Whether a new number may join this one: of the same entity, which is not the empty one, and of the same purpose,
    /// and due to go within `combineTime` seconds of the time the new one would.
    bool canAddTo(EntityRef entity, IndicatorType indicatorType, float releaseAt, float now, float combineTime) const;
    void addValues(std::int32_t value);

    /// How long it shows.
    qel::lib::Duration duration() const { return duration_; }
    std::int32_t value() const { return value_; }
    EntityRef entityRef() const { return entityRef_; }
    IndicatorType indicatorType() const { return indicatorType_; }

private:
    void refreshText();

    qel::lib::Duration duration_;
    Vector3 position_, targetPosition_;
    EntityRef entityRef_;
    std::int32_t value_ = 0;
    IndicatorType indicatorType_{};
};

} // namespace game
