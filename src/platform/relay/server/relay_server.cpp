#include "platform/relay/server/relay_server.h"

#include <algorithm>

#include "core/errors.h"
#include "core/log_hook.h"
#include "core/text/format.h"
#include "platform/lockstep/session/online/real_time.h"

namespace corvex {
namespace {

using wire::Type;

/// Beyond `maxClients`: for those who only ask for the regions, or are about to be told that the server is full.
constexpr std::size_t spareConnections = 64;
constexpr int busyWaitMs = 1;
constexpr int idleWaitMs = 20;

/// The burst lets a master client send a snapshot to every other player at once.
constexpr double burstBytes = 3 << 20;
constexpr double bytesPerSecond = 128 << 10;
/// Charged for each message on top of its bytes, which limits a flood of small ones too.
constexpr std::size_t messageCost = 128;

} // namespace

RelayServer::RelayServer(ServerSettings settings)
    : settings_(std::move(settings)),
      regionsMessage_(wire::encode(wire::Regions{settings_.regions})),
      host_(wire::Host::listen(settings_.bind, settings_.maxClients + spareConnections, settings_.timeoutMs)) {}

void RelayServer::poll() {
    host_->wait(rooms_.empty() ? idleWaitMs : busyWaitMs);
    host_->exchange();
    now_ = lockstep::realSeconds();
    for (wire::HostEvent event; host_->nextEvent(event);) handle(event);
    for (auto& [key, room] : rooms_) room.update(now_);
    dropLingerers();
    host_->flush();
}

void RelayServer::handle(const wire::HostEvent& event) {
    if (event.kind == wire::HostEvent::Kind::Connected) {
        clients_[event.connection] = {event.connection, now_, burstBytes, now_};
        return;
    }

    auto& client = clients_.at(event.connection);
    if (event.kind == wire::HostEvent::Kind::Disconnected) {
        leaveRoom(client);
        if (client.hello.isSome()) --clientCount_;
        clients_.erase(event.connection);
        return;
    }

    if (!charge(client, event.message.size() + messageCost))
        return drop(client, DisconnectCause::TooMuchTraffic, "It sends too much.");
    try {
        dispatch(client, event);
    } catch (const Exception& error) {
        drop(client, DisconnectCause::InvalidMessage, error.message());
    }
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
    if (clientCount_ >= settings_.maxClients) return drop(client, DisconnectCause::MaxCcuReached, "The relay is full.");
    client.hello = some(std::move(hello));
    ++clientCount_;
    reply(client, wire::encode(wire::LobbyJoined{}));
}

void RelayServer::joinRoom(Client& client, wire::JoinRoom request) {
    if (client.hello.isNone() || client.room) fail<FormatException>("It asked for a room from outside the lobby.");
    const auto& hello = client.hello.get();
    RoomKey key{hello.appId, hello.gameVersion, request.name};

    if (!rooms_.contains(key) && rooms_.size() >= settings_.maxRooms)
        return reply(client, wire::encode(wire::RoomRefused{true, "The relay has no room left."}));
    auto& room = rooms_.try_emplace(key, *host_, request.name, request.options, settings_.arbiter).first->second;
    if (room.isFull()) return reply(client, wire::encode(wire::RoomRefused{false, "The room is full."}));

    client.actor = room.join(client.connection, hello.nickname, std::move(request.playerProperties));
    client.room = &room;
    client.roomKey = std::move(key);
}

void RelayServer::leaveRoom(Client& client) {
    if (!client.room) return;
    client.room->leave(client.actor);
    if (client.room->isEmpty()) rooms_.erase(client.roomKey);
    client.room = nullptr;
}

void RelayServer::reply(const Client& client, ByteView message) {
    host_->send(client.connection, wire::Channel::Reliable, message);
}

void RelayServer::drop(const Client& client, DisconnectCause cause, std::string_view reason) {
    logLine(LogSeverity::Warn, format("Dropped connection {0}: {1}", client.connection, reason));
    host_->close(client.connection, cause);
}

void RelayServer::dropLingerers() {
    if (now_ - lastSweep_ < 1) return;
    lastSweep_ = now_;
    for (const auto& [connection, client] : clients_) {
        if (client.hello.isNone() && now_ - client.connectedAt > 2 * settings_.timeoutMs / 1000.0)
            drop(client, DisconnectCause::Timeout, "It never entered the lobby.");
    }
}

} // namespace corvex
