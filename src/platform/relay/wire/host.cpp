#include "platform/relay/wire/host.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cstring>
#include <deque>
#include <utility>

#include <enet/enet.h>
#include <enet/time.h>
#include <poll.h>

#include "core/errors.h"
#include "core/text/format.h"
#include "platform/lockstep/stream/crc64.h"
#include "platform/relay/wire/arrival_addresses.h"
#include "platform/relay/wire/messages.h"
#include "platform/relay/wire/ping.h"
#include "platform/relay/wire/udp_socket.h"

namespace {

/// Reads of the clock on this thread, by which the library's own reads are told to come here.
thread_local unsigned clockReads = 0;
/// What the steady clock read when the transport's clock read 0.
std::atomic<enet_uint32> clockBase = 0;

enet_uint32 steadyMilliseconds() {
    const auto since = std::chrono::steady_clock::now().time_since_epoch();
    // Wraps, as the library's times do.
    return static_cast<enet_uint32>(std::chrono::duration_cast<std::chrono::milliseconds>(since).count());
}

} // namespace

// The library's own clock is the time of day, which a step of the system's clock (a time service's correction,
// `date -s`, a virtual machine resumed) moves any amount either way: every connection's silence, resend and timeout
// limits would run out at once, or not for minutes. These two take the place of the library's for the whole process,
// since its own calls go through its linkage table as ours do, so its service, flush and timeouts read the steady
// clock too; `readsOurClock` checks that at the first host. Its `enet_time_set` instead would move one base
// that the hosts on every thread share, and setting the time around each call would miss the reads inside its service.
extern "C" enet_uint32 enet_time_get() {
    ++clockReads;
    return steadyMilliseconds() - clockBase.load(std::memory_order_relaxed);
}

extern "C" void enet_time_set(enet_uint32 now) {
    clockBase.store(steadyMilliseconds() - now, std::memory_order_relaxed);
}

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
/// A connection that has sent nothing for this long sends an empty datagram. The transport's own pings wait for the
/// last one's answer, so on a lossy line they leave gaps of seconds.
constexpr enet_uint32 keepAliveMs = 250;
/// The largest datagram that the library takes, and room for an acknowledgement put in front of it.
constexpr std::size_t longestDatagram = ENET_PROTOCOL_MAXIMUM_MTU + sizeof(ENetProtocolAcknowledge);

struct Slot {
    bool open = false;
    std::size_t backlog = 0;
    /// Times of the transport's steady clock, in milliseconds.
    enet_uint32 lastHeard = 0;
    enet_uint32 lastKeptAlive = 0;
    enet_uint32 busySince = 0;
    bool busy = false;
    /// The handshake's number of the connection that the times are of.
    enet_uint32 occupant = 0;
};

/// The checksums of the last datagrams that a connecting host sent, as they went on the wire, and when.
class SentChecksums {
public:
    void add(enet_uint32 checksum, enet_uint32 at) { values_[next_++ % values_.size()] = {checksum, at}; }
    /// When the datagram of `checksum` was sent, in the transport's time, when it is among those sent; the slots not
    /// yet filled hold none.
    Option<enet_uint32> sentAt(enet_uint32 checksum) const {
        const auto filled = std::span(values_).first(std::min(next_, values_.size()));
        const auto found = std::ranges::find(filled, checksum, &Sent::checksum);
        return found == filled.end() ? Option<enet_uint32>(None) : some(found->at);
    }
    bool contains(enet_uint32 checksum) const { return sentAt(checksum).isSome(); }

private:
    struct Sent {
        enet_uint32 checksum = 0;
        enet_uint32 at = 0;
    };

    /// Some seconds of datagrams at the rate of a match.
    std::array<Sent, 512> values_{};
    std::size_t next_ = 0;
};

/// What the callbacks of the host being serviced on this thread, which alone receives datagrams, reach.
struct Served {
    ENetHost* host = nullptr;
    Slot* slots = nullptr;
    /// Of a connecting host only.
    SentChecksums* sent = nullptr;
    /// Of a listening host only: whether a handshake from that IPv4 address, in the network's order, may begin.
    const std::function<bool(std::uint32_t)>* admit = nullptr;
    /// The relay has answered that it does not know this connecting host's connection.
    bool forgotten = false;
};

