#pragma once

#include <deque>
#include <set>
#include <tuple>

#include "platform/relay/server/hosted_room.h"
#include "platform/relay/server/server_settings.h"

namespace corvex {

/// The relay: lists regions, answers pings, keeps rooms and runs their arbiters, all on the thread that polls it.
/// A client whose traffic is malformed or excessive is dropped, with a logged reason; nobody else is affected.
class RelayServer {
public:
    /// Listens at once. Throws `Exception` when it cannot, or when the region list is invalid.
    explicit RelayServer(ServerSettings settings);

    /// Waits briefly for traffic, reads all that has come and then handles it, and does all that is due. Call it in a
    /// loop.
    void poll();

    std::uint16_t port() const { return host_->port(); }
    /// Those in the lobby or in a room.
    std::size_t clientCount() const { return clientCount_; }
    std::size_t roomCount() const { return rooms_.size(); }
    /// The slots that a newcomer's handshake could take now at listening host `host` (0 that of `bind`); after each
    /// turn at least as many as it keeps free for the time that the turn took, unless handshakes under way hold them.
    std::size_t freeSlots(std::size_t host = 0) const { return host_->freeSlots(host); }

    /// What it has done since it started, counted for tools rather than told in the log.
    struct Tally {
        /// Seats taken in rooms, and rooms opened.
        std::uint64_t joins = 0;
        std::uint64_t roomsOpened = 0;
        /// Connections that the relay ended for a reason of its own, and those of them that never entered the lobby.
        std::uint64_t dropped = 0;
        std::uint64_t neverGreeted = 0;
    };
    const Tally& tally() const { return tally_; }
    /// The port, the counts of now and the tally, one `key=value` a line in a fixed order, for tools to read: `port`,
    /// `clients`, `rooms`, `joins`, `rooms_opened`, `dropped` and `never_greeted`.
    std::string status() const;

private:
    /// Application id, game version and name: different games and versions never meet.
    using RoomKey = std::tuple<std::string, std::string, std::string>;
    /// The room's name and the player's id of a ticket's seat.
    using SeatKey = std::pair<std::string, std::string>;

    struct Client {
        wire::ConnectionId connection = 0;
        UdpSocket::Address address;
        double connectedAt = 0;
        /// The bytes that it may still send, as of `allowanceAt`.
        double allowance = 0;
        double allowanceAt = 0;
        /// Has sent a message, as a client on its way to the lobby does, and when it last did.
        bool spoke = false;
        double heardAt = 0;
        Option<wire::Hello> hello;
        /// Since when it has waited in the lobby for a seat, and whether it ever entered a room.
        double lobbySince = 0;
        bool enteredRoom = false;
        /// Is the newest connection that showed a valid ticket for the seat `shownSeat` in a room of this relay, and
        /// so never gives its place to a newcomer. The others that showed it are as those without a ticket, so that a
        /// ticket shown on many connections keeps one place.
        bool ticketed = false;
        SeatKey shownSeat;
        /// A newer connection showed the ticket of `shownSeat` since it did: once out of its room, it gives its place
        /// to a newcomer too, though it entered one.
        bool superseded = false;
        /// Its first request for a room is among the events being handled, which may hold its ticket; and whether it
        /// has asked for a room before.
        bool asking = false;
        bool asked = false;
        HostedRoom* room = nullptr;
        RoomKey roomKey;
        std::int32_t actor = 0;
    };

