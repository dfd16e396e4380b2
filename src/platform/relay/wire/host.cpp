#include "platform/relay/wire/host.h"

#include <algorithm>
#include <cstring>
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
/// Lost datagrams double the wait before each resend; past this wait, or two round trips when those are longer,
/// a reliable message is sent again without a longer pause.
constexpr enet_uint32 longestResendWaitMs = 1000;
/// Unacknowledged resends end a connection only after this long, or four times its silence limit: while
/// datagrams arrive, the silence limit decides.
constexpr enet_uint32 shortestRetransmissionLimitMs = 20'000;
constexpr enet_uint32 sweepIntervalMs = 50;
constexpr enet_uint32 handshakeSilences = 3;

struct Slot {
    bool open = false;
    std::size_t backlog = 0;
    /// ENet times, in milliseconds.
    enet_uint32 lastHeard = 0;
    enet_uint32 busySince = 0;
    bool busy = false;
};

enet_uint32 ENET_CALLBACK checksumOf(const ENetBuffer* buffers, std::size_t count) {
    std::uint64_t crc = 0;
    for (const auto& buffer : std::span(buffers, count)) crc = lockstep::crc64(buffer.data, buffer.dataLength, crc);
    return static_cast<enet_uint32>(crc);
}

/// The slots of the host being serviced on this thread, which alone receives datagrams.
thread_local Slot* servedSlots = nullptr;

/// Notes that the connection named in the datagram's header has been heard from, when it came from its address.
void noteArrival(ENetHost* host) {
    if (!servedSlots) return;
    enet_uint16 header = 0;
    if (host->receivedDataLength < sizeof header) return;
    std::memcpy(&header, host->receivedData, sizeof header);
    const auto id = static_cast<std::size_t>(ENET_NET_TO_HOST_16(header) &
                                             ~(ENET_PROTOCOL_HEADER_FLAG_MASK | ENET_PROTOCOL_HEADER_SESSION_MASK));
    if (id >= host->peerCount) return;
    const auto& peer = host->peers[id];
    if (peer.address.host != host->receivedAddress.host || peer.address.port != host->receivedAddress.port) return;
    servedSlots[id].lastHeard = host->serviceTime;
}

int ENET_CALLBACK answerPing(ENetHost* host, ENetEvent*) {
    PingDatagram answer;
    if (host->receivedDataLength != answer.size() || !std::equal(pingTag.begin(), pingTag.end(), host->receivedData)) {
        noteArrival(host);
        return 0;
    }
    std::copy_n(host->receivedData, answer.size(), answer.begin());
    std::ranges::copy(pongTag, answer.begin());
    const ENetBuffer buffer{answer.data(), answer.size()};
    enet_socket_send(host->socket, &host->receivedAddress, &buffer, 1);
    return 1;
}

int ENET_CALLBACK listenForArrivals(ENetHost* host, ENetEvent*) {
    noteArrival(host);
    return 0;
}

void ENET_CALLBACK releaseBacklog(ENetPacket* packet) {
    *static_cast<std::size_t*>(packet->userData) -= packet->dataLength + messageOverhead;
}

ENetAddress addressOf(const Endpoint& endpoint) { return {UdpSocket::Address::of(endpoint).ip, endpoint.port}; }

/// Keeps the back-off of resends from outgrowing the connection's silence limit.
void limitResendWaits(ENetPeer& peer) {
    const enet_uint32 longest = std::max(longestResendWaitMs, 2 * peer.roundTripTime);
    auto& sent = peer.sentReliableCommands;
    for (auto* node = enet_list_begin(&sent); node != enet_list_end(&sent); node = enet_list_next(node)) {
        auto& command = *reinterpret_cast<ENetOutgoingCommand*>(node);
        command.roundTripTimeout = std::min(command.roundTripTimeout, longest);
        command.roundTripTimeoutLimit = std::min(command.roundTripTimeoutLimit, longest);
    }
}

} // namespace

struct Host::State {
    ENetHost* host = nullptr;
    enet_uint32 silenceMs;
    DisconnectCause farewell;
    /// One for each of the host's peers, by index.
    std::vector<Slot> slots;
    std::deque<HostEvent> ready;
    enet_uint32 lastSweep = 0;

    State(const ENetAddress* address, std::size_t connectionCount, int silence)
        : silenceMs(static_cast<enet_uint32>(std::max(silence, 1))),
          farewell(address ? DisconnectCause::ServerStopped : DisconnectCause::ClientLeft),
          slots(connectionCount) {
        static const bool initialised = enet_initialize() == 0;
        if (initialised) host = enet_host_create(address, connectionCount, channelCount, 0, 0);
        if (!host) return;
        host->checksum = checksumOf;
        host->maximumPacketSize = maxMessageSize;
        host->maximumWaitingData = maxIncomingBacklog;
        host->intercept = listenForArrivals;
    }

    void configure(ENetPeer& peer) {
        const auto limit = std::max(shortestRetransmissionLimitMs, 4 * silenceMs);
        enet_peer_timeout(&peer, 0, limit, limit);
        slots[static_cast<std::size_t>(&peer - host->peers)].lastHeard = enet_time_get();
    }

    void lose(ConnectionId connection, DisconnectCause cause) {
        slots[connection].open = false;
        enet_peer_reset(&host->peers[connection]);
        ready.push_back({.kind = HostEvent::Kind::Disconnected, .connection = connection, .cause = cause});
    }

    void sweep();
    bool translate(const ENetEvent& from, HostEvent& to);
};

Host::Host(std::unique_ptr<State> state) : state_(std::move(state)) {}

