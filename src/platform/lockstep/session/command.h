#pragma once

#include <memory>

#include "platform/lockstep/stream/bytes.h"

namespace lockstep {

class BitStream;

/// A one-off message from a player into the simulation. Derive from `CommandOf`.
class Command {
public:
    virtual ~Command() = default;

    virtual std::unique_ptr<Command> clone() const = 0;
    /// Writes or reads the command's fields, if it has any.
    virtual void Serialize(BitStream&) {}
};

template <class Self>
class CommandOf : public Command {
public:
    std::unique_ptr<Command> clone() const final { return std::make_unique<Self>(static_cast<const Self&>(*this)); }
};

/// Turns commands into bytes and back. A type's id on the wire is its position among the prototypes.
class CommandSerializer {
public:
    /// Replaces the known command types.
    void registerPrototypes(std::vector<std::unique_ptr<Command>> prototypes);

    /// Throws `ArgumentException` for a type that was not registered.
    Bytes write(const Command& command) const;
    /// Throws `FormatException` for an unknown id or missing fields.
    std::unique_ptr<Command> read(ByteView bytes) const;

private:
    std::vector<std::unique_ptr<Command>> prototypes_;
};

} // namespace lockstep
