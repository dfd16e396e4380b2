#pragma once

#include "game/base.h"
#include "platform/engine/scene/component.h"
#include "sim/state/entities/entity_ref.h"

namespace game {

/// A view of one simulated entity.
class EntityRefSceneComponent : public SceneComponent {
public:
    EntityRef entityRef;
};

} // namespace game
