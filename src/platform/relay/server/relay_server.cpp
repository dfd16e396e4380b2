#include "platform/relay/server/relay_server.h"

#include <algorithm>
#include <chrono>
#include <random>
#include <ranges>

#include <arpa/inet.h>

#include "core/errors.h"
#include "core/log_hook.h"
#include "core/text/format.h"
#include "platform/lockstep/session/online/real_time.h"

namespace corvex {
namespace {

using wire::Type;

/// Beyond `maxClients`: for those who only ask for the regions, or are about to be told that the server is full.
constexpr std::size_t spareConnections = 64;
/// So that a newcomer always finds a slot, however many connections wait without a hello: as many again for each
/// whole `slotsKeptFreeEveryNs` since the last turn of the loop, up to `spareConnections`.
constexpr std::size_t slotsKeptFree = 8;
/// 10 ms, counted in nanoseconds so that a turn of exactly three steps counts three.
constexpr std::int64_t slotsKeptFreeEveryNs = 10'000'000;
constexpr std::int64_t maxKeptFreeSteps = spareConnections / slotsKeptFree;
constexpr int busyWaitMs = 1;
constexpr int idleWaitMs = 20;
constexpr double sweepSeconds = 0.1;
/// Exchanges in one turn of the loop; each reads at most 256 datagrams, and stops at a connection that opens or ends.
constexpr int maxExchangesAPoll = 256;

/// The burst lets a master client send a snapshot to every other player at once.
constexpr double burstBytes = 3 << 20;
constexpr double bytesPerSecond = 128 << 10;
/// Charged for each message on top of its bytes, which limits a flood of small ones too.
constexpr std::size_t messageCost = 128;

/// A newcomer's request for its room, with its ticket, comes a round trip after the lobby's answer; this on top of
/// the round trip covers a client or a relay that is busy meanwhile. Until then it gives way after those that had
/// the time.
constexpr double showTicketSeconds = 1;

/// The network whose clients share the places of one: the /24 of an IPv4 address in the network's order.
std::uint32_t networkOf(std::uint32_t ip) { return ntohl(ip) >> 8; }

/// Seconds since the epoch, as the game server's tickets count them.
std::int64_t unixSeconds() {
    return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch())
        .count();
}

/// The code of the first region that `regions` lists as served by the relay itself.
std::string firstOwnRegion(const std::vector<Region>& regions) {
    for (const Region& region : regions)
        if (region.hostAndPort.empty()) return toText(region.code);
    return {};
}

/// Text that a client chose, on one line and without control characters.
std::string printable(std::string_view text) {
    std::string shown;
    for (const char c : text) shown += static_cast<unsigned char>(c) < 0x20 || c == 0x7F ? '?' : c;
    return shown;
}

} // namespace

RelayServer::RelayServer(ServerSettings settings)
    : settings_(std::move(settings)),
      regionsMessage_(wire::encode(wire::Regions{settings_.regions})),
      host_(std::make_unique<ListeningHosts>(settings_.bind, settings_.alsoHosts,
                                             settings_.maxClients + spareConnections, settings_.timeoutMs)),
      connections_(settings_.connectionsPerAddress),
      joins_(settings_.joinsPerAddress),
      instanceBase_(std::uint64_t(std::random_device{}()) << 32),
      name_(settings_.name.empty() ? firstOwnRegion(settings_.regions) : settings_.name),
      startedAt_(unixSeconds()),
      startedSteady_(std::chrono::steady_clock::now()) {
    host_->setAdmission([this](std::uint32_t ip) { return connections_.take(ip, lockstep::realSeconds()); });
    settings_.arbiter.seatsByProof = settings_.seatTickets != nullptr;
}

void RelayServer::poll() {
    host_->wait(rooms_.empty() ? idleWaitMs : busyWaitMs);
    // All that has come, before anyone is let go for a newcomer: a relay that fell behind would otherwise choose by
    // the little that it has read, and let a player go whose hello or ticket waits unread behind a crowd's handshakes,
    // and read ever older ones. Exchanges follow each other while datagrams wait, up to a bound that keeps the rooms
    // timely.
    batch_.clear();
    for (int round = 0; round < maxExchangesAPoll; ++round) {
        host_->exchange();
        for (wire::HostEvent event; host_->nextEvent(event);) batch_.push_back(std::move(event));
        if (!host_->readable()) break;
    }
    turnAt_ = settings_.clock ? settings_.clock() : std::chrono::steady_clock::now();
    now_ = std::chrono::duration<double>(turnAt_.time_since_epoch()).count();
    markAsking();
    for (const auto& event : batch_) handle(event);
    for (const auto& event : batch_) {
        if (const auto known = clients_.find(event.connection); known != clients_.end()) known->second.asking = false;
    }
    for (auto& [key, room] : rooms_) room.update(now_);
    witnessRooms();
    endAbandonedRooms();
    forgetPlayedRooms();
    dropLingerers();
    keepSlotsFree();
    host_->flush();
}

