/*
 * Overwrites each character's weapon rotation from its input on every run, so no earlier aim is
 * kept.
 */
#include "sim/systems/flow/input_apply_system.h"

#include "sim/state/frame.h"

namespace detrix {

void InputApplySystem::GameUpdate(Frame& f) {
    for (Character& character : f.GetAllCharacters()) {
        character.weaponRotation = f.input(character).weaponRotation(f.gameConfig());
    }
}

} // namespace detrix
