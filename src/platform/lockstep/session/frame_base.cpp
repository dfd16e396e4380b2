/*
 * Keeps a tick's inputs, decoded commands and verified flag beside the game's state. `beginTick`
 * installs them before a step, and `overwriteWith` copies them from another frame.
 */
#include "platform/lockstep/session/frame_base.h"

#include <algorithm>

#include "core/errors.h"
#include "core/text/format.h"
#include "platform/lockstep/session/command.h"
#include "platform/lockstep/session/log.h"

namespace lockstep {

const DeterministicTickInput& FrameBase::input(int slot) const {
    checkIndex(slot, maxPlayers);
    return inputs_.inputs[slot];
}

const Command* FrameBase::GetPlayerCommand(int slot) const {
    checkIndex(slot, maxPlayers);
    return commands_[slot].get();
}

void FrameBase::overwriteWith(const FrameBase& other) {
    Reset();
    CopyFrom(other);
    inputs_ = other.inputs_;
    // Copies the pointers, so both frames share the same immutable commands and nothing is decoded
    // again.
    std::ranges::copy(other.commands_, commands_);
    verified_ = other.verified_;
}

void FrameBase::beginTick(const DeterministicTickInputSet& inputs, bool verified, const CommandSerializer& commands) {
    inputs_ = inputs;
    verified_ = verified;
    for (int slot = 0; slot < maxPlayers; ++slot) {
        // A reused frame may still hold an earlier tick's command. Clearing it first leaves null
        // when the slot sends none or decoding throws.
        if (commands_[slot]) commands_[slot].reset();
        if (!hasFlag(inputs.inputs[slot].flags, InputFlags::Command)) continue;
        try {
            commands_[slot] = commands.read(rawMessage(slot));
        } catch (const std::exception& error) {
            networkLog().error(format("Dropped a command of player {0}: {1}", slot, error.what()));
        }
    }
}

} // namespace lockstep