thread_local Served* served = nullptr;

/// Makes `state` the one served on this thread until it goes.
class Serving {
public:
    explicit Serving(Served& state) : previous_(std::exchange(served, &state)) {}
    ~Serving() { served = previous_; }
    Serving(const Serving&) = delete;
    Serving& operator=(const Serving&) = delete;

private:
    Served* previous_;
};

enet_uint32 ENET_CALLBACK checksumOf(const ENetBuffer* buffers, std::size_t count) {
    std::uint64_t crc = 0;
    for (const auto& buffer : std::span(buffers, count)) crc = lockstep::crc64(buffer.data, buffer.dataLength, crc);
    const auto checksum = static_cast<enet_uint32>(crc);
    // A datagram that arrived is checked from the host's receiving buffer; any other is on its way out.
    if (served && served->sent && buffers->data != served->host->receivedData)
        served->sent->add(checksum, served->host->serviceTime);
    return checksum;
}

/// The peer field of the datagram that arrived, in this machine's order, and the size of its header through the
/// checksum; false for one too short to have them.
bool readHeader(const ENetHost* host, enet_uint16& field, std::size_t& headerSize) {
    if (host->receivedDataLength < sizeof field) return false;
    std::memcpy(&field, host->receivedData, sizeof field);
    field = ENET_NET_TO_HOST_16(field);
    headerSize = (field & ENET_PROTOCOL_HEADER_FLAG_SENT_TIME ? sizeof(ENetProtocolHeader) : sizeof(enet_uint16)) +
                 sizeof(enet_uint32);
    return host->receivedDataLength >= headerSize;
}

constexpr enet_uint16 peerIdOf(enet_uint16 field) {
    return field & ~(ENET_PROTOCOL_HEADER_FLAG_MASK | ENET_PROTOCOL_HEADER_SESSION_MASK);
}

/// The peer that the datagram's header names, when it came from that peer's address.
ENetPeer* senderOf(ENetHost* host) {
    enet_uint16 header = 0;
    if (host->receivedDataLength < sizeof header) return nullptr;
    std::memcpy(&header, host->receivedData, sizeof header);
    const auto id = static_cast<std::size_t>(peerIdOf(ENET_NET_TO_HOST_16(header)));
    if (id >= host->peerCount) return nullptr;
    auto& peer = host->peers[id];
    if (peer.address.host != host->receivedAddress.host || peer.address.port != host->receivedAddress.port)
        return nullptr;
    return &peer;
}

/// Notes that the connection named in the datagram's header has been heard from.
void noteArrival(ENetHost* host) {
    if (!served) return;
    if (const auto* peer = senderOf(host)) served->slots[peer - host->peers].lastHeard = host->serviceTime;
}

/// A datagram that opens a handshake from an address that may not open one now; it goes unanswered.
bool isRefusedHandshake(const ENetHost* host) {
    enet_uint16 field = 0;
    std::size_t headerSize = 0;
    if (!served || !served->admit || !readHeader(host, field, headerSize)) return false;
    if (peerIdOf(field) != ENET_PROTOCOL_MAXIMUM_PEER_ID || host->receivedDataLength <= headerSize) return false;
    if ((host->receivedData[headerSize] & ENET_PROTOCOL_COMMAND_MASK) != ENET_PROTOCOL_COMMAND_CONNECT) return false;
    return !(*served->admit)(host->receivedAddress.host);
}

