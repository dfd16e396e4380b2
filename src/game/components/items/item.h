#pragma once

#include "game/base.h"
#include "platform/engine/render/components/sprite_renderer.h"
#include "sim/state/entities/entity_ref.h"

namespace game {

/// A view of one simulated entity.
class EntityRefSceneComponent : public SceneComponent {
public:
    EntityRef entityRef;
};

namespace components {

class Item : public EntityRefSceneComponent {
public:
    Handle<SpriteRenderer> renderer;
    QEL_FIELDS(renderer)
};

} // namespace components

/// The one view that serves all ordinary items.
class ItemOnScene final : public components::Item {};

} // namespace game
