#pragma once

#include <deque>
#include <map>

#include "platform/lockstep/session/online/communicator.h"
#include "platform/lockstep/session/online/match_clock.h"
#include "platform/lockstep/session/online/protocol.h"

namespace lockstep {

/// A client's half of the conversation with the arbiter: local inputs go in, confirmed ticks come out in order.
class ArbiterLink {
public:
    ArbiterLink(ICommunicator& communicator, const DeterministicSessionConfig& config, protocol::Join join);

    /// Reads all waiting packets; an invalid one is logged and dropped.
    void receive();
    /// Sends a packet if one is due.
    void send();
    void leave();

    /// Whether the arbiter has seated this client and announced the start.
    bool started() const { return started_; }
    /// Why the arbiter turned this client away; empty unless it did.
    const std::string& refusal() const { return refusal_; }
    /// Why the way to the arbiter is gone; empty while it is there.
    std::string connectionFailure() const { return communicator_.failure(); }
    int firstSlot() const { return firstSlot_; }
    const MatchClock& clock() const { return clock_; }
    /// Local time in seconds.
    double now() const { return communicator_.now() - createdAt_; }

    /// The first tick that has no local input yet and is not already fixed without one.
    std::int32_t nextInputTick() const;
    /// One input for each local player, for `nextInputTick`.
    void addInputs(std::span<const DeterministicTickInput> inputs);
    void addMessage(protocol::Message message);
    void addChecksum(std::int32_t tick, std::uint64_t checksum);

    std::int32_t receivedTick() const { return receivedTick_; }
    bool hasConfirmed() const { return !confirmed_.empty(); }
    const DeterministicTickInputSet& takeConfirmed();
    /// The likeliest inputs of a tick after the confirmed ones: ours as polled, the others' repeated.
    const DeterministicTickInputSet& guess(std::int32_t tick);
    /// A disagreement that has not been taken yet.
    Option<ChecksumError> takeChecksumError();

private:
    struct OutgoingChecksum {
        protocol::TickChecksum entry;
        int sendsLeft = 0;
    };

    void read(ByteView packet);
    void readTicks(BitStream& stream);
    void confirm(DeterministicTickInputSet set);
    void noteEcho(const protocol::Ticks& ticks);
    void dropAcknowledged(std::uint32_t receivedMessages);
    void writeInput();
    std::int32_t inputTicks() const;

    ICommunicator& communicator_;
    double createdAt_;
    double sendInterval_;
    int inputPacking_;
    protocol::Join join_;
    std::uint32_t token_;
    MatchClock clock_;

    bool started_ = false;
    std::string refusal_;
    int firstSlot_ = 0;
    std::int32_t lastEchoedStampMs_ = -1;
    std::int32_t receivedTick_;
    std::deque<DeterministicTickInputSet> confirmed_;
    /// Ticks that came before one that they follow, by tick.
    std::map<std::int32_t, DeterministicTickInputSet> early_;
    DeterministicTickInputSet lastTaken_;
    DeterministicTickInputSet guess_;
    std::int32_t receivedErrorTick_ = 0;
    Option<ChecksumError> checksumError_;

    /// Local inputs of the ticks after `receivedTick_`, one for each local player.
    std::deque<DeterministicTickInput> inputs_;
    int unsentInputTicks_ = 0;
    std::uint32_t firstMessage_ = 0;
    std::deque<protocol::Message> messages_;
    std::deque<OutgoingChecksum> checksums_;
    double lastSent_ = -1;

    Bytes packet_;
    protocol::Input input_;
    BitStream outgoing_ = BitStream::writer();
};

} // namespace lockstep