/// Answers a datagram of a connection that this host does not know, which the library would drop unheard, so that
/// its sender need not wait for its silence limit to learn that the connection is gone.
bool answerUnknownConnection(ENetHost* host) {
    enet_uint16 field = 0;
    std::size_t headerSize = 0;
    UnknownDatagram answer;
    if (!readHeader(host, field, headerSize) || host->receivedDataLength < answer.size()) return false;
    // A handshake's first datagram names no connection yet.
    if (peerIdOf(field) == ENET_PROTOCOL_MAXIMUM_PEER_ID) return false;
    if (const auto* peer = senderOf(host); peer && peer->state != ENET_PEER_STATE_DISCONNECTED) return false;
    const auto at = std::ranges::copy(unknownTag, answer.begin()).out;
    std::copy_n(host->receivedData, 2, at);
    std::copy_n(host->receivedData + headerSize - sizeof(enet_uint32), sizeof(enet_uint32), at + 2);
    const ENetBuffer buffer{answer.data(), answer.size()};
    enet_socket_send(host->socket, &host->receivedAddress, &buffer, 1);
    return true;
}

/// The relay's answer that it does not know this connecting host's connection, to a datagram that it sent.
bool isUnknownConnectionAnswer(const ENetHost* host) {
    UnknownDatagram answer;
    if (!served || !served->sent || host->receivedDataLength != answer.size() ||
        !std::equal(unknownTag.begin(), unknownTag.end(), host->receivedData))
        return false;
    const auto& peer = host->peers[0];
    if (peer.address.host != host->receivedAddress.host || peer.address.port != host->receivedAddress.port ||
        peer.outgoingPeerID >= ENET_PROTOCOL_MAXIMUM_PEER_ID)
        return false;
    enet_uint16 field = 0;
    enet_uint32 checksum = 0;
    std::memcpy(&field, host->receivedData + unknownTag.size(), sizeof field);
    std::memcpy(&checksum, host->receivedData + unknownTag.size() + sizeof field, sizeof checksum);
    const auto ours =
        static_cast<enet_uint16>(peer.outgoingPeerID | (peer.outgoingSessionID << ENET_PROTOCOL_HEADER_SESSION_SHIFT));
    return (ENET_NET_TO_HOST_16(field) & ~ENET_PROTOCOL_HEADER_FLAG_MASK) == ours && served->sent->contains(checksum);
}

/// The handshake's last step that waits for the other side's acknowledgement, or null.
const ENetOutgoingCommand* unacknowledgedVerify(ENetPeer& peer) {
    for (auto* list : {&peer.sentReliableCommands, &peer.outgoingCommands}) {
        for (auto* node = enet_list_begin(list); node != enet_list_end(list); node = enet_list_next(node)) {
            const auto& command = *reinterpret_cast<const ENetOutgoingCommand*>(node);
            if ((command.command.header.command & ENET_PROTOCOL_COMMAND_MASK) == ENET_PROTOCOL_COMMAND_VERIFY_CONNECT)
                return &command;
        }
    }
    return nullptr;
}

