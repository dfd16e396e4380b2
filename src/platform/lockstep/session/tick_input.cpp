/*
 * Builds, repeats, compares and stores the inputs that players contribute to ticks. Input bytes
 * sit in a fixed array, while messages are shared and immutable. Reading the stored form checks
 * the player count before the loop, and the slot and lengths before an input is kept.
 */
#include "platform/lockstep/session/tick_input.h"

#include <algorithm>

#include "core/errors.h"
#include "core/text/format.h"
#include "platform/lockstep/stream/bit_stream.h"

namespace lockstep {

// Going through `zeros` checks the size before the copy and clears the tail, which matters because
// the defaulted comparison covers the whole array.
InputData::InputData(ByteView bytes) {
    *this = zeros(bytes.size());
    std::ranges::copy(bytes, bytes_);
}

InputData InputData::zeros(std::size_t size) {
    if (size > maxInputSize) fail<ArgumentException>("An input of {0} bytes is over {1}.", size, maxInputSize);
    InputData data;
    data.size_ = static_cast<std::uint8_t>(size);
    return data;
}

DeterministicTickInput DeterministicTickInput::repeated() const {
    // Each result carries at most one flag, so a repeated command loses its command flag along
    // with its message.
    if (hasFlag(flags, InputFlags::PlayerNotPresent)) return {data, InputFlags::PlayerNotPresent};
    if (hasFlag(flags, InputFlags::Repeatable)) return {data, InputFlags::Repeatable};
    return {InputData::zeros(data.size())};
}

bool DeterministicTickInput::operator==(const DeterministicTickInput& other) const {
    // Messages are compared by content, so equal ones in separate allocations match, and a null
    // one equals an empty one.
    return data == other.data && flags == other.flags && std::ranges::equal(messageBytes(), other.messageBytes());
}

DeterministicTickInputSet DeterministicTickInputSet::blank(std::int32_t tick, int playerCount, std::size_t inputSize) {
    // A count may equal `maxPlayers`, unlike a slot, hence the extra one.
    checkIndex(playerCount, maxPlayers + 1);
    DeterministicTickInputSet set{tick, playerCount};
    for (int slot = 0; slot < playerCount; ++slot) set.inputs[slot].data = InputData::zeros(inputSize);
    return set;
}

void DeterministicTickInputSet::writeSimple(BitStream& stream) const {
    stream.write(tick);
    stream.write<std::int32_t>(playerCount);
    for (int slot = 0; slot < playerCount; ++slot) {
        stream.write(static_cast<std::uint8_t>(slot));
        stream.write(tick);
        stream.writeBytes(inputs[slot].data.bytes());
        // No message travels as a missing array.
        stream.writeBytesOrMissing(inputs[slot].messageBytes());
        stream.write(inputs[slot].flags);
    }
}

DeterministicTickInputSet DeterministicTickInputSet::readSimple(BitStream& stream) {
    DeterministicTickInputSet set;
    set.tick = stream.read<std::int32_t>();
    set.playerCount = stream.read<std::int32_t>();
    if (set.playerCount < 0 || set.playerCount > maxPlayers)
        fail<FormatException>("Tick {0} has inputs of {1} players.", set.tick, set.playerCount);

    for (int index = 0; index < set.playerCount; ++index) {
        const int slot = stream.read<std::uint8_t>();
        stream.read<std::int32_t>(); // the tick once more
        const auto data = stream.readBytes();
        auto message = stream.readBytes();
        const auto flags = stream.read<InputFlags>();
        // The whole entry has been read by now, so skipping it leaves the stream at the next one.
        // With 2 players, an entry for slot 5 is dropped.
        if (slot >= set.playerCount) continue;
        if (data.size() > maxInputSize || message.size() > maxMessageSize)
            fail<FormatException>("Tick {0} has an invalid input for player {1}.", set.tick, slot);
        set.inputs[slot] = {InputData(data), flags};
        if (!message.empty()) set.inputs[slot].message = std::make_shared<const Bytes>(std::move(message));
    }
    return set;
}

Bytes withActorNumber(Bytes joinData, std::int32_t actor) {
    // The lowest byte goes first: actor 258 is appended as 2, 1, 0, 0.
    for (int shift = 0; shift < 32; shift += 8) joinData.push_back(static_cast<std::uint8_t>(actor >> shift));
    return joinData;
}

} // namespace lockstep