void RelayServer::handle(const wire::HostEvent& event) {
    if (event.kind == wire::HostEvent::Kind::Connected) return admit(event.connection);

    const auto known = clients_.find(event.connection);
    if (known == clients_.end()) return;
    auto& client = known->second;
    if (event.kind == wire::HostEvent::Kind::Disconnected) return forget(client, event.cause);

    client.spoke = true;
    client.heardAt = now_;
    if (!charge(client, event.message.size() + messageCost))
        return drop(client, DisconnectCause::TooMuchTraffic, "It sends too much.");
    try {
        dispatch(client, event);
    } catch (const Exception& error) {
        drop(client, DisconnectCause::InvalidMessage, error.message());
    }
}

void RelayServer::markAsking() {
    // A newcomer that has sent its ticket is not let go for another newcomer before the ticket is read. Only its first
    // request: one whose request was refused would otherwise hold its place by asking again in every exchange.
    for (const auto& event : batch_) {
        if (event.kind != wire::HostEvent::Kind::Message || event.message.empty() ||
            wire::BitStream::reader(event.message).read<Type>() != Type::JoinRoom)
            continue;
        const auto known = clients_.find(event.connection);
        if (known != clients_.end() && known->second.hello.isSome() && !known->second.room && !known->second.asked)
            known->second.asking = true;
    }
}

void RelayServer::admit(wire::ConnectionId connection) {
    const auto address = host_->remoteAddress(connection);
    auto& client = clients_[connection] = {connection, address, now_, burstBytes, now_};
    note(format("Connection {0} from {1}", connection, address));
    if (++waitingByAddress_[address.ip] > settings_.maxWaitingPerAddress)
        abort(client, DisconnectCause::TooMuchTraffic, "Its address has too many connections without a hello.");
}

void RelayServer::forget(Client& client, DisconnectCause cause) {
    leaveRoom(client);
    unshield(client);
    if (client.hello.isSome()) {
        --clientCount_;
        const auto places = placesByNetwork_.find(networkOf(client.address.ip));
        if (!client.enteredRoom) --places->second.newcomers;
        if (--places->second.clients == 0) placesByNetwork_.erase(places);
    } else if (const auto waiting = waitingByAddress_.find(client.address.ip); --waiting->second == 0) {
        waitingByAddress_.erase(waiting);
    }
    note(format("Connection {0} closed: {1}", client.connection, cause));
    clients_.erase(client.connection);
}

bool RelayServer::charge(Client& client, std::size_t bytes) const {
    client.allowance = std::min(client.allowance + (now_ - client.allowanceAt) * bytesPerSecond, burstBytes);
    client.allowanceAt = now_;
    client.allowance -= static_cast<double>(bytes);
    return client.allowance >= 0;
}

void RelayServer::dispatch(Client& client, const wire::HostEvent& event) {
    auto stream = wire::BitStream::reader(event.message);
    switch (const auto type = stream.read<Type>()) {
        case Type::GetRegions: return reply(client, regionsMessage_);
        case Type::Hello: return greet(client, wire::decode<wire::Hello>(stream));
        case Type::JoinRoom: return joinRoom(client, wire::decode<wire::JoinRoom>(stream));
        case Type::LeaveRoom: return leaveRoom(client);
        case Type::SetProperties:
        case Type::RaiseEvent:
        case Type::Lockstep:
            // Outside a room these are stragglers from the last one, or ran ahead of a refusal.
            if (client.room) dispatchInRoom(client, type, stream, event);
            return;
        default: fail<FormatException>("Unknown message type {0}.", static_cast<int>(type));
    }
}

