#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/lockstep/session/online/arbiter.h"
#include "platform/relay/region.h"
#include "platform/relay/server/address_rates.h"
#include "platform/relay/server/match_witness.h"
#include "platform/relay/server/seat_tickets.h"

namespace corvex {

struct ServerSettings {
    /// Port 0 takes a free one.
    Endpoint bind{"127.0.0.1"};
    /// Further addresses listened on at the port of `bind`, as the loopback beside a network address. Each client is
    /// answered from the address that it dialled, and finds the relay's own regions there.
    std::vector<std::string> alsoHosts;
    /// What the server answers as a name server; by default itself, as the only region.
    std::vector<Region> regions{{CloudRegionCode::eu, "default", ""}};
    /// Further clients are turned away with `MaxCcuReached`.
    std::size_t maxClients = 1000;
    std::size_t maxRooms = 500;
    /// Rooms that the clients of one address opened and that are still open; one more is refused as the relay refuses
    /// when it has no room left. A tenth of the rooms: many matches of the phones behind a carrier's shared address,
    /// while it takes ten addresses to hold every room, each of which closes when nobody takes a seat in it (the
    /// arbiter's `endWhenUnseatedFor`). Joining a room that is open already is not limited.
    std::size_t maxRoomsPerAddress = 50;
    /// How long the name of a room whose match was played stays refused once the room has closed, in seconds, and for
    /// how many rooms at most: far beyond the longest match, and the oldest go first.
    double playedRoomSeconds = 3600;
    std::size_t maxPlayedRooms = 20'000;
    /// A client that sends no datagram for this long is dropped.
    int timeoutMs = 10'000;
    /// A connection that has sent nothing after connecting is dropped once its first message would have come unless
    /// this many sends of it in a row were lost, by the retransmission schedule of its line, after an outage of up to
    /// `timeoutMs`; one that has asked for something has twice `timeoutMs` to say hello. At a loss of one datagram in
    /// four, eight are all lost once in 65,000.
    int helloSends = 8;
    /// While slots run short, handshakes older than this give way.
    int handshakeTimeoutMs = 2000;
    /// Connections from one address that have not said hello yet; one more is dropped at once.
    std::size_t maxWaitingPerAddress = 8;
    /// A client that said hello and has never entered a room is let go after this many seconds in the lobby, on top of
    /// the time that its line takes to deliver a message in `helloSends` sends; each request for a room whose seat it
    /// holds starts them afresh, as a client that the relay turned away for a while asks again. Longer than a client
    /// waits before it asks again.
    double lobbySeconds = 5;
    /// Clients from one network that have said hello: a tenth of the places, as for rooms. A network is an IPv4
    /// address's /24, so that a crowd of the addresses of one network counts as one. A hello beyond them, or beyond
    /// `maxClients`, takes the place of a client that waits in the lobby without ever having entered a room or being
    /// the newest connection to show a valid ticket, of its own network or else of any (see `RelayServer::giveWay`);
    /// it is turned away when there is none.
    std::size_t maxClientsPerNetwork = 100;
    /// Handshakes that one address may open; the first datagram of one more goes unanswered. Room for the players
    /// of a few matches behind one router, each with a connection to the name server and one to its region.
    RateLimit connectionsPerAddress{40, 4};
    /// Requests to join a room from the clients of one address; one more is refused as the relay refuses a full room.
    RateLimit joinsPerAddress{20, 2};
    /// One line for each connection, room and disconnection.
    bool logEvents = true;
    lockstep::ArbiterSettings arbiter;
    /// The tickets that a client must show to join a room, each good for the seat of one player in one room of this
    /// relay; none seats every connection as the client that it names, in rooms of the shape that their first joiner
    /// asks for.
    std::shared_ptr<const SeatTickets> seatTickets;
    /// The relay's name in the tickets, which its game server gives it: the match's region. Empty takes the code of
    /// the first region that the relay serves itself.
    std::string name;
    /// Hears the record of each hosted match, on the relay's thread: at most once a `witnessSeconds` while it changes,
    /// once more as its room ends. None keeps no record.
    std::function<void(const WitnessedMatch&)> witness;
    double witnessSeconds = 1;
    /// The clock of the game server that issues the tickets at a moment of the relay's steady clock, in whole seconds
    /// since the epoch, which holds their windows, so that a relay whose own clock lags lets no ticket from before its
    /// start open a room that its last run played: none while the relay has not heard it, when every ticket is
    /// refused for now. Unset, the relay's own clock holds them, as it does for the server of its own process.
    std::function<Option<std::int64_t>(std::chrono::steady_clock::time_point)> serverClock;
    /// The steady clock that each turn of the loop reads once, which times the lobby, the rooms and the slots kept free
    /// for the time that the turn took; none reads the machine's. A test's own decides how long each turn took.
    std::function<std::chrono::steady_clock::time_point()> clock;
};

} // namespace corvex
