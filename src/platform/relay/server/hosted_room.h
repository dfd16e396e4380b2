#pragma once

#include <map>

#include "platform/lockstep/session/online/arbiter.h"
#include "platform/relay/server/listening_hosts.h"
#include "platform/relay/server/match_witness.h"
#include "platform/relay/server/seat_tickets.h"
#include "platform/relay/wire/messages.h"

namespace corvex {

/// A room on the server: its players, the traffic between them, and the arbiter of their match.
class HostedRoom final : private lockstep::IArbiterTransport {
public:
    /// `number` names the room in the log, where its name, which lets anyone in, never appears.
    /// `instance` tells the room apart in its match's record from every other of the same name. `opener` is the IPv4
    /// address of the client that opened it. A room of a match that the game server matched holds the match to the
    /// shape of its tickets, `seats`, with one connection a seat; any other takes the shape and seats that its first
    /// joiner asks for.
    HostedRoom(ListeningHosts& host, std::int32_t number, std::uint64_t instance, std::uint32_t opener,
               std::string name, RoomOptions options, const lockstep::ArbiterSettings& arbiter,
               const Option<SeatTicket>& seats = None);

    std::int32_t number() const { return number_; }
    std::uint32_t opener() const { return opener_; }
    bool isEmpty() const { return room_.players.empty(); }
    bool isFull() const { return room_.players.size() >= room_.options.maxPlayers; }
    /// Whether `ticket` is of this room's match: of its shape, where the room holds one.
    bool fits(const SeatTicket& ticket) const {
        return seats_.isSome() && seats_.get().shape == ticket.shape &&
               seats_.get().localPlayers == ticket.localPlayers;
    }
    /// The actor of the connection that holds the seat of `seatHolder`; none while no connection does.
    Option<std::int32_t> actorOf(std::string_view seatHolder) const;
    /// Whether the connection of `actor` holds its seat in the match and was heard from lately; none while its player
    /// has taken no seat in the match.
    Option<bool> plays(std::int32_t actor, double now) const { return arbiter_.plays(actor, now); }

    /// Returns the new player's actor number. `seatHolder` is the client whose seat the connection proved to hold;
    /// empty where seats go by the client that a connection names.
    std::int32_t join(wire::ConnectionId connection, std::string nickname, Properties properties,
                      std::string seatHolder = {});
    void leave(std::int32_t actor);
    void setProperties(std::int32_t actor, Properties properties);
    void raiseEvent(std::int32_t sender, wire::RaiseEvent event, wire::Channel channel);
    /// False when the arbiter refuses the packet.
    bool receiveLockstep(std::int32_t sender, ByteView packet, double now);
    void update(double now) { arbiter_.update(now); }
    /// Every player of its match stayed absent too long, or nobody took a seat in it; nobody can play in it any more.
    bool isAbandoned() const { return arbiter_.isAbandoned(); }
    bool anySeatTaken() const { return arbiter_.anySeatTaken(); }
    /// What the relay saw of the room's match.
    MatchRecorder& recorder() { return recorder_; }
    /// When its record was last handed to the witness, in seconds.
    double witnessedAt = 0;

private:
    void send(std::int32_t peer, ByteView packet) override;
    void fixed(const lockstep::DeterministicTickInputSet& set) override { recorder_.fixed(set); }
    void seated(std::string_view clientId, std::size_t firstSlot, std::size_t count, std::int32_t tick) override {
        recorder_.seated(clientId, firstSlot, count, tick);
    }
    void unseated(std::size_t firstSlot, std::size_t count, std::int32_t tick) override {
        recorder_.unseated(firstSlot, count, tick);
    }
    void tellOthers(std::int32_t actor, ByteView message);
    bool isReceiver(std::int32_t actor, std::int32_t sender, const SendOptions& options) const;

    ListeningHosts& host_;
    std::int32_t number_;
    std::uint32_t opener_;
    Room room_;
    std::map<std::int32_t, wire::ConnectionId> connections_;
    std::int32_t lastActor_ = 0;
    /// The shape of the match's tickets, and the actor of each seat's holder.
    Option<SeatTicket> seats_;
    std::map<std::string, std::int32_t, std::less<>> holders_;
    MatchRecorder recorder_;
    lockstep::Arbiter arbiter_;
};

} // namespace corvex
