/*
 * Turns packets into bits and back. Each Serialize method serves both directions, so the order of
 * its calls is the wire format and its range checks hold for writing as well as reading. Ticks are
 * the exception: writeTick() and readTick() are separate and must mirror each other step by step.
 * Sizes that both ends know from the join, such as the input size, are not sent but passed in.
 */
#include "platform/lockstep/session/online/protocol.h"

#include <cmath>

#include "core/numbers.h"
#include "platform/lockstep/session/session_config.h"
#include "platform/lockstep/stream/range_check.h"

namespace lockstep::protocol {
namespace {

void serializeTick(BitStream& stream, std::int32_t& tick) {
    stream.Serialize(tick);
    requireInRange(tick >= 0 && tick <= maxTick, "A tick");
}

// The count travels as one byte, so no limit may exceed 255. It is checked before the resize, and
// a reader then fills the new items one by one.
template <class T>
void serializeCount(BitStream& stream, std::vector<T>& items, std::size_t limit) {
    auto count = static_cast<std::uint8_t>(items.size());
    stream.Serialize(count);
    requireInRange(count <= limit, "A count");
    items.resize(count);
}

// Of the flags, only Repeatable is sent; a reader clears the others. No length is sent either, so
// the reader must first make a buffer of inputSize bytes, and a wrong size would shift everything
// that follows.
void serializeInput(BitStream& stream, DeterministicTickInput& input, std::size_t inputSize) {
    if (stream.writing()) {
        stream.writeRaw(input.data.bytes());
        stream.write(hasFlag(input.flags, InputFlags::Repeatable));
        return;
    }
    input.data = InputData::zeros(inputSize);
    stream.readRaw(input.data.bytes());
    input.flags = stream.read<bool>() ? InputFlags::Repeatable : InputFlags::None;
}

// Bit n stands for slot n: flags on slots 0 and 2 give 5. The byte has room for 8 slots.
std::uint8_t maskOf(const DeterministicTickInputSet& set, InputFlags flag) {
    unsigned mask = 0;
    for (int slot = 0; slot < set.playerCount; ++slot) mask |= hasFlag(set.inputs[slot].flags, flag) ? 1u << slot : 0;
    return static_cast<std::uint8_t>(mask);
}

} // namespace

void Header::Serialize(BitStream& stream) {
    stream.Serialize(type);
    stream.Serialize(token);
}

void Join::Serialize(BitStream& stream) {
    stream.Serialize(stampMs);
    stream.Serialize(shape.playerCount);
    stream.Serialize(shape.simulationRate);
    stream.Serialize(shape.inputSize);
    stream.Serialize(localPlayerCount);
    serializeTick(stream, initialTick);
    stream.Serialize(clientId);
    requireInRange(shape.playerCount <= maxPlayers, "The player count");
    requireInRange(shape.simulationRate >= 1 && shape.simulationRate <= maxSimulationRate, "The simulation rate");
    requireInRange(shape.inputSize <= maxInputSize, "The input size");
    // This also rules out a match without players, as the player count must be at least the local
    // one.
    requireInRange(localPlayerCount >= 1 && localPlayerCount <= shape.playerCount, "The local player count");
    requireInRange(clientId.size() <= maxClientIdLength, "The length of the client id");
}

void Input::Serialize(BitStream& stream, std::size_t localPlayerCount, std::size_t inputSize) {
    stream.Serialize(stampMs);
    serializeTick(stream, receivedTick);
    serializeTick(stream, receivedErrorTick);
    serializeTick(stream, firstTick);
    stream.Serialize(firstMessage);

    serializeCount(stream, inputs, maxInputTicksPerPacket * localPlayerCount);
    // Inputs come in whole ticks, one for each local player: with 2 players, 6 inputs are 3 ticks
    // and 5 are refused. localPlayerCount must not be 0 here, which Join::Serialize ensures for a
    // join that passed.
    requireInRange(inputs.size() % localPlayerCount == 0, "The number of inputs");
    for (auto& input : inputs) serializeInput(stream, input, inputSize);

    serializeCount(stream, messages, maxMessagesPerPacket);
    for (auto& message : messages) {
        stream.Serialize(message.localPlayer);
        stream.Serialize(message.isCommand);
        stream.Serialize(message.bytes);
        requireInRange(message.localPlayer < localPlayerCount, "A message's player");
        requireInRange(message.bytes.size() <= maxClientMessageSize, "A message's length");
    }

    serializeCount(stream, checksums, maxChecksumsPerPacket);
    for (auto& entry : checksums) {
        serializeTick(stream, entry.tick);
        stream.Serialize(entry.checksum);
    }
}

void Ticks::Serialize(BitStream& stream) {
    stream.Serialize(firstSlot);
    stream.Serialize(echoedStampMs);
    stream.Serialize(echoArrivalMs);
    stream.Serialize(echoHeldMs);
    stream.Serialize(receivedMessages);

    serializeCount(stream, error.checksums, maxPlayers);
    // Without checksums there is no error and its tick is not sent, so a reader keeps the tick it
    // had before.
    if (!error.checksums.empty()) serializeTick(stream, error.tick);
    for (auto& entry : error.checksums) {
        stream.Serialize(entry.client);
        stream.Serialize(entry.checksum);
    }

    serializeTick(stream, firstTick);
    // The sets themselves are not part of this method. They follow directly in the stream,
    // tickCount of them, and their tick numbers are counted up from firstTick.
    stream.Serialize(tickCount);
}

// Three masks come first, so that the reader knows for each slot whether data and a message
// follow. With two slots, of which slot 1 is absent, the first mask is 2 and only slot 0 has data.
// An absent slot can still carry a message. Its length must fit in 15 bits, at most 32767.
void writeTick(BitStream& stream, const DeterministicTickInputSet& set) {
    unsigned withMessage = 0;
    for (int slot = 0; slot < set.playerCount; ++slot) withMessage |= set.inputs[slot].message ? 1u << slot : 0;
    stream.write(maskOf(set, InputFlags::PlayerNotPresent));
    stream.write(maskOf(set, InputFlags::Repeatable));
    stream.writeBits(withMessage, 8);

    for (int slot = 0; slot < set.playerCount; ++slot) {
        const auto& input = set.inputs[slot];
        if (!hasFlag(input.flags, InputFlags::PlayerNotPresent)) stream.writeRaw(input.data.bytes());
        if (!input.message) continue;
        stream.write(hasFlag(input.flags, InputFlags::Command));
        stream.writeBits(input.message->size(), 15);
        stream.writeRaw(*input.message);
    }
}

DeterministicTickInputSet readTick(BitStream& stream, std::int32_t tick, const MatchShape& shape) {
    const auto absent = stream.read<std::uint8_t>();
    const auto repeatable = stream.read<std::uint8_t>();
    const auto withMessage = stream.read<std::uint8_t>();

    auto set = DeterministicTickInputSet::blank(tick, shape.playerCount, shape.inputSize);
    for (int slot = 0; slot < set.playerCount; ++slot) {
        auto& input = set.inputs[slot];
        if (absent >> slot & 1) {
            input.flags = InputFlags::PlayerNotPresent;
        } else {
            stream.readRaw(input.data.bytes());
            if (repeatable >> slot & 1) input.flags = InputFlags::Repeatable;
        }
        if (!(withMessage >> slot & 1)) continue;
        // The flag is added to those set above, so that Repeatable or PlayerNotPresent survives.
        if (stream.read<bool>()) input.flags = input.flags | InputFlags::Command;
        const std::size_t length = stream.readBits(15);
        requireInRange(length <= maxMessageSize, "A message's length");
        input.message = std::make_shared<const Bytes>(stream.readRaw(length));
    }
    return set;
}

// Rounding down keeps a stamp from lying after its moment: 1.2349 s becomes 1234 ms.
// ArbiterLink::noteEcho() depends on this, as it ignores echoes that seem to come from the future.
std::int32_t toMilliseconds(double seconds) { return saturatingCast<std::int32_t>(std::floor(seconds * 1000)); }

} // namespace lockstep::protocol
