/*
 * Keeps a room's players, connections and seat holders in step and passes the traffic between
 * them. `join` enters an actor and `leave` takes it out again; `setProperties` and `send` need an
 * actor that is between the two. Events go straight to the host, while lockstep packets go to the
 * arbiter, which answers through the private `send` and has its reports passed on to the recorder.
 */
#include "platform/relay/server/hosted_room.h"

#include <algorithm>

namespace corvex {

// Members are made in the order of their declaration, so `room_` copies the name before
// `recorder_` takes it, and the arbiter, whose reports end at the recorder, comes last. Tickets
// override the player limit given in `options`.
HostedRoom::HostedRoom(ListeningHosts& host, std::int32_t number, std::uint64_t instance, std::uint32_t opener,
                       std::string name, RoomOptions options, const lockstep::ArbiterSettings& arbiter,
                       const Option<SeatTicket>& seats)
    : host_(host),
      number_(number),
      opener_(opener),
      room_{name, std::move(options)},
      seats_(seats),
      recorder_(std::move(name), instance),
      arbiter_(*this, arbiter) {
    if (seats_.isNone()) return;
    room_.options.maxPlayers = seats_.get().seats();
    arbiter_.fix(seats_.get().shape, seats_.get().localPlayers);
}

Option<std::int32_t> HostedRoom::actorOf(std::string_view seatHolder) const {
    const auto held = holders_.find(seatHolder);
    return held == holders_.end() ? None : some(held->second);
}

std::int32_t HostedRoom::join(wire::ConnectionId connection, std::string nickname, Properties properties,
                              std::string seatHolder) {
    const auto actor = ++lastActor_;
    if (!seatHolder.empty()) {
        // A seat that is already held passes to the newer actor. The key is copied here, before
        // the arbiter takes the string.
        holders_[seatHolder] = actor;
        arbiter_.prove(actor, std::move(seatHolder));
    }
    room_.players.push_back({actor, std::move(nickname), std::move(properties)});
    connections_[actor] = connection;
    // Sent once the player is added, so that newcomers find themselves in the list; the others are
    // told of the new player alone.
    host_.send(connection, wire::Channel::Reliable, wire::encode(wire::RoomJoined{room_}));
    tellOthers(actor, wire::encode(wire::PlayerChanged{room_.players.back()}));
    return actor;
}

void HostedRoom::leave(std::int32_t actor) {
    std::erase_if(room_.players, [&](const Player& player) { return player.actor == actor; });
    // Compared by actor, so a seat that a later join took over stays with its new holder.
    std::erase_if(holders_, [&](const auto& held) { return held.second == actor; });
    connections_.erase(actor);
    arbiter_.disconnect(actor);
    tellOthers(actor, wire::encode(wire::PlayerLeft{actor}));
}

void HostedRoom::setProperties(std::int32_t actor, Properties properties) {
    auto& player = *room_.findPlayer(actor);
    player.properties = std::move(properties);
    tellOthers(actor, wire::encode(wire::PlayerChanged{player}));
}

void HostedRoom::raiseEvent(std::int32_t sender, wire::RaiseEvent event, wire::Channel channel) {
    const auto message = wire::encode(wire::Event{event.code, sender, std::move(event.content)});
    for (const auto& [actor, connection] : connections_) {
        if (isReceiver(actor, sender, event.options)) host_.send(connection, channel, message);
    }
}

// Asked once for each connection, so a target listed twice still gets one copy. A sender that is
// the master client, or among its own targets, gets its event back.
bool HostedRoom::isReceiver(std::int32_t actor, std::int32_t sender, const SendOptions& options) const {
    switch (options.receivers) {
        case Receivers::Others: return actor != sender;
        case Receivers::MasterClient: return actor == room_.masterClient().actor;
        case Receivers::TargetActors: return std::ranges::count(options.targetActors, actor) > 0;
    }
    return false;
}

bool HostedRoom::receiveLockstep(std::int32_t sender, ByteView packet, double now) {
    return arbiter_.receive(sender, packet, now);
}

void HostedRoom::send(std::int32_t peer, ByteView packet) {
    host_.send(connections_.at(peer), wire::Channel::Lockstep, wire::encodeLockstep(packet));
}

void HostedRoom::tellOthers(std::int32_t actor, ByteView message) {
    for (const auto& [other, connection] : connections_) {
        if (other != actor) host_.send(connection, wire::Channel::Reliable, message);
    }
}

} // namespace corvex
