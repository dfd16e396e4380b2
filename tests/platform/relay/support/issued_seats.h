#pragma once

#include <chrono>

#include "platform/lockstep/session/session_config.h"
#include "platform/relay/server/seat_tickets.h"

namespace corvex::test {

/// Seconds since the epoch, as tickets count them.
inline std::int64_t unixNow() {
    return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch())
        .count();
}

/// What a game server signs for `user`'s seat in `room`, matched to the relay "eu" as the tests' relays are named: a
/// match of the test game of `players` slots, one a seat, for clients of the test players' version, from now
/// for an hour.
inline SeatTicket seatFor(std::string room, std::string user, int players = 2, std::string version = "1.0") {
    const std::int64_t now = unixNow();
    return {std::move(room),
            std::move(user),
            "eu",
            std::move(version),
            {std::uint8_t(players), std::uint8_t(lockstep::DeterministicSessionConfig{}.simulationRate), 3},
            1,
            now,
            now + 3600};
}

} // namespace corvex::test