void RelayServer::dispatchInRoom(Client& client, Type type, wire::BitStream& stream, const wire::HostEvent& event) {
    if (type == Type::SetProperties) {
        client.room->setProperties(client.actor, wire::decode<wire::SetProperties>(stream).properties);
    } else if (type == Type::RaiseEvent) {
        const auto channel = event.channel == wire::Channel::Reliable ? event.channel : wire::Channel::Unreliable;
        client.room->raiseEvent(client.actor, wire::decode<wire::RaiseEvent>(stream), channel);
    } else if (!client.room->receiveLockstep(client.actor, ByteView(event.message).subspan(1), now_)) {
        fail<FormatException>("The arbiter refused its packet.");
    }
}

void RelayServer::greet(Client& client, wire::Hello hello) {
    if (client.hello.isSome()) fail<FormatException>("It said hello twice.");
    if (!placeFor(client)) return;
    note(format("Connection {0} entered the lobby as '{1}', version '{2}' of '{3}'", client.connection,
                printable(hello.nickname), printable(hello.gameVersion), printable(hello.appId)));
    client.hello = some(std::move(hello));
    if (const auto waiting = waitingByAddress_.find(client.address.ip); --waiting->second == 0)
        waitingByAddress_.erase(waiting);
    ++clientCount_;
    auto& places = placesByNetwork_[networkOf(client.address.ip)];
    ++places.clients;
    ++places.newcomers;
    client.lobbySince = now_;
    reply(client, wire::encode(wire::LobbyJoined{}));
}

bool RelayServer::placeFor(const Client& newcomer) {
    const auto network = networkOf(newcomer.address.ip);
    const auto places = placesByNetwork_.find(network);
    if (places != placesByNetwork_.end() && places->second.clients >= settings_.maxClientsPerNetwork &&
        !giveWay(some(network))) {
        drop(newcomer, DisconnectCause::MaxCcuReached, "Its network holds too many places.");
        return false;
    }
    if (clientCount_ >= settings_.maxClients && !giveWay(None)) {
        drop(newcomer, DisconnectCause::MaxCcuReached, "The relay is full.");
        return false;
    }
    return true;
}

bool RelayServer::giveWay(Option<std::uint32_t> network, Option<std::size_t> atHost) {
    // A player on its way to its seat shows its ticket a round trip after it entered the lobby, and the newest
    // connection to have shown it is never let go for a newcomer. Of the others, one that has waited long enough to
    // have shown a ticket is the least likely to be a player, above all of a network that holds many such. While a
    // crowd comes faster than that, the one that has waited longest goes, whatever its network: two players behind one
    // home connection, on their way to their seats, are not let go before outsiders that came earlier.
    const auto order = [this](const Client& client) {
        const bool hadTheTime =
            now_ - client.lobbySince >= showTicketSeconds + 2 * host_->deliverySeconds(client.connection, 1);
        return std::tuple(hadTheTime, hadTheTime ? placesByNetwork_.at(networkOf(client.address.ip)).newcomers : 0,
                          -client.lobbySince);
    };
    Client* chosen = nullptr;
    std::tuple<bool, std::size_t, double> chosenOrder;
    for (auto& [connection, client] : clients_) {
        if (client.hello.isNone() || (client.enteredRoom && (client.room || !client.superseded)) || client.ticketed ||
            client.asking || (network && networkOf(client.address.ip) != network.get()) ||
            (atHost && host_->hostIndexOf(connection) != atHost.get()))
            continue;
        if (const auto ordered = order(client); !chosen || ordered > chosenOrder) {
            chosen = &client;
            chosenOrder = ordered;
        }
    }
    if (!chosen) return false;
    abort(*chosen, DisconnectCause::MaxCcuReached, "Its place went to a newcomer.");
    // At once, so that its place is free for the newcomer; its departure's event finds nothing left of it.
    forget(*chosen, DisconnectCause::MaxCcuReached);
    return true;
}