/// A client sends messages only once it has the handshake's last step, so a datagram of messages whose
/// acknowledgement of that step was lost proves it as well. The library would drop those messages until a resend of
/// the acknowledgement came, and the client would resend them only after its back-off: the datagram is handed on with
/// the acknowledgement in front of its messages.
void acknowledgeHandshakeByMessages(ENetHost* host) {
    auto* peer = senderOf(host);
    if (!peer || peer->state != ENET_PEER_STATE_ACKNOWLEDGING_CONNECT) return;
    enet_uint16 flags = 0;
    std::size_t headerSize = 0;
    if (!readHeader(host, flags, headerSize) || (flags & ENET_PROTOCOL_HEADER_FLAG_COMPRESSED)) return;
    const std::size_t length = host->receivedDataLength;
    // An acknowledgement first is the handshake's own, which the library takes.
    if (length <= headerSize || length + sizeof(ENetProtocolAcknowledge) > longestDatagram) return;
    const auto command = host->receivedData[headerSize] & ENET_PROTOCOL_COMMAND_MASK;
    if (command == ENET_PROTOCOL_COMMAND_ACKNOWLEDGE || command == ENET_PROTOCOL_COMMAND_CONNECT) return;
    const auto* verify = unacknowledgedVerify(*peer);
    if (!verify) return;

    // Only a datagram that its checksum proves to be of this connection.
    thread_local std::array<enet_uint8, longestDatagram> rewritten;
    std::copy_n(host->receivedData, length, rewritten.begin());
    const auto checksumAt = rewritten.begin() + static_cast<std::ptrdiff_t>(headerSize - sizeof(enet_uint32));
    enet_uint32 received = 0;
    std::memcpy(&received, &*checksumAt, sizeof received);
    std::memcpy(&*checksumAt, &peer->connectID, sizeof peer->connectID);
    ENetBuffer whole{rewritten.data(), length};
    if (host->checksum(&whole, 1) != received) return;

    ENetProtocolAcknowledge acknowledgement{};
    acknowledgement.header.command = ENET_PROTOCOL_COMMAND_ACKNOWLEDGE;
    acknowledgement.header.channelID = verify->command.header.channelID;
    acknowledgement.receivedReliableSequenceNumber = ENET_HOST_TO_NET_16(verify->reliableSequenceNumber);
    // As sent one round trip ago, so that it leaves the measured round trip as it is.
    acknowledgement.receivedSentTime =
        ENET_HOST_TO_NET_16(static_cast<enet_uint16>((host->serviceTime - peer->roundTripTime) & 0xFFFF));
    const auto messagesAt = rewritten.begin() + static_cast<std::ptrdiff_t>(headerSize);
    std::copy_backward(messagesAt, rewritten.begin() + static_cast<std::ptrdiff_t>(length),
                       rewritten.begin() + static_cast<std::ptrdiff_t>(length + sizeof acknowledgement));
    std::memcpy(&*messagesAt, &acknowledgement, sizeof acknowledgement);
    whole.dataLength = length + sizeof acknowledgement;
    const enet_uint32 checksum = host->checksum(&whole, 1);
    std::memcpy(&*checksumAt, &checksum, sizeof checksum);
    host->receivedData = rewritten.data();
    host->receivedDataLength = whole.dataLength;
}

int ENET_CALLBACK answerPing(ENetHost* host, ENetEvent*) {
    PingDatagram answer;
    if (host->receivedDataLength != answer.size() || !std::equal(pingTag.begin(), pingTag.end(), host->receivedData)) {
        if (isRefusedHandshake(host) || answerUnknownConnection(host)) return 1;
        noteArrival(host);
        acknowledgeHandshakeByMessages(host);
        return 0;
    }
    std::copy_n(host->receivedData, answer.size(), answer.begin());
    std::ranges::copy(pongTag, answer.begin());
    const ENetBuffer buffer{answer.data(), answer.size()};
    enet_socket_send(host->socket, &host->receivedAddress, &buffer, 1);
    return 1;
}

int ENET_CALLBACK listenForArrivals(ENetHost* host, ENetEvent*) {
    if (isUnknownConnectionAnswer(host)) {
        served->forgotten = true;
        return 1;
    }
    noteArrival(host);
    return 0;
}

void ENET_CALLBACK releaseBacklog(ENetPacket* packet) {
    *static_cast<std::size_t*>(packet->userData) -= packet->dataLength + messageOverhead;
}

/// Whether the library's own reads of its clock come to `enet_time_get` above, as they do unless it was linked into the
/// program or bound to its own functions: a flush reads the clock, and sends nothing for a host without connections.
bool readsOurClock(ENetHost* host) {
    const auto before = clockReads;
    enet_host_flush(host);
    return clockReads != before;
}

ENetAddress addressOf(const Endpoint& endpoint) { return {UdpSocket::Address::of(endpoint).ip, endpoint.port}; }

