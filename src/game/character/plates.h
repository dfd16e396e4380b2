#pragma once

#include <span>

#include "core/math/rect.h"
#include "game/base.h"
#include "platform/engine/scene/handle.h"

namespace game {

class CharacterBinding;

/// Where the character's name shows, in world units (y up), as wide as its letters are, with the marks over it (the
/// local player's); none while it is hidden.
Option<Rect> shownName(CharacterBinding& binding);

/// Lifts names clear of one another, so that characters who stand close keep readable names: in the given order, each
/// name rises above every name placed before it that it would cover, and one that covers none stands at its own place
/// over its character. The order is kept from frame to frame, so that two names level with each other never swap.
void liftCoveredNames(std::span<const Handle<CharacterBinding>> bindings);

} // namespace game
