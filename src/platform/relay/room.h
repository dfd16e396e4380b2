#pragma once

#include "platform/lockstep/stream/bytes.h"
#include "platform/relay/properties.h"

namespace corvex {

using lockstep::Bytes;
using lockstep::ByteView;

constexpr int maxRoomPlayers = 16;
/// For room names, nicknames, versions, application ids and seat tickets, in bytes.
constexpr std::size_t maxNameLength = 128;
constexpr std::uint8_t maxEventCode = 99;
/// Room for the largest snapshot of a match.
constexpr std::size_t maxEventSize = 320 * 1024;
/// Why the relay refuses to open a room again whose match was played and whose players have all gone: one who comes
/// that late would play the match alone.
constexpr const char* matchOverRefusal = "The room's match is over.";
/// Why a relay that checks seats refuses a room to a client whose ticket is not one for it.
constexpr const char* seatRefusal = "The seat ticket is not one for this room.";
/// Why a relay that checks seats refuses a ticket of its rooms that it did not see issued: from before the relay
/// started, as one of a room played before a restart is, or past its last second.
constexpr const char* staleTicketRefusal = "The seat ticket is not one of this relay's run.";
/// A relay that holds the tickets' windows to its game server's clock has not heard it yet.
constexpr const char* serverClockRefusal = "The relay has not heard the game server's clock yet.";
/// Why a relay that checks seats refuses a connection with the ticket of a seat whose holder plays on.
constexpr const char* seatHeldRefusal = "Another connection holds this seat.";
/// Why a relay that checks seats refuses to open a room whose name is open for another game or version: a match's
/// name is of one room.
constexpr const char* roomElsewhereRefusal = "The room is open for another game or version.";

struct Player {
    /// Given by the relay, from 1 up, and never reused in a room; 0 outside one.
    std::int32_t actor = 0;
    std::string nickname;
    Properties properties;
};

/// What the first player to arrive creates a room with. No room is ever listed: one has to know its name.
struct RoomOptions {
    std::uint8_t maxPlayers = maxRoomPlayers;
    Properties properties;
};

struct Room {
    std::string name;
    RoomOptions options;
    /// In the order of joining.
    std::vector<Player> players;

    /// Null when no such player is in the room.
    const Player* findPlayer(std::int32_t actor) const;
    Player* findPlayer(std::int32_t actor);
    /// The player who has been in the room longest.
    const Player& masterClient() const { return players.front(); }
};

enum class Receivers : std::uint8_t { Others, MasterClient, TargetActors };

struct SendOptions {
    Receivers receivers = Receivers::Others;
    std::vector<std::int32_t> targetActors;

    static SendOptions toMasterClient() { return {Receivers::MasterClient}; }
    static SendOptions toActors(std::vector<std::int32_t> actors) {
        return {Receivers::TargetActors, std::move(actors)};
    }
};

} // namespace corvex