void RelayServer::joinRoom(Client& client, wire::JoinRoom request) {
    client.asking = false;
    client.asked = true;
    if (client.hello.isNone() || client.room) fail<FormatException>("It asked for a room from outside the lobby.");
    const auto& hello = client.hello.get();
    // A matched room is of the version that its tickets name, whatever application id its clients give.
    RoomKey key{settings_.seatTickets ? std::string() : hello.appId, hello.gameVersion, request.name};

    auto known = rooms_.find(key);
    if (!joins_.take(client.address.ip, now_))
        return reply(client,
                     wire::encode(wire::RoomRefused{known == rooms_.end(), "Too many joins from its address."}));
    // Before a room opens for it: one who holds no seat in the match neither opens its room nor enters it.
    Option<SeatTicket> seat;
    if (settings_.seatTickets) {
        const char* refusal = seatRefusal;
        seat = seatOf(client, request.name, request.seatTicket, refusal);
        if (seat.isNone()) return reply(client, wire::encode(wire::RoomRefused{known == rooms_.end(), refusal}));
    }
    // Its players have played their match and gone: a newcomer would be alone in a match of its own. Its ticket holds
    // no place in the lobby, as it opens nothing more.
    if (known == rooms_.end() && playedRooms_.contains(key)) {
        unshield(client);
        return reply(client, wire::encode(wire::RoomRefused{true, matchOverRefusal}));
    }
    if (seat.isSome())
        shield(client, seat.get());
    else
        unshield(client);
    // One who holds a seat waits in the lobby as long as it keeps asking for it.
    client.lobbySince = now_;
    if (known == rooms_.end()) {
        // A match's name is of one room: one beside it, of another game or version, would leave its record unable
        // to tell in which of the two the match was played.
        const auto named = [&](const RoomKey& other) { return std::get<2>(other) == request.name; };
        if (settings_.seatTickets &&
            (std::ranges::any_of(rooms_ | std::views::keys, named) || std::ranges::any_of(playedRooms_, named)))
            return reply(client, wire::encode(wire::RoomRefused{true, roomElsewhereRefusal}));
        if (rooms_.size() >= settings_.maxRooms)
            return reply(client, wire::encode(wire::RoomRefused{true, "The relay has no room left."}));
        if (const auto opened = roomsByAddress_.find(client.address.ip);
            (opened == roomsByAddress_.end() ? 0 : opened->second) >= settings_.maxRoomsPerAddress)
            return reply(client, wire::encode(wire::RoomRefused{true, "Its address holds too many rooms."}));
        ++lastRoomNumber_;
        // A matched room takes its shape from the tickets, whatever its first joiner asks for.
        known = rooms_
                    .try_emplace(key, *host_, lastRoomNumber_, instanceBase_ | std::uint32_t(lastRoomNumber_),
                                 client.address.ip, request.name, request.options, settings_.arbiter, seat)
                    .first;
        ++roomsByAddress_[client.address.ip];
        ++tally_.roomsOpened;
        note(format("Room {0} opened for {1} players", lastRoomNumber_,
                    seat.isSome() ? int(seat.get().seats()) : int(request.options.maxPlayers)));
    }
    auto& room = known->second;
    if (seat.isSome() && !room.fits(seat.get()))
        return reply(client, wire::encode(wire::RoomRefused{false, seatRefusal}));
    // One connection a seat: a new one of its player takes the place of one that went silent, as after a crash.
    const Option<std::int32_t> replaced = seat.isSome() ? room.actorOf(seat.get().user) : None;
    if (replaced.isSome() && !mayReplace(room, replaced.get()))
        return reply(client, wire::encode(wire::RoomRefused{false, seatHeldRefusal}));
    if (replaced.isNone() && room.isFull())
        return reply(client, wire::encode(wire::RoomRefused{false, "The room is full."}));

    client.actor = room.join(client.connection, hello.nickname, std::move(request.playerProperties),
                             seat.isSome() ? std::move(seat.get().user) : std::string());
    client.room = &room;
    client.roomKey = std::move(key);
    if (!std::exchange(client.enteredRoom, true)) --placesByNetwork_.at(networkOf(client.address.ip)).newcomers;
    ++tally_.joins;
    note(format("Connection {0} joined room {1} as actor {2}", client.connection, room.number(), client.actor));
    if (replaced.isNone()) return;
    // After the new one joined, so that the room does not close between them.
    for (auto& [connection, other] : clients_) {
        if (other.room != &room || other.actor != replaced.get()) continue;
        leaveRoom(other);
        drop(other, DisconnectCause::Timeout, "A new connection of its player took its seat.");
        break;
    }
}

void RelayServer::shield(Client& client, const SeatTicket& seat) {
    SeatKey key{seat.room, seat.user};
    if (client.ticketed && client.shownSeat == key) return;
    unshield(client);
    const auto [shielded, added] = shieldedBySeat_.try_emplace(key, client.connection);
    if (!added) {
        // The ticket's holder is on a new connection, as after its line changed, or another shows it too.
        if (const auto before = clients_.find(shielded->second); before != clients_.end()) {
            before->second.ticketed = false;
            before->second.superseded = true;
        }
        shielded->second = client.connection;
    }
    client.ticketed = true;
    client.superseded = false;
    client.shownSeat = std::move(key);
}