/// Keeps the back-off of resends from outgrowing the connection's silence limit. The library looks for a due resend
/// only from the time that it noted when it last sent, from the wait before this limit, so that time comes forward as
/// well; otherwise each resend would wait twice the limit.
void limitResendWaits(ENetPeer& peer) {
    const enet_uint32 longest = std::max(longestResendWaitMs, 2 * peer.roundTripTime);
    auto& sent = peer.sentReliableCommands;
    for (auto* node = enet_list_begin(&sent); node != enet_list_end(&sent); node = enet_list_next(node)) {
        auto& command = *reinterpret_cast<ENetOutgoingCommand*>(node);
        command.roundTripTimeout = std::min(command.roundTripTimeout, longest);
        command.roundTripTimeoutLimit = std::min(command.roundTripTimeoutLimit, longest);
        const enet_uint32 due = command.sentTime + command.roundTripTimeout;
        if (ENET_TIME_LESS(due, peer.nextTimeout)) peer.nextTimeout = due;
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
    std::unique_ptr<SentChecksums> sent;
    std::function<bool(std::uint32_t)> admit;
    Served served;
    /// Of a listening host on every address.
    std::unique_ptr<ArrivalAddresses> arrivals;

    State(const ENetAddress* address, std::size_t connectionCount, int silence)
        : silenceMs(static_cast<enet_uint32>(std::max(silence, 1))),
          farewell(address ? DisconnectCause::ServerStopped : DisconnectCause::ClientLeft),
          slots(connectionCount) {
        static const bool initialised = enet_initialize() == 0;
        if (initialised) host = enet_host_create(address, connectionCount, channelCount, 0, 0);
        if (!host) return;
        if (static const bool steady = readsOurClock(host); !steady) {
            enet_host_destroy(std::exchange(host, nullptr));
            fail<Exception>("The relay library keeps the time of day, not this program's steady clock.");
        }
        host->checksum = checksumOf;
        host->maximumPacketSize = maxMessageSize;
        host->maximumWaitingData = maxIncomingBacklog;
        host->intercept = listenForArrivals;
        served.host = host;
        served.slots = slots.data();
    }

    void configure(ENetPeer& peer) {
        limitRetransmissions(peer);
        slots[static_cast<std::size_t>(&peer - host->peers)].lastHeard = enet_time_get();
    }

    void limitRetransmissions(ENetPeer& peer) const {
        const auto limit = std::max(shortestRetransmissionLimitMs, 4 * silenceMs);
        enet_peer_timeout(&peer, 0, limit, limit);
    }

    /// Starts the times of the slot afresh when a connection that it has not held before is in it, and returns whether
    /// it did. A new handshake may take the slot of a connection that ended since the last sweep: the times of one
    /// lost to silence lie a silence limit back, and would end the handshake at once, unheard.
    bool track(std::size_t index, enet_uint32 now) {
        const auto& peer = host->peers[index];
        auto& slot = slots[index];
        if (slot.busy && slot.occupant == peer.connectID) return false;
        slot.busy = true;
        slot.occupant = peer.connectID;
        slot.busySince = slot.lastHeard = now;
        return true;
    }

    void lose(ConnectionId connection, DisconnectCause cause) {
        slots[connection].open = false;
        enet_peer_reset(&host->peers[connection]);
        ready.push_back({.kind = HostEvent::Kind::Disconnected, .connection = connection, .cause = cause});
    }

    void sweep();
    /// A connecting host's connection ends at once when the relay's host refuses its datagrams, as it does once the
    /// relay is gone, or when the relay answers that it does not know it.
    void noticeLoss();
    void keepAlive(ConnectionId connection, enet_uint32 now);
    bool translate(const ENetEvent& from, HostEvent& to);
};

Host::Host(std::unique_ptr<State> state) : state_(std::move(state)) {}

std::unique_ptr<Host> Host::listen(const Endpoint& at, std::size_t connections, int silenceMs) {
    const auto address = addressOf(at);
    auto state = std::make_unique<State>(&address, connections, silenceMs);
    if (!state->host) fail<Exception>("Can't listen on {0}.", at);
    state->host->intercept = answerPing;
    if (address.host == ENET_HOST_ANY) state->arrivals = std::make_unique<ArrivalAddresses>(*state->host);
    enet_socket_set_option(state->host->socket, ENET_SOCKOPT_RCVBUF, serverSocketBufferSize);
    enet_socket_set_option(state->host->socket, ENET_SOCKOPT_SNDBUF, serverSocketBufferSize);
    return std::unique_ptr<Host>(new Host(std::move(state)));
}

std::unique_ptr<Host> Host::connect(const Endpoint& to, int silenceMs, const UdpSocket::Address& from) {
    const auto address = addressOf(to);
    const ENetAddress bound{from.ip, ENET_NET_TO_HOST_16(from.port)};
    auto state = std::make_unique<State>(from.ip != 0 ? &bound : nullptr, 1, silenceMs);
    if (!state->host) fail<Exception>("Can't open a socket to {0}.", to);
    state->farewell = DisconnectCause::ClientLeft;
    auto* peer = enet_host_connect(state->host, &address, channelCount, protocolVersion);
    if (!peer) fail<Exception>("Can't open a connection to {0}.", to);
    state->configure(*peer);
    state->slots[0].open = true;
    state->sent = std::make_unique<SentChecksums>();
    state->served.sent = state->sent.get();
    keepRefusals(state->host->socket);
    return std::unique_ptr<Host>(new Host(std::move(state)));
}

Host::~Host() {
    flush();
    const Serving serving(state_->served);
    for (auto& peer : std::span(state_->host->peers, state_->host->peerCount))
        enet_peer_disconnect_now(&peer, static_cast<enet_uint32>(state_->farewell));
    state_->arrivals.reset();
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

void Host::flush() {
    const Serving serving(state_->served);
    enet_host_flush(state_->host);
}

void Host::setAdmission(std::function<bool(std::uint32_t ip)> admit) {
    state_->admit = std::move(admit);
    state_->served.admit = state_->admit ? &state_->admit : nullptr;
}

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
        // One that the sweep has not seen yet is new.
        if (slot.open || !slot.busy || slot.occupant != peer.connectID || peer.state == ENET_PEER_STATE_DISCONNECTED)
            continue;
        if (now - slot.busySince < static_cast<enet_uint32>(seconds * 1000)) continue;
        enet_peer_reset(&peer);
        ++dropped;
    }
    return dropped;
}

