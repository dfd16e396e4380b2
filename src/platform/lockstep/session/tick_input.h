#pragma once

#include <cstddef>
#include <memory>

#include "platform/lockstep/session/player_ref.h"
#include "platform/lockstep/stream/bytes.h"

namespace lockstep {

class BitStream;

constexpr std::size_t maxInputSize = 16;
/// The longest command, or join data with its actor number.
constexpr std::size_t maxMessageSize = 256;
/// Far beyond any match, and low enough that arithmetic on ticks cannot overflow.
constexpr std::int32_t maxTick = 1 << 28;

enum class InputFlags : std::uint8_t {
    None = 0,
    /// The input may stand in for later ones that have not arrived.
    Repeatable = 1,
    PlayerNotPresent = 2,
    /// The message is a command, not join data.
    Command = 4,
};

constexpr InputFlags operator|(InputFlags a, InputFlags b) {
    return static_cast<InputFlags>(static_cast<unsigned>(a) | static_cast<unsigned>(b));
}
constexpr bool hasFlag(InputFlags set, InputFlags flag) {
    return (static_cast<unsigned>(set) & static_cast<unsigned>(flag)) != 0;
}

/// The bytes of one input record, held in place so that copying allocates nothing.
class InputData {
public:
    InputData() = default;
    /// Throws `ArgumentException` beyond `maxInputSize`.
    explicit InputData(ByteView bytes);
    static InputData zeros(std::size_t size);

    ByteView bytes() const { return {bytes_, size_}; }
    std::span<std::uint8_t> bytes() { return {bytes_, size_}; }
    std::size_t size() const { return size_; }

    friend bool operator==(const InputData&, const InputData&) = default;

private:
    std::uint8_t bytes_[maxInputSize] = {};
    std::uint8_t size_ = 0;
};

/// What one player contributes to one tick.
struct DeterministicTickInput {
    InputData data;
    InputFlags flags = InputFlags::None;
    /// A command or join data; null on most ticks.
    std::shared_ptr<const Bytes> message;

    ByteView messageBytes() const { return message ? ByteView(*message) : ByteView(); }
    /// The best guess for the next tick: the same input if it is repeatable, else a blank one; never the message.
    DeterministicTickInput repeated() const;

    bool operator==(const DeterministicTickInput& other) const;
};

/// The input of every player for one tick.
struct DeterministicTickInputSet {
    std::int32_t tick = 0;
    int playerCount = 0;
    DeterministicTickInput inputs[maxPlayers];

    /// Every player present, with `inputSize` zero bytes.
    static DeterministicTickInputSet blank(std::int32_t tick, int playerCount, std::size_t inputSize);

    /// The form stored in replays: tick and count, then each input with its slot and tick.
    /// Reading throws `FormatException` for a count or length out of range, and skips an input of an unknown slot.
    void writeSimple(BitStream& stream) const;
    static DeterministicTickInputSet readSimple(BitStream& stream);

    bool operator==(const DeterministicTickInputSet&) const = default;
};

/// Join data as frames see it: followed by the sender's actor number, 4 bytes little-endian.
Bytes withActorNumber(Bytes joinData, std::int32_t actor);

} // namespace lockstep
