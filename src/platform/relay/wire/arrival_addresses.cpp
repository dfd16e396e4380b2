#include "platform/relay/wire/arrival_addresses.h"

#include <array>
#include <atomic>
#include <cerrno>
#include <cstddef>
#include <cstring>
#include <mutex>
#include <system_error>
#include <vector>

#include <enet/enet.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include "core/errors.h"
#include "platform/lockstep/stream/bytes.h"
#include "platform/relay/base.h"

namespace corvex::wire {

struct ArrivalAddresses::State {
    /// A handshake's first datagram: the peer that the transport makes of it is known by its address and number.
    struct Opening {
        enet_uint32 host = 0;
        enet_uint16 port = 0;
        enet_uint32 connectId = 0;
        std::uint32_t local = 0;
    };
    /// The address that a peer dialled, for the connection from that address of that number. A client's numbers
    /// repeat: the transport draws them from the time in seconds and where the host lies in memory.
    struct Dialled {
        ENetAddress from{};
        enet_uint32 connectId = 0;
        std::uint32_t local = 0;
    };

    ENetHost& host;
    /// Where the datagram received last came to, in the network's order; 0 when the system did not say.
    std::uint32_t arrival = 0;
    /// More than the transport takes in one service, whose handshakes it answers before the next.
    std::array<Opening, 1024> openings{};
    std::size_t nextOpening = 0;
    /// One for each of the host's peers, by index.
    std::vector<Dialled> dialled;

    explicit State(ENetHost& of) : host(of), dialled(of.peerCount) {}

    void noteArrival(const msghdr& message, lockstep::ByteView datagram);
    /// The address to send from to `to`, which the transport names by one of its own fields; 0 for the system's
    /// choice.
    std::uint32_t localFor(const ENetAddress* to);
};

namespace {

/// Hosts on every address at once, beyond which another cannot listen: a relay has one.
constexpr std::size_t maxRegistered = 256;

/// Read on every datagram of every host, written only as a host on every address comes and goes. A socket's number
/// is registered before its host is served and withdrawn before it is closed, so that a lookup never meets a host
/// that is gone, nor, through a reused number, a host that is not its own.
struct Registry {
    struct Entry {
        std::atomic<int> descriptor{-1};
        std::atomic<ArrivalAddresses::State*> state{nullptr};
    };

    std::array<Entry, maxRegistered> entries;
    /// Entries past this are unused.
    std::atomic<std::size_t> used{0};
    std::atomic<std::size_t> count{0};
    std::mutex changing;

