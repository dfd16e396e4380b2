#pragma once

#include "game/components/entity_ref_component.h"
#include "platform/engine/render/components/sprite_renderer.h"

namespace game {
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
