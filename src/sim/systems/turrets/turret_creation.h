#pragma once

#include "sim/state/entities/entity_ref.h"
#include "sim/state/fwd.h"

namespace detrix {

/// Mounts a turret on a body that was built during the match, and scales the body's hit points for `maybeOwner`.
void createTurret(Frame& f, AnchorableBody& body, EntityRefCharacter maybeOwner, int32_t maxHP);

/// Starts a new turret's sweep at a random angle, in a random direction.
void initTurretState(Frame& f, Turret& turret);

} // namespace detrix
