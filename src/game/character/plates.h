#pragma once

#include <functional>
#include <span>

#include "core/math/rect.h"
#include "game/base.h"
#include "platform/engine/scene/handle.h"
#include "platform/engine/ui/layout/rect_transform.h"

namespace game {

class CharacterBinding;

/// Where the character's name shows, in world units (y up), as wide as its letters are, with the marks over it (the
/// local player's); none while it is hidden.
Option<Rect> shownName(CharacterBinding& binding);

/// The node that holds the name, the bars and the badge over the character: the name's parent; null without a name.
RectTransform* plateOf(CharacterBinding& binding);

/// Where the character's plate shows, in world units (y up): its name as `shownName` gives it, with the bars and the
/// badge under it; none while the name is hidden.
Option<Rect> shownPlate(CharacterBinding& binding);

/// Lifts plates clear of one another, so that characters who stand close keep readable names and bars of their own: in
/// the given order, each plate rises above every plate placed before it that it would cover, and one that covers none
/// stands at its own place over its character. The order is kept from frame to frame, so that two plates level with
/// each other never swap. A plate that would rise out of `room` (world units, y up: what the picture shows below its
/// top display), or whose own place is out of it, takes instead the nearest free place inside it beside a plate placed
/// before, at that plate's height or above it, never lower than its own place or, for one whose own place is out of
/// the room, than the room's top lets it be; with no such place it stays where it rose to.
void liftCoveredPlates(std::span<const Handle<CharacterBinding>> bindings, Option<Rect> room);
/// The same in the room that `setPlateRoom` gives, as each frame does.
void liftCoveredPlates(std::span<const Handle<CharacterBinding>> bindings);

/// What the plates of the match's characters may rise into (see `liftCoveredPlates`), asked once a frame; none lets
/// them rise anywhere. The match sets it and sets none when it ends.
void setPlateRoom(std::function<Option<Rect>()> room);

} // namespace game
