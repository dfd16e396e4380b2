#pragma once

#include <string>

#include "platform/lockstep/session/game.h"
#include "platform/lockstep/stream/bit_stream.h"

/// The packets between a session and the arbiter. Nothing is sent reliably: each side repeats what the other has not
/// acknowledged. Reading throws `FormatException` for anything cut short or out of range.
namespace lockstep::protocol {

constexpr std::size_t maxPacketSize = 4096;
constexpr std::size_t maxClientIdLength = 64;
constexpr std::size_t maxInputTicksPerPacket = 8;
constexpr std::size_t maxMessagesPerPacket = 4;
constexpr std::size_t maxChecksumsPerPacket = 8;
/// How far past the newest fixed tick an input may lie: more than any rollback window plus input delay.
constexpr std::int32_t maxInputLead = 128;
/// The longest message that a client may send, which leaves room for the actor number.
constexpr std::size_t maxClientMessageSize = maxMessageSize - 4;

enum class PacketType : std::uint8_t { Join, Input, Leave, Ticks, Refusal };

struct Header {
    PacketType type = PacketType::Join;
    /// Chosen by the session, so that stragglers from an earlier one on the same connection can be told apart.
    std::uint32_t token = 0;

    void Serialize(BitStream& stream);
};

/// What all clients of a match must agree on for their packets to make sense.
struct MatchShape {
    std::uint8_t playerCount = 0;
    std::uint8_t simulationRate = 0;
    std::uint8_t inputSize = 0;

    friend bool operator==(const MatchShape&, const MatchShape&) = default;
};

/// Repeated until the first `Ticks` arrives.
struct Join {
    std::int32_t stampMs = 0;
    MatchShape shape;
    std::uint8_t localPlayerCount = 0;
    std::int32_t initialTick = 0;
    std::string clientId;

    void Serialize(BitStream& stream);
};

/// A command or join data. Like inputs it names its player among the sender's own, so no other can be meant.
struct Message {
    std::uint8_t localPlayer = 0;
    bool isCommand = false;
    Bytes bytes;
};

struct TickChecksum {
    std::int32_t tick = 0;
    std::uint64_t checksum = 0;
};

struct Input {
    std::int32_t stampMs = 0;
    std::int32_t receivedTick = 0;
    std::int32_t receivedErrorTick = 0;
    std::int32_t firstTick = 0;
    /// For consecutive ticks from `firstTick`, one for each local player.
    std::vector<DeterministicTickInput> inputs;
    std::uint32_t firstMessage = 0;
    std::vector<Message> messages;
    std::vector<TickChecksum> checksums;

    void Serialize(BitStream& stream, std::size_t localPlayerCount, std::size_t inputSize);
};

/// Followed by `tickCount` input sets in the form of `writeTick`.
struct Ticks {
    std::uint8_t firstSlot = 0;
    /// The newest stamp received, the match time at which it arrived, and how long ago that was.
    std::int32_t echoedStampMs = 0;
    std::int32_t echoArrivalMs = 0;
    std::uint16_t echoHeldMs = 0;
    std::uint32_t receivedMessages = 0;
    /// Without entries when there is none to report.
    ChecksumError error;
    std::int32_t firstTick = 0;
    std::uint8_t tickCount = 0;

    void Serialize(BitStream& stream);
};

/// Whole bytes: the flags of all players as masks, the inputs of those present, then any messages.
void writeTick(BitStream& stream, const DeterministicTickInputSet& set);
DeterministicTickInputSet readTick(BitStream& stream, std::int32_t tick, const MatchShape& shape);

/// Whole milliseconds, as the packets carry them.
std::int32_t toMilliseconds(double seconds);

} // namespace lockstep::protocol
