#pragma once

#include "game/base.h"
#include "platform/engine/render/components/sprite_renderer.h"

namespace game {

/// An arrow on a character that turns its x axis towards an objective.
class ObjectiveIndicatorBinding final : public SceneComponent {
public:
    struct UpdateArgs {
        Vector2 position;
        Color color;
        QEL_RECORD(UpdateArgs, position, color)
    };

    Handle<SpriteRenderer> renderer;
    /// Nearer than this, the arrow hides.
    float distanceThreshold = 10;
    QEL_FIELDS(renderer, distanceThreshold)

    /// None hides it.
    void pointAt(const Option<UpdateArgs>& maybeArgs) const;
};

} // namespace game