    ArrivalAddresses::State* at(int descriptor) {
        if (count.load(std::memory_order_relaxed) == 0) return nullptr;
        const std::size_t end = used.load(std::memory_order_acquire);
        for (std::size_t index = 0; index < end; ++index) {
            if (entries[index].descriptor.load(std::memory_order_acquire) == descriptor)
                return entries[index].state.load(std::memory_order_relaxed);
        }
        return nullptr;
    }
};

Registry& registry() {
    static auto* instance = new Registry;
    return *instance;
}

constexpr enet_uint16 peerIdOf(enet_uint16 field) {
    return field & ~(ENET_PROTOCOL_HEADER_FLAG_MASK | ENET_PROTOCOL_HEADER_SESSION_MASK);
}

} // namespace

void ArrivalAddresses::State::noteArrival(const msghdr& message, lockstep::ByteView datagram) {
    arrival = 0;
    for (const auto* header = CMSG_FIRSTHDR(&message); header;
         header = CMSG_NXTHDR(const_cast<msghdr*>(&message), const_cast<cmsghdr*>(header))) {
        if (header->cmsg_level != IPPROTO_IP || header->cmsg_type != IP_PKTINFO) continue;
        in_pktinfo info{};
        std::memcpy(&info, CMSG_DATA(header), sizeof info);
        // The local address that the datagram came to; for a broadcast, the interface's own.
        arrival = info.ipi_spec_dst.s_addr;
    }

    enet_uint16 field = 0;
    if (arrival == 0 || datagram.size() < sizeof field) return;
    std::memcpy(&field, datagram.data(), sizeof field);
    field = ENET_NET_TO_HOST_16(field);
    if (peerIdOf(field) != ENET_PROTOCOL_MAXIMUM_PEER_ID || (field & ENET_PROTOCOL_HEADER_FLAG_COMPRESSED)) return;
    const std::size_t headerSize =
        (field & ENET_PROTOCOL_HEADER_FLAG_SENT_TIME ? sizeof(ENetProtocolHeader) : sizeof(enet_uint16)) +
        (host.checksum ? sizeof(enet_uint32) : 0);
    if (datagram.size() < headerSize + sizeof(ENetProtocolConnect) ||
        (datagram[headerSize] & ENET_PROTOCOL_COMMAND_MASK) != ENET_PROTOCOL_COMMAND_CONNECT)
        return;
    enet_uint32 connectId = 0;
    std::memcpy(&connectId, datagram.data() + headerSize + offsetof(ENetProtocolConnect, connectID), sizeof connectId);
    const auto& from = host.receivedAddress;
    openings[nextOpening++ % openings.size()] = {from.host, from.port, connectId, arrival};
}

std::uint32_t ArrivalAddresses::State::localFor(const ENetAddress* to) {
    // An answer to the datagram that has just come.
    if (to == &host.receivedAddress) return arrival;

    const auto at = reinterpret_cast<std::uintptr_t>(to);
    const auto first = reinterpret_cast<std::uintptr_t>(&host.peers[0].address);
    if (at < first || (at - first) % sizeof(ENetPeer) != 0) return 0;
    const std::size_t index = (at - first) / sizeof(ENetPeer);
    if (index >= host.peerCount) return 0;
    const ENetPeer& peer = host.peers[index];
    auto& known = dialled[index];
    if (known.local != 0 && known.connectId == peer.connectID && known.from.host == peer.address.host &&
        known.from.port == peer.address.port)
        return known.local;

    // The newest handshake first: a client that opens its connection again sends its new number.
    for (std::size_t back = 1; back <= std::min(nextOpening, openings.size()); ++back) {
        const auto& opening = openings[(nextOpening - back) % openings.size()];
        if (opening.host != peer.address.host || opening.port != peer.address.port ||
            opening.connectId != peer.connectID)
            continue;
        known = {peer.address, peer.connectID, opening.local};
        return known.local;
    }
    return 0;
}

ArrivalAddresses::ArrivalAddresses(ENetHost& host) : state_(std::make_unique<State>(host)) {
    const int on = 1;
    if (setsockopt(host.socket, IPPROTO_IP, IP_PKTINFO, &on, sizeof on) != 0)
        fail<Exception>("Can't learn the addresses of arrivals: {0}", std::generic_category().message(errno));

    auto& known = registry();
    const std::lock_guard lock(known.changing);
    for (std::size_t index = 0; index < known.entries.size(); ++index) {
        auto& entry = known.entries[index];
        if (entry.descriptor.load(std::memory_order_relaxed) != -1) continue;
        entry.state.store(state_.get(), std::memory_order_relaxed);
        entry.descriptor.store(host.socket, std::memory_order_release);
        if (index >= known.used.load(std::memory_order_relaxed)) known.used.store(index + 1, std::memory_order_release);
        known.count.fetch_add(1, std::memory_order_relaxed);
        return;
    }
    fail<Exception>("Can't listen on every address with more than {0} hosts at once.", maxRegistered);
}

ArrivalAddresses::~ArrivalAddresses() {
    auto& known = registry();
    const std::lock_guard lock(known.changing);
    for (auto& entry : known.entries) {
        if (entry.state.load(std::memory_order_relaxed) != state_.get()) continue;
        entry.descriptor.store(-1, std::memory_order_release);
        entry.state.store(nullptr, std::memory_order_relaxed);
        known.count.fetch_sub(1, std::memory_order_relaxed);
    }
}

} // namespace corvex::wire

