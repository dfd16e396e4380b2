/*
 * Walks the characters, not the players, so a command from a player not yet tied to a character
 * raises nothing. Characters without a player or a command are passed over.
 */
#include "sim/systems/flow/command_signaler_system.h"

#include "sim/state/frame.h"
#include "sim/state/signals/signals.h"

namespace detrix {

void CommandSignalerSystem::Update(Frame& f) {
    for (const Character& character : f.GetAllCharacters()) {
        const Option<int32_t> player = character.type.isAssignedPlayer();
        const Command* command = player ? f.GetPlayerCommand(player.get()) : nullptr;
        if (command) f.Signals().CommandArrived(player.get(), *command);
    }
}

} // namespace detrix