    void handle(const wire::HostEvent& event);
    /// Marks the clients in the lobby whose request for a room is in `batch_`, before any of it is handled.
    void markAsking();
    void admit(wire::ConnectionId connection);
    void forget(Client& client, DisconnectCause cause);
    bool charge(Client& client, std::size_t bytes) const;
    void dispatch(Client& client, const wire::HostEvent& event);
    void dispatchInRoom(Client& client, wire::Type type, wire::BitStream& stream, const wire::HostEvent& event);
    void greet(Client& client, wire::Hello hello);
    /// Makes a place for the hello of `newcomer` within `maxClientsPerNetwork` and `maxClients`; false, with the
    /// newcomer dropped, when there is none to make.
    bool placeFor(const Client& newcomer);
    /// Lets a client go that waits in the lobby without ever having entered a room (or that left it, its ticket shown
    /// since on a newer connection), nor kept by a ticket that it showed, of `network` or of any: one that has had the
    /// time to show its ticket before one that has not, then of the network that has the most newcomers, the longest
    /// waiting first; of the listening host `atHost` alone, when given. False when there is none.
    bool giveWay(Option<std::uint32_t> network, Option<std::size_t> atHost = None);
    void joinRoom(Client& client, wire::JoinRoom request);
    /// Lets the ticket of `seat` keep `client` in the lobby, and no longer the connection that showed it before.
    void shield(Client& client, const SeatTicket& seat);
    /// Lets no ticket keep `client` in the lobby.
    void unshield(Client& client);
    /// The seat that `ticket` gives `client` in the room `room` of this relay; none, with the `refusal`, when it gives
    /// none.
    Option<SeatTicket> seatOf(const Client& client, std::string_view room, std::string_view ticket,
                              const char*& refusal) const;
    /// Lets a new connection of the holder of a seat in `room` in, once the connection that holds it went silent;
    /// false while that one plays on.
    bool mayReplace(HostedRoom& room, std::int32_t actor) const;
    void leaveRoom(Client& client);
    void reply(const Client& client, ByteView message);
    void drop(const Client& client, DisconnectCause cause, std::string_view reason);
    /// As `drop`, but frees the slot at once, since the other side is not expected to answer.
    void abort(const Client& client, DisconnectCause cause, std::string_view reason);
    void dropLingerers();
    /// Lets the connection that has waited longest without a hello give way while slots run short of `target`, more of
    /// them the longer since the last turn, at each listening host from its own clients, as another host's slots free
    /// none of its own.
    void keepSlotsFree();
    void keepSlotsFreeAt(std::size_t host, std::size_t target);
    /// Hands the witness the records of the matches that changed, each at most once a `witnessSeconds`.
    void witnessRooms();
    void endAbandonedRooms();
    /// Forgets the played rooms that closed longer ago than `playedRoomSeconds`.
    void forgetPlayedRooms();
    /// A line of the relay's own log, unless it is quiet.
    void note(std::string_view text) const;

    ServerSettings settings_;
    Bytes regionsMessage_;
    std::unique_ptr<ListeningHosts> host_;
    std::map<wire::ConnectionId, Client> clients_;
    std::size_t clientCount_ = 0;
    /// Connections without a hello, by IPv4 address.
    std::map<std::uint32_t, std::size_t> waitingByAddress_;
    /// Clients that said hello, and of those the ones that never entered a room, by network (`networkOf`).
    struct Places {
        std::size_t clients = 0;
        std::size_t newcomers = 0;
    };
    std::map<std::uint32_t, Places> placesByNetwork_;
    /// The one connection that each seat's ticket keeps in the lobby (`Client::ticketed`).
    std::map<SeatKey, wire::ConnectionId> shieldedBySeat_;
    /// The events of one exchange, handled in their order; kept for its capacity.
    std::vector<wire::HostEvent> batch_;
    AddressRates connections_;
    AddressRates joins_;
    std::map<RoomKey, HostedRoom> rooms_;
    /// Rooms open, by the IPv4 address of the client that opened each.
    std::map<std::uint32_t, std::size_t> roomsByAddress_;
    std::int32_t lastRoomNumber_ = 0;
    /// The rooms closed after a match was played in them, which are not opened again; oldest first, with the time.
    std::set<RoomKey> playedRooms_;
    std::deque<std::pair<double, RoomKey>> playedRoomsByAge_;
    /// Random, so that the rooms of two runs of the relay are told apart.
    std::uint64_t instanceBase_;
    /// The name that its tickets give it, and the second since the epoch at which it started, on its own clock and as
    /// a moment of its steady clock, which the server's clock reads: a ticket issued before is of another run.
    std::string name_;
    std::int64_t startedAt_;
    std::chrono::steady_clock::time_point startedSteady_;
    /// This turn's moment, as `settings_.clock` read it, and the same in seconds.
    std::chrono::steady_clock::time_point turnAt_;
    double now_ = 0;
    double lastSweep_ = 0;
    std::chrono::steady_clock::time_point lastKeptFree_;
    Tally tally_;
};

} // namespace corvex
