#pragma once

#include "platform/lockstep/session/tick_input.h"

namespace lockstep {

class Command;
class CommandSerializer;

/// What the session needs of a game's state, and what it tells the state about the tick being simulated.
class FrameBase {
public:
    FrameBase() = default;
    FrameBase(const FrameBase&) = delete;
    FrameBase& operator=(const FrameBase&) = delete;
    virtual ~FrameBase() = default;

    virtual std::uint64_t CalculateChecksum() const = 0;
    /// Takes over the game's state from `other`, a frame of the same game. See also `overwriteWith`.
    virtual void CopyFrom(const FrameBase& other) = 0;
    /// Drops what belongs to the last step only, such as its events.
    virtual void Reset() = 0;
    virtual Bytes Serialize() const = 0;
    /// `bytes` may come from a stranger: throw when they are not a valid state.
    virtual void Deserialize(ByteView bytes) = 0;

    /// The tick that produced this state; 0 before the first.
    std::int32_t Number() const { return inputs_.tick; }
    void setNumber(std::int32_t number) { inputs_.tick = number; }
    /// Whether the tick was simulated with the agreed inputs of all players, and so is final.
    bool IsVerified() const { return verified_; }

    /// A slot outside 0 to 7 throws; one that the match does not use has no bytes and no flags.
    ByteView rawInput(int slot) const { return input(slot).data.bytes(); }
    InputFlags inputFlags(int slot) const { return input(slot).flags; }
    /// The command or join data that arrived with this tick, told apart by `InputFlags::Command`; usually empty.
    ByteView rawMessage(int slot) const { return input(slot).messageBytes(); }
    /// Null when the slot sent no command for this tick.
    const Command* GetPlayerCommand(int slot) const;
    const DeterministicTickInputSet& tickInputs() const { return inputs_; }

    /// `Reset`, `CopyFrom`, and the other frame's number, status and inputs.
    void overwriteWith(const FrameBase& other);
    /// Makes this the frame of `inputs.tick`, ready to be simulated. An unreadable command is logged and dropped.
    void beginTick(const DeterministicTickInputSet& inputs, bool verified, const CommandSerializer& commands);

private:
    const DeterministicTickInput& input(int slot) const;

    DeterministicTickInputSet inputs_;
    std::shared_ptr<const Command> commands_[maxPlayers];
    bool verified_ = true;
};

} // namespace lockstep
