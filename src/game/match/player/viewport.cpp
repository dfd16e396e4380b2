/*
 * Answers from the shown character when there is one: its view gives the live position, and a view
 * matches only by address, not by player id.
 */
#include "game/match/player/viewport.h"

#include "game/character/character_view.h"

namespace game {

Vector2 Viewport::position() const {
    const auto* shown = kestrumCharacter();
    return shown ? shown->binding->position().xy() : data.unsafeGetRight().position;
}

bool isCurrentPlayer(const Option<Viewport>& viewport, const CharacterView& character) {
    const auto* shown = viewport ? viewport.get().kestrumCharacter() : nullptr;
    return shown && shown->binding.get() == &character;
}

} // namespace game