// The transport's socket calls, which it makes through the dynamic linker: these take their place for every host. As
// the transport's own, a datagram that would block is 0 bytes.

int enet_socket_send(ENetSocket socket, const ENetAddress* address, const ENetBuffer* buffers, size_t bufferCount) {
    sockaddr_in to{};
    msghdr message{};
    if (address) {
        to.sin_family = AF_INET;
        to.sin_port = ENET_HOST_TO_NET_16(address->port);
        to.sin_addr.s_addr = address->host;
        message.msg_name = &to;
        message.msg_namelen = sizeof to;
    }
    // The transport's buffers are laid out as the system's.
    message.msg_iov = reinterpret_cast<iovec*>(const_cast<ENetBuffer*>(buffers));
    message.msg_iovlen = bufferCount;

    alignas(cmsghdr) std::uint8_t control[CMSG_SPACE(sizeof(in_pktinfo))]{};
    auto* state = address ? corvex::wire::registry().at(socket) : nullptr;
    if (const std::uint32_t local = state ? state->localFor(address) : 0; local != 0) {
        message.msg_control = control;
        message.msg_controllen = sizeof control;
        auto* header = CMSG_FIRSTHDR(&message);
        header->cmsg_level = IPPROTO_IP;
        header->cmsg_type = IP_PKTINFO;
        header->cmsg_len = CMSG_LEN(sizeof(in_pktinfo));
        in_pktinfo info{};
        info.ipi_spec_dst.s_addr = local;
        std::memcpy(CMSG_DATA(header), &info, sizeof info);
    }

    const auto sent = sendmsg(socket, &message, MSG_NOSIGNAL);
    if (sent >= 0) return static_cast<int>(sent);
    if (errno == EWOULDBLOCK) return 0;
    // The address that the peer dialled is the machine's no more: nothing that it would take can be sent, and the
    // transport would stop sending to every other peer for the failure.
    if (message.msg_control && (errno == EINVAL || errno == EADDRNOTAVAIL)) return 0;
    return -1;
}

namespace {

/// As many datagrams as the transport reads in one service.
constexpr int maxCutShortAReceive = 256;

} // namespace

int enet_socket_receive(ENetSocket socket, ENetAddress* address, ENetBuffer* buffers, size_t bufferCount) {
    sockaddr_in from{};
    msghdr message{};
    if (address) {
        message.msg_name = &from;
        message.msg_namelen = sizeof from;
    }
    message.msg_iov = reinterpret_cast<iovec*>(buffers);
    message.msg_iovlen = bufferCount;
    alignas(cmsghdr) std::uint8_t control[CMSG_SPACE(sizeof(in_pktinfo))];
    auto* state = corvex::wire::registry().at(socket);
    if (state) {
        message.msg_control = control;
        message.msg_controllen = sizeof control;
    }

    // A datagram longer than the transport takes is dropped and the next one read, where the transport's error would
    // end its service's reads: anyone could send one ahead of every honest datagram. Past a bound, a flood of them
    // counts as nothing more for now.
    ssize_t received = -1;
    for (int cutShort = 0;; ++cutShort) {
        if (cutShort == maxCutShortAReceive) return 0;
        message.msg_namelen = address ? sizeof from : 0;
        message.msg_controllen = state ? sizeof control : 0;
        message.msg_flags = 0;
        received = recvmsg(socket, &message, MSG_NOSIGNAL);
        if (received < 0) return errno == EWOULDBLOCK ? 0 : -1;
        if (!(message.msg_flags & MSG_TRUNC)) break;
    }
    if (address) {
        address->host = from.sin_addr.s_addr;
        address->port = ENET_NET_TO_HOST_16(from.sin_port);
    }
    if (state && bufferCount > 0) {
        const auto length = std::min(static_cast<std::size_t>(received), buffers[0].dataLength);
        state->noteArrival(message, lockstep::ByteView(static_cast<const std::uint8_t*>(buffers[0].data), length));
    }
    return static_cast<int>(received);
}
