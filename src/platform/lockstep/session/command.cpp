/*
 * Packs a command as one byte for its type followed by its own fields, and reads it back into a
 * clone of the matching prototype. Writer and reader must register the same types in the same
 * order, since the byte is a position in that list.
 */
#include "platform/lockstep/session/command.h"

#include <algorithm>
#include <typeinfo>

#include "core/errors.h"
#include "core/text/format.h"
#include "platform/lockstep/stream/bit_stream.h"

namespace lockstep {

void CommandSerializer::registerPrototypes(std::vector<std::unique_ptr<Command>> prototypes) {
    prototypes_ = std::move(prototypes);
}

Bytes CommandSerializer::write(const Command& command) const {
    const auto prototype = std::ranges::find_if(prototypes_, [&](const auto& known) {
        const Command& candidate = *known;
        return typeid(candidate) == typeid(command);
    });
    if (prototype == prototypes_.end()) fail<ArgumentException>("The command's type is not registered.");

    auto stream = BitStream::writer();
    stream.write(static_cast<std::uint8_t>(prototype - prototypes_.begin()));
    // `Serialize` both reads and writes and so is not const; the clone leaves the caller's command
    // untouched.
    command.clone()->Serialize(stream);
    return stream.toBytes();
}

std::unique_ptr<Command> CommandSerializer::read(ByteView bytes) const {
    auto stream = BitStream::reader(bytes);
    const std::size_t id = stream.read<std::uint8_t>();
    if (id >= prototypes_.size()) fail<FormatException>("Unknown command type {0}.", id);

    auto command = prototypes_[id]->clone();
    command->Serialize(stream);
    return command;
}

} // namespace lockstep