void RelayServer::unshield(Client& client) {
    if (!std::exchange(client.ticketed, false)) return;
    if (const auto shielded = shieldedBySeat_.find(client.shownSeat);
        shielded != shieldedBySeat_.end() && shielded->second == client.connection)
        shieldedBySeat_.erase(shielded);
}

Option<SeatTicket> RelayServer::seatOf(const Client& client, std::string_view room, std::string_view ticket,
                                       const char*& refusal) const {
    const auto& hello = client.hello.get();
    auto seat = settings_.seatTickets->read(ticket, room, name_, hello.gameVersion);
    if (seat.isNone()) {
        refusal = seatRefusal;
        return None;
    }
    // On the clock of the server that issued it, whatever the relay's own reads.
    const Option<std::int64_t> startedOn =
        settings_.serverClock ? settings_.serverClock(startedSteady_) : some(startedAt_);
    const Option<std::int64_t> now =
        settings_.serverClock ? settings_.serverClock(std::chrono::steady_clock::now()) : some(unixSeconds());
    if (startedOn.isNone() || now.isNone()) {
        refusal = serverClockRefusal;
        return None;
    }
    // A ticket of this relay from before it started is of a room that its last run may have played.
    if (seat.get().issued < startedOn.get() || now.get() > seat.get().until) {
        refusal = staleTicketRefusal;
        return None;
    }
    return seat;
}

bool RelayServer::mayReplace(HostedRoom& room, std::int32_t actor) const {
    if (const auto plays = room.plays(actor, now_); plays.isSome()) return !plays.get();
    // One whose player has not taken its seat in the match yet holds it while it speaks.
    for (const auto& [connection, other] : clients_) {
        if (other.room == &room && other.actor == actor) return now_ - other.heardAt >= settings_.arbiter.absentAfter;
    }
    return true;
}

void RelayServer::leaveRoom(Client& client) {
    if (!client.room) return;
    const auto number = client.room->number();
    client.room->leave(client.actor);
    note(format("Connection {0} left room {1}", client.connection, number));
    if (client.room->isEmpty()) {
        client.room->recorder().end();
        if (settings_.witness) settings_.witness(client.room->recorder().record());
        // Two clients or more took seats: a match was played between players, even one of them gone before its join
        // came. A room that only its first player entered before it left, as after a crash, is opened again for the
        // others.
        if (client.room->recorder().seatedClients() >= 2 && settings_.maxPlayedRooms > 0) {
            if (playedRooms_.size() >= settings_.maxPlayedRooms) {
                playedRooms_.erase(playedRoomsByAge_.front().second);
                playedRoomsByAge_.pop_front();
            }
            playedRooms_.insert(client.roomKey);
            playedRoomsByAge_.emplace_back(now_, client.roomKey);
        }
        if (const auto opened = roomsByAddress_.find(client.room->opener()); --opened->second == 0)
            roomsByAddress_.erase(opened);
        rooms_.erase(client.roomKey);
        note(format("Room {0} closed", number));
    }
    client.room = nullptr;
}

void RelayServer::reply(const Client& client, ByteView message) {
    host_->send(client.connection, wire::Channel::Reliable, message);
}

void RelayServer::drop(const Client& client, DisconnectCause cause, std::string_view reason) {
    ++tally_.dropped;
    logLine(LogSeverity::Warn, format("Dropped connection {0}: {1}", client.connection, reason));
    host_->close(client.connection, cause);
}

void RelayServer::abort(const Client& client, DisconnectCause cause, std::string_view reason) {
    ++tally_.dropped;
    note(format("Dropped connection {0}: {1}", client.connection, reason));
    host_->abort(client.connection, cause);
}

void RelayServer::dropLingerers() {
    if (now_ - lastSweep_ < sweepSeconds) return;
    lastSweep_ = now_;
    for (const auto& [connection, client] : clients_) {
        // One that has asked for something is on its way, perhaps over a slow line, or only wants the regions. The
        // first message of one that has not may be held up by an outage too, which ends a connection only once it
        // outlasts the silence limit.
        const double patience =
            client.spoke ? 2 * settings_.timeoutMs / 1000.0
                         : host_->deliverySeconds(connection, settings_.helloSends) + settings_.timeoutMs / 1000.0;
        if (client.hello.isNone() && now_ - client.connectedAt > patience) {
            ++tally_.neverGreeted;
            abort(client, DisconnectCause::Timeout, "It never entered the lobby.");
        } else if (client.hello.isSome() && !client.enteredRoom &&
                   now_ - client.lobbySince >
                       settings_.lobbySeconds + host_->deliverySeconds(connection, settings_.helloSends)) {
            abort(client, DisconnectCause::Timeout, "It took no seat in time.");
        }
    }
}

