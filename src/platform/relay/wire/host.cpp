#include "platform/relay/wire/host.h"

#include <algorithm>
#include <deque>
#include <utility>

#include <enet/enet.h>

#include "core/errors.h"
#include "core/text/format.h"
#include "platform/lockstep/stream/crc64.h"
#include "platform/relay/wire/messages.h"
#include "platform/relay/wire/ping.h"
#include "platform/relay/wire/udp_socket.h"

namespace corvex::wire {
namespace {

constexpr std::size_t channelCount = 3;
constexpr std::size_t maxMessageSize = maxEventSize + 1024;
/// Received, but incomplete or waiting for an earlier message.
constexpr std::size_t maxIncomingBacklog = 4 * maxMessageSize;
/// Well above what the relay lets one client send in a burst, so that nobody can get another dropped.
constexpr std::size_t maxOutgoingBacklog = 8 << 20;
/// What a queued message costs besides its bytes.
constexpr std::size_t messageOverhead = 128;
constexpr int serverSocketBufferSize = 4 << 20;

enet_uint32 ENET_CALLBACK checksumOf(const ENetBuffer* buffers, std::size_t count) {
    std::uint64_t crc = 0;
    for (const auto& buffer : std::span(buffers, count)) crc = lockstep::crc64(buffer.data, buffer.dataLength, crc);
    return static_cast<enet_uint32>(crc);
}

int ENET_CALLBACK answerPing(ENetHost* host, ENetEvent*) {
    PingDatagram answer;
    if (host->receivedDataLength != answer.size() || !std::equal(pingTag.begin(), pingTag.end(), host->receivedData))
        return 0;
    std::copy_n(host->receivedData, answer.size(), answer.begin());
    std::ranges::copy(pongTag, answer.begin());
    const ENetBuffer buffer{answer.data(), answer.size()};
    enet_socket_send(host->socket, &host->receivedAddress, &buffer, 1);
    return 1;
}

void ENET_CALLBACK releaseBacklog(ENetPacket* packet) {
    *static_cast<std::size_t*>(packet->userData) -= packet->dataLength + messageOverhead;
}

ENetAddress addressOf(const Endpoint& endpoint) { return {UdpSocket::Address::of(endpoint).ip, endpoint.port}; }

} // namespace

struct Host::State {
    struct Connection {
        bool open = false;
        std::size_t backlog = 0;
    };

    ENetHost* host = nullptr;
    enet_uint32 timeoutMs;
    DisconnectCause farewell;
    std::vector<Connection> connections;
    std::deque<HostEvent> ready;

    State(const ENetAddress* address, std::size_t connectionCount, int timeout)
        : timeoutMs(static_cast<enet_uint32>(timeout)),
          farewell(address ? DisconnectCause::ServerStopped : DisconnectCause::ClientLeft),
          connections(connectionCount) {
        static const bool initialised = enet_initialize() == 0;
        if (initialised) host = enet_host_create(address, connectionCount, channelCount, 0, 0);
        if (!host) return;
        host->checksum = checksumOf;
        host->maximumPacketSize = maxMessageSize;
        host->maximumWaitingData = maxIncomingBacklog;
    }

    void limitSilence(ENetPeer& peer) const { enet_peer_timeout(&peer, 0, timeoutMs, timeoutMs); }

