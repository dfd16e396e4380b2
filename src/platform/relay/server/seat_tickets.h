#pragma once

#include <string>
#include <string_view>

#include "core/binary/bytes.h"
#include "platform/lockstep/session/online/protocol.h"
#include "platform/relay/base.h"

namespace corvex {

/// What one seat ticket binds: the seat of one player in one room of one relay, for one match's shape and game,
/// within a window of time. The game server that matched the players signs it; the relay holds the room to it.
struct SeatTicket {
    std::string room;
    /// The client id of the seat's player.
    std::string user;
    /// The name of the relay that the server matched the room to (`ServerSettings::name`).
    std::string relay;
    /// The game version that the room is for, as the clients' hellos name it.
    std::string version;
    /// The match's slots, step rate and input size, which its arbiter holds every join to.
    lockstep::protocol::MatchShape shape;
    /// The slots of each seat, of which the room holds `shape.playerCount / localPlayers`.
    std::uint8_t localPlayers = 1;
    /// Seconds since the epoch on the server's clock: when it was issued, and the last second it holds.
    std::int64_t issued = 0;
    std::int64_t until = 0;

    /// The seats of its room.
    std::uint8_t seats() const { return std::uint8_t(shape.playerCount / localPlayers); }

    friend bool operator==(const SeatTicket&, const SeatTicket&) = default;
};

/// What lets a connection take the seat of one player in one relay room: the game server that matched the players
/// gives each its ticket, and the relay seats a connection only as the player whose ticket it showed, in the room, on
/// the relay and in the game version that it names, with the shape that it names. A ticket is the player's id,
/// the slots, the slots of a seat, the step rate, the input size, the second of its issue and its last second, each in
/// decimal after a dot, then a dot and the Base64 of the HMAC-SHA256 of all of `SeatTicket` under the tickets' key.
/// The matchmaker names a new room for every match, so a ticket is of one match only.
class SeatTickets {
public:
    /// Under a key derived from `secret`, so that a game server and the relays that share the secret accept each
    /// other's tickets, while no ticket is a code of the witness channel's.
    explicit SeatTickets(std::string_view secret);
    /// Under a random key, for a game server and the relay of its own process.
    static SeatTickets random();

    std::string issue(const SeatTicket& seat) const;
    /// The seat of `ticket` in `room` on the relay named `relay`, for a client of `version`; none for a ticket of
    /// another room, relay or version, one that the key did not sign, or one that differs in any byte from the one
    /// issued. It does not look at the time.
    Option<SeatTicket> read(std::string_view ticket, std::string_view room, std::string_view relay,
                            std::string_view version) const;

private:
    SeatTickets() = default;
    Bytes codeOf(const SeatTicket& seat) const;

    Bytes key_;
};

} // namespace corvex