void RelayServer::keepSlotsFree() {
    // A crowd's handshakes come in proportion to the time between two turns, which a slow relay makes long.
    const std::int64_t sinceLastNs =
        std::chrono::duration_cast<std::chrono::nanoseconds>(turnAt_ - std::exchange(lastKeptFree_, turnAt_)).count();
    const auto steps = std::clamp<std::int64_t>(sinceLastNs / slotsKeptFreeEveryNs, 1, maxKeptFreeSteps);
    const auto target = slotsKeptFree * std::size_t(steps);
    for (std::size_t host = 0; host < host_->hostCount(); ++host) keepSlotsFreeAt(host, target);
}

void RelayServer::keepSlotsFreeAt(std::size_t host, std::size_t target) {
    while (host_->freeSlots(host) < target) {
        // One that has said nothing at all goes before one that is on its way to the lobby.
        const auto waitedLonger = [](const Client& one, const Client& other) {
            return std::pair(one.spoke, one.connectedAt) < std::pair(other.spoke, other.connectedAt);
        };
        const Client* longest = nullptr;
        for (const auto& [connection, client] : clients_) {
            if (client.hello.isNone() && host_->hostIndexOf(connection) == host &&
                (!longest || waitedLonger(client, *longest)))
                longest = &client;
        }
        // One that had its place in the lobby and never entered a room goes before one that is still on its way.
        if ((!longest || longest->spoke) && giveWay(None, some(host))) continue;
        if (!longest) {
            // Handshakes that a slow line may still complete give way last.
            if (host_->dropHandshakesOlderThan(host, settings_.handshakeTimeoutMs / 1000.0) == 0) return;
            continue;
        }
        abort(*longest, DisconnectCause::MaxCcuReached, "Its slot went to a newcomer.");
        // Its departure is handled with the next events, but its slot is free already.
        for (wire::HostEvent event; host_->nextEvent(event);) handle(event);
    }
}

void RelayServer::witnessRooms() {
    if (!settings_.witness) return;
    for (auto& [key, room] : rooms_) {
        if (!room.recorder().changed() || now_ - room.witnessedAt < settings_.witnessSeconds) continue;
        settings_.witness(room.recorder().record());
        room.recorder().taken();
        room.witnessedAt = now_;
    }
}

void RelayServer::endAbandonedRooms() {
    for (auto room = rooms_.begin(); room != rooms_.end();) {
        auto& hosted = (room++)->second;
        if (!hosted.isAbandoned()) continue;
        const bool seated = hosted.anySeatTaken();
        note(seated ? format("Room {0} ended: every player stayed absent for {1} s", hosted.number(),
                             settings_.arbiter.endWhenAllAbsentFor)
                    : format("Room {0} ended: nobody took a seat in {1} s", hosted.number(),
                             settings_.arbiter.endWhenUnseatedFor));
        std::vector<Client*> members;
        for (auto& [connection, client] : clients_) {
            if (client.room == &hosted) members.push_back(&client);
        }
        // The room goes with its last player, before anyone can be let into it again.
        for (auto* member : members) {
            leaveRoom(*member);
            drop(*member, DisconnectCause::Timeout, seated ? "Its match was over." : "Nobody took a seat in its room.");
        }
    }
}

void RelayServer::forgetPlayedRooms() {
    while (!playedRoomsByAge_.empty() && now_ - playedRoomsByAge_.front().first > settings_.playedRoomSeconds) {
        playedRooms_.erase(playedRoomsByAge_.front().second);
        playedRoomsByAge_.pop_front();
    }
}

std::string RelayServer::status() const {
    return format("port={0}\nclients={1}\nrooms={2}\njoins={3}\nrooms_opened={4}\ndropped={5}\nnever_greeted={6}\n",
                  port(), clientCount_, rooms_.size(), tally_.joins, tally_.roomsOpened, tally_.dropped,
                  tally_.neverGreeted);
}

void RelayServer::note(std::string_view text) const {
    if (settings_.logEvents) logLine(LogSeverity::Info, text);
}

} // namespace corvex