std::unique_ptr<Host> Host::listen(const Endpoint& at, std::size_t connections, int silenceMs) {
    const auto address = addressOf(at);
    auto state = std::make_unique<State>(&address, connections, silenceMs);
    if (!state->host) fail<Exception>("Can't listen on {0}.", at);
    state->host->intercept = answerPing;
    enet_socket_set_option(state->host->socket, ENET_SOCKOPT_RCVBUF, serverSocketBufferSize);
    enet_socket_set_option(state->host->socket, ENET_SOCKOPT_SNDBUF, serverSocketBufferSize);
    return std::unique_ptr<Host>(new Host(std::move(state)));
}

std::unique_ptr<Host> Host::connect(const Endpoint& to, int silenceMs) {
    const auto address = addressOf(to);
    auto state = std::make_unique<State>(nullptr, 1, silenceMs);
    if (!state->host) fail<Exception>("Can't open a socket to {0}.", to);
    auto* peer = enet_host_connect(state->host, &address, channelCount, protocolVersion);
    if (!peer) fail<Exception>("Can't open a connection to {0}.", to);
    state->configure(*peer);
    state->slots[0].open = true;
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
    auto& slot = state_->slots.at(connection);
    auto& backlog = slot.backlog;
    if (!slot.open) return;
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
    if (!std::exchange(state_->slots.at(connection).open, false)) return;
    enet_peer_disconnect(&state_->host->peers[connection], static_cast<enet_uint32>(cause));
    state_->ready.push_back({.kind = HostEvent::Kind::Disconnected, .connection = connection, .cause = cause});
}

void Host::abort(ConnectionId connection, DisconnectCause cause) {
    auto& peer = state_->host->peers[connection];
    if (std::exchange(state_->slots.at(connection).open, false))
        state_->ready.push_back({.kind = HostEvent::Kind::Disconnected, .connection = connection, .cause = cause});
    if (peer.state != ENET_PEER_STATE_DISCONNECTED) enet_peer_disconnect_now(&peer, static_cast<enet_uint32>(cause));
}

std::size_t Host::freeSlots() const {
    const auto peers = std::span(state_->host->peers, state_->host->peerCount);
    return static_cast<std::size_t>(
        std::ranges::count(peers, ENET_PEER_STATE_DISCONNECTED, [](const ENetPeer& peer) { return peer.state; }));
}

std::size_t Host::dropHandshakesOlderThan(double seconds) {
    const auto now = enet_time_get();
    std::size_t dropped = 0;
    for (std::size_t index = 0; index < state_->slots.size(); ++index) {
        auto& peer = state_->host->peers[index];
        const auto& slot = state_->slots[index];
        if (slot.open || !slot.busy || peer.state == ENET_PEER_STATE_DISCONNECTED) continue;
        if (now - slot.busySince < static_cast<enet_uint32>(seconds * 1000)) continue;
        enet_peer_reset(&peer);
        ++dropped;
    }
    return dropped;
}

UdpSocket::Address Host::remoteAddress(ConnectionId connection) const {
    const auto& address = state_->host->peers[connection].address;
    return {address.host, ENET_HOST_TO_NET_16(address.port)};
}

void Host::wait(int milliseconds) {
    enet_uint32 condition = ENET_SOCKET_WAIT_RECEIVE | ENET_SOCKET_WAIT_INTERRUPT;
    enet_socket_wait(state_->host->socket, &condition, static_cast<enet_uint32>(milliseconds));
}

void Host::exchange() {
    // Unless it may report a new connection at once, the library drops the data that follows in the same batch.
    ENetEvent raw;
    HostEvent event;
    servedSlots = state_->slots.data();
    const int serviced = enet_host_service(state_->host, &raw, 0);
    servedSlots = nullptr;
    if (serviced > 0 && state_->translate(raw, event)) state_->ready.push_back(std::move(event));
    state_->sweep();
}

void Host::State::sweep() {
    const auto now = enet_time_get();
    if (now - lastSweep < sweepIntervalMs) return;
    lastSweep = now;
    for (std::size_t index = 0; index < slots.size(); ++index) {
        auto& peer = host->peers[index];
        auto& slot = slots[index];
        if (peer.state == ENET_PEER_STATE_DISCONNECTED) {
            slot.busy = false;
            if (slot.open) lose(index, DisconnectCause::Timeout);
            continue;
        }
        if (!std::exchange(slot.busy, true)) slot.busySince = slot.lastHeard = now;
        limitResendWaits(peer);
        // A handshake or a farewell that goes unanswered holds its slot no longer than an open connection would.
        // Until the handshake is through, retransmissions alone fill the silence, and a lossy line needs a few.
        const auto limit = peer.state == ENET_PEER_STATE_CONNECTED ? silenceMs : handshakeSilences * silenceMs;
        if (now - slot.lastHeard <= limit) continue;
        if (slot.open)
            lose(index, DisconnectCause::Timeout);
        else
            enet_peer_reset(&peer);
    }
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
    auto& open = slots[to.connection].open;
    switch (from.type) {
        case ENET_EVENT_TYPE_CONNECT:
            // An outgoing connection is open from the start; an incoming one states its protocol.
            if (!open && (from.data != protocolVersion || from.peer->channelCount != channelCount)) {
                enet_peer_disconnect_now(from.peer, static_cast<enet_uint32>(DisconnectCause::IncompatibleProtocol));
                return false;
            }
            open = true;
            configure(*from.peer);
            // The throttle would answer jitter by dropping inputs. Changed before this, it fails the handshake.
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
