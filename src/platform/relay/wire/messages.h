#pragma once

#include "platform/lockstep/stream/bit_stream.h"
#include "platform/relay/region.h"
#include "platform/relay/room.h"

/// What clients and the relay say to each other: a type byte, then that message's fields. No message from a client
/// names its sender or its room; the relay knows both from the connection.
/// Reading throws an `Exception` for anything cut short or out of range.
namespace corvex::wire {

using lockstep::BitStream;

/// Connections of another version are refused: 2 added the seat ticket to `JoinRoom`.
constexpr std::uint32_t protocolVersion = 2;
constexpr std::size_t maxRegions = 32;

enum class Type : std::uint8_t {
    GetRegions,
    Hello,
    JoinRoom,
    LeaveRoom,
    SetProperties,
    RaiseEvent,
    /// In both directions; the rest is a packet to or from the room's arbiter.
    Lockstep,

    Regions,
    LobbyJoined,
    RoomJoined,
    RoomRefused,
    PlayerChanged,
    PlayerLeft,
    Event,
};

template <Type messageType>
struct Signal {
    static constexpr Type type = messageType;
    void Serialize(BitStream&) {}
};
using GetRegions = Signal<Type::GetRegions>;
using LeaveRoom = Signal<Type::LeaveRoom>;
using LobbyJoined = Signal<Type::LobbyJoined>;

struct Hello {
    static constexpr Type type = Type::Hello;
    std::string appId;
    std::string gameVersion;
    std::string nickname;

    void Serialize(BitStream& stream);
};

struct JoinRoom {
    static constexpr Type type = Type::JoinRoom;
    std::string name;
    RoomOptions options;
    Properties playerProperties;
    /// What the game server gave the player to prove its seat in the room; empty for a relay that seats each
    /// connection as the client it claims.
    std::string seatTicket;

    void Serialize(BitStream& stream);
};

/// The sender's whole table.
struct SetProperties {
    static constexpr Type type = Type::SetProperties;
    Properties properties;

    void Serialize(BitStream& stream);
};

struct RaiseEvent {
    static constexpr Type type = Type::RaiseEvent;
    std::uint8_t code = 0;
    SendOptions options;
    Option<Bytes> content;

    void Serialize(BitStream& stream);
};

struct Regions {
    static constexpr Type type = Type::Regions;
    std::vector<Region> regions;

    void Serialize(BitStream& stream);
};

struct RoomJoined {
    static constexpr Type type = Type::RoomJoined;
    /// Its last player is the one who joined.
    Room room;

    void Serialize(BitStream& stream);
};

struct RoomRefused {
    static constexpr Type type = Type::RoomRefused;
    bool wasCreating = false;
    std::string reason;

    void Serialize(BitStream& stream);
};

/// Another player has joined, or has new properties.
struct PlayerChanged {
    static constexpr Type type = Type::PlayerChanged;
    Player player;

    void Serialize(BitStream& stream);
};

struct PlayerLeft {
    static constexpr Type type = Type::PlayerLeft;
    std::int32_t actor = 0;

    void Serialize(BitStream& stream) { stream.Serialize(actor); }
};

struct Event {
    static constexpr Type type = Type::Event;
    std::uint8_t code = 0;
    std::int32_t sender = 0;
    Option<Bytes> content;

    void Serialize(BitStream& stream);
};

template <class Message>
Bytes encode(Message message) {
    auto stream = BitStream::writer();
    stream.write(Message::type);
    message.Serialize(stream);
    return stream.toBytes();
}

Bytes encodeLockstep(ByteView packet);

/// The fields of a message whose type byte has been read.
template <class Message>
Message decode(BitStream& stream) {
    Message message;
    message.Serialize(stream);
    return message;
}

} // namespace corvex::wire