double Host::deliverySeconds(ConnectionId connection, int sends) const {
    const auto& peer = state_->host->peers[connection];
    const enet_uint32 longest = std::max(longestResendWaitMs, 2 * peer.roundTripTime);
    enet_uint32 wait = peer.roundTripTime + 4 * peer.roundTripTimeVariance;
    enet_uint32 total = peer.roundTripTime / 2 + peer.roundTripTimeVariance;
    for (int send = 1; send < sends; ++send, wait *= 2) total += std::min(wait, longest);
    return total / 1000.0;
}

UdpSocket::Address Host::remoteAddress(ConnectionId connection) const {
    const auto& address = state_->host->peers[connection].address;
    return {address.host, ENET_HOST_TO_NET_16(address.port)};
}

void Host::wait(int milliseconds) {
    enet_uint32 condition = ENET_SOCKET_WAIT_RECEIVE | ENET_SOCKET_WAIT_INTERRUPT;
    enet_socket_wait(state_->host->socket, &condition, static_cast<enet_uint32>(milliseconds));
}

void Host::waitAny(std::span<Host* const> hosts, int milliseconds) {
    std::vector<pollfd> sockets;
    for (const Host* host : hosts) sockets.push_back({static_cast<int>(host->state_->host->socket), POLLIN, 0});
    // Interrupted as `wait` is, by a signal, after which the caller looks again.
    ::poll(sockets.data(), sockets.size(), milliseconds);
}

bool Host::readable() const {
    pollfd socket{static_cast<int>(state_->host->socket), POLLIN, 0};
    return ::poll(&socket, 1, 0) > 0 && (socket.revents & POLLIN) != 0;
}

void Host::exchange() {
    // Unless it may report a new connection at once, the library drops the data that follows in the same batch.
    ENetEvent raw;
    HostEvent event;
    state_->noticeLoss();
    int serviced = 0;
    {
        const Serving serving(state_->served);
        serviced = enet_host_service(state_->host, &raw, 0);
    }
    if (serviced > 0 && state_->translate(raw, event)) state_->ready.push_back(std::move(event));
    state_->noticeLoss();
    state_->sweep();
}

