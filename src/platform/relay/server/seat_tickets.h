#pragma once

#include <string>
#include <string_view>

#include "core/binary/bytes.h"
#include "platform/relay/base.h"

namespace corvex {

/// What lets a connection take the seat of one player in one relay room: the game server that matched the players
/// gives each its ticket, and the relay seats a connection only as the player whose ticket it showed. A ticket is the
/// player's id, a dot, and the Base64 of the HMAC-SHA256 of the room's name and that id under the tickets' key. The
/// matchmaker names a new room for every match, so a ticket is of one match only.
class SeatTickets {
public:
    /// Under a key derived from `secret`, so that a game server and the relays that share the secret accept each
    /// other's tickets, while no ticket is a code of the witness channel's.
    explicit SeatTickets(std::string_view secret);
    /// Under a random key, for a game server and the relay of its own process.
    static SeatTickets random();

    /// The ticket of `user` for `room`.
    std::string issue(std::string_view room, std::string_view user) const;
    /// The player whose seat `ticket` is in `room`; none for a ticket of another room, or one that the key did not
    /// sign.
    Option<std::string> holder(std::string_view room, std::string_view ticket) const;

private:
    SeatTickets() = default;
    Bytes codeOf(std::string_view room, std::string_view user) const;

    Bytes key_;
};

} // namespace corvex