    bool translate(const ENetEvent& from, HostEvent& to);
};

Host::Host(std::unique_ptr<State> state) : state_(std::move(state)) {}

std::unique_ptr<Host> Host::listen(const Endpoint& at, std::size_t connections, int timeoutMs) {
    const auto address = addressOf(at);
    auto state = std::make_unique<State>(&address, connections, timeoutMs);
    if (!state->host) fail<Exception>("Can't listen on {0}.", at);
    state->host->intercept = answerPing;
    enet_socket_set_option(state->host->socket, ENET_SOCKOPT_RCVBUF, serverSocketBufferSize);
    enet_socket_set_option(state->host->socket, ENET_SOCKOPT_SNDBUF, serverSocketBufferSize);
    return std::unique_ptr<Host>(new Host(std::move(state)));
}

std::unique_ptr<Host> Host::connect(const Endpoint& to, int timeoutMs) {
    const auto address = addressOf(to);
    auto state = std::make_unique<State>(nullptr, 1, timeoutMs);
    if (!state->host) fail<Exception>("Can't open a socket to {0}.", to);
    state->limitSilence(*enet_host_connect(state->host, &address, channelCount, protocolVersion));
    state->connections[0].open = true;
    return std::unique_ptr<Host>(new Host(std::move(state)));
}

Host::~Host() {
    flush();
    for (auto& peer : std::span(state_->host->peers, state_->host->peerCount))
        enet_peer_disconnect_now(&peer, static_cast<enet_uint32>(state_->farewell));
    enet_host_destroy(state_->host);
}

std::uint16_t Host::port() const { return state_->host->address.port; }

void Host::send(ConnectionId connection, Channel channel, ByteView message) {
    auto& [open, backlog] = state_->connections.at(connection);
    if (!open) return;
    if (backlog > maxOutgoingBacklog) return close(connection, DisconnectCause::TooSlow);

    const auto flags = channel == Channel::Reliable ? ENET_PACKET_FLAG_RELIABLE : ENET_PACKET_FLAG_UNRELIABLE_FRAGMENT;
    auto* packet = enet_packet_create(message.data(), message.size(), flags);
    if (!packet) throw std::bad_alloc();
    backlog += message.size() + messageOverhead;
    packet->userData = &backlog;
    packet->freeCallback = releaseBacklog;
    if (enet_peer_send(&state_->host->peers[connection], static_cast<enet_uint8>(channel), packet) != 0)
        enet_packet_destroy(packet);
}

void Host::flush() { enet_host_flush(state_->host); }

void Host::close(ConnectionId connection, DisconnectCause cause) {
    if (!std::exchange(state_->connections.at(connection).open, false)) return;
    enet_peer_disconnect(&state_->host->peers[connection], static_cast<enet_uint32>(cause));
    state_->ready.push_back({.kind = HostEvent::Kind::Disconnected, .connection = connection, .cause = cause});
}

void Host::wait(int milliseconds) {
    enet_uint32 condition = ENET_SOCKET_WAIT_RECEIVE | ENET_SOCKET_WAIT_INTERRUPT;
    enet_socket_wait(state_->host->socket, &condition, static_cast<enet_uint32>(milliseconds));
}

void Host::exchange() {
    // Unless it may report a new connection at once, the library drops the data that follows in the same batch.
    ENetEvent raw;
    HostEvent event;
    if (enet_host_service(state_->host, &raw, 0) > 0 && state_->translate(raw, event))
        state_->ready.push_back(std::move(event));
}

bool Host::nextEvent(HostEvent& event) {
    if (!state_->ready.empty()) {
        event = std::move(state_->ready.front());
        state_->ready.pop_front();
        return true;
    }
    for (ENetEvent raw; enet_host_check_events(state_->host, &raw) > 0;) {
        if (state_->translate(raw, event)) return true;
    }
    return false;
}

bool Host::State::translate(const ENetEvent& from, HostEvent& to) {
    to.connection = static_cast<ConnectionId>(from.peer - host->peers);
    auto& open = connections[to.connection].open;
    switch (from.type) {
        case ENET_EVENT_TYPE_CONNECT:
            // An outgoing connection is open from the start; an incoming one states its protocol.
            if (!open && (from.data != protocolVersion || from.peer->channelCount != channelCount)) {
                enet_peer_disconnect_now(from.peer, static_cast<enet_uint32>(DisconnectCause::IncompatibleProtocol));
                return false;
            }
            open = true;
            limitSilence(*from.peer);
            // The throttle would answer jitter by dropping inputs.
            from.peer->packetThrottleDeceleration = 0;
            from.peer->eventData = static_cast<enet_uint32>(DisconnectCause::Timeout);
            to.kind = HostEvent::Kind::Connected;
            return true;
        case ENET_EVENT_TYPE_RECEIVE:
            to.kind = HostEvent::Kind::Message;
            to.channel = static_cast<Channel>(from.channelID);
            to.message.assign(from.packet->data, from.packet->data + from.packet->dataLength);
            enet_packet_destroy(from.packet);
            return open;
        case ENET_EVENT_TYPE_DISCONNECT:
            to.kind = HostEvent::Kind::Disconnected;
            to.cause = static_cast<DisconnectCause>(from.data);
            return std::exchange(open, false);
        default: return false;
    }
}

void Host::takeTraffic(TrafficStats& incoming, TrafficStats& outgoing) {
    auto& host = *state_->host;
    incoming.packets += std::exchange(host.totalReceivedPackets, 0);
    incoming.totalPacketBytes += std::exchange(host.totalReceivedData, 0);
    outgoing.packets += std::exchange(host.totalSentPackets, 0);
    outgoing.totalPacketBytes += std::exchange(host.totalSentData, 0);
}

} // namespace corvex::wire