void Host::keepUp() {
    state_->noticeLoss();
    {
        const Serving serving(state_->served);
        // Without an event to fill, the library keeps what arrives for `nextEvent`, up to the bound on what waits;
        // a reliable message beyond it goes unacknowledged and comes again.
        enet_host_service(state_->host, nullptr, 0);
    }
    state_->noticeLoss();
    state_->sweep();
}

void Host::State::noticeLoss() {
    if (!sent || !slots[0].open) return;
    const auto& address = host->peers[0].address;
    // Drained either way, so that the library's own calls never fail over what the system kept.
    // A datagram of this connection is known by its checksum, past its peer field and, when it has one, sent time.
    // Its refusal tells of a relay gone only when nothing came from the relay since it left: a relay that still
    // talks, behind a firewall that turns some datagrams away, is there.
    const auto wasSent = [this](ByteView quoted) {
        enet_uint16 field = 0;
        if (quoted.size() < sizeof field) return false;
        std::memcpy(&field, quoted.data(), sizeof field);
        const std::size_t checksumAt = ENET_NET_TO_HOST_16(field) & ENET_PROTOCOL_HEADER_FLAG_SENT_TIME
                                           ? sizeof(ENetProtocolHeader)
                                           : sizeof field;
        enet_uint32 checksum = 0;
        if (quoted.size() < checksumAt + sizeof checksum) return false;
        std::memcpy(&checksum, quoted.data() + checksumAt, sizeof checksum);
        const auto at = sent->sentAt(checksum);
        return at.isSome() && !ENET_TIME_LESS(at.get(), slots[0].lastHeard);
    };
    const bool refused = takeRefusal(host->socket, address.host, ENET_HOST_TO_NET_16(address.port), wasSent);
    // An end that the library has yet to hand on, as after `keepUp`, keeps the cause that it gives.
    if (host->peers[0].state == ENET_PEER_STATE_ZOMBIE) return;
    if (refused) return lose(0, DisconnectCause::Refused);
    if (std::exchange(served.forgotten, false)) lose(0, DisconnectCause::UnknownConnection);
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
        // Ended, with the cause that the library has yet to hand on.
        if (peer.state == ENET_PEER_STATE_ZOMBIE) continue;
        if (track(index, now)) {
            // An incoming handshake has the library's own time limits until it opens, and those end it silently once
            // its last step has gone unacknowledged for five seconds, while the other side, through its part already,
            // waits on it.
            limitRetransmissions(peer);
        }
        limitResendWaits(peer);
        keepAlive(index, now);
        // A handshake or a farewell that goes unanswered holds its slot no longer than an open connection would: one
        // silence limit, so that a handshake from a forged address draws no more than that many seconds of resends.
        if (now - slot.lastHeard <= silenceMs) continue;
        if (slot.open)
            lose(index, DisconnectCause::Timeout);
        else
            enet_peer_reset(&peer);
    }
}

void Host::State::keepAlive(ConnectionId connection, enet_uint32 now) {
    auto& peer = host->peers[connection];
    auto& slot = slots[connection];
    if (!slot.open || peer.state != ENET_PEER_STATE_CONNECTED) return;
    if (now - std::max(peer.lastSendTime, slot.lastKeptAlive) < keepAliveMs) return;
    slot.lastKeptAlive = now;
    // Unsequenced, so that it overtakes no message of the channel and is never held back behind one.
    auto* packet = enet_packet_create(nullptr, 0, ENET_PACKET_FLAG_UNSEQUENCED);
    if (!packet) throw std::bad_alloc();
    if (enet_peer_send(&peer, static_cast<enet_uint8>(Channel::Unreliable), packet) != 0) enet_packet_destroy(packet);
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
            // An empty unsequenced datagram only kept the line alive. Every message has a type.
            if (from.packet->dataLength == 0 && (from.packet->flags & ENET_PACKET_FLAG_UNSEQUENCED)) {
                enet_packet_destroy(from.packet);
                return false;
            }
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
