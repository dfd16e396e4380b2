/*
 * Wraps a non-blocking IPv4 UDP socket, resolves host names and reads refusals from the kernel's
 * error queue. Addresses and ports stay in network order inside `Address` and are converted only
 * where an endpoint comes in or a number or text goes out. Failing to resolve or open throws,
 * while sending and receiving report failure as false. Two features must be switched on first:
 * `keepRefusals` before `takeRefusal` can find anything, and `stampArrivals` before the kernel's
 * arrival times replace the time of reading.
 */
#include "platform/relay/wire/udp_socket.h"

#include <cerrno>
#include <cstring>
#include <system_error>

#include <arpa/inet.h>
#include <linux/errqueue.h>
#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include "core/errors.h"
#include "core/text/format.h"

namespace corvex {
namespace {

/// More than any datagram that crosses a network whole.
constexpr std::size_t maxDatagramSize = 2048;

std::vector<in_addr> addressesOf(const std::string& host) {
    // IPv4 only, which makes the cast to `sockaddr_in` below valid. Without a socket type,
    // `getaddrinfo` could list the same address once for each type.
    const addrinfo hints{.ai_family = AF_INET, .ai_socktype = SOCK_DGRAM};
    addrinfo* found = nullptr;
    if (const int error = getaddrinfo(host.c_str(), nullptr, &hints, &found); error != 0)
        fail<Exception>("Can't resolve '{0}': {1}", host, gai_strerror(error));

    std::vector<in_addr> addresses;
    for (const auto* entry = found; entry; entry = entry->ai_next)
        addresses.push_back(reinterpret_cast<const sockaddr_in*>(entry->ai_addr)->sin_addr);
    freeaddrinfo(found);
    return addresses;
}

} // namespace

std::vector<std::string> lookUpHost(const std::string& host) {
    std::vector<std::string> texts;
    for (const auto& address : addressesOf(host)) {
        char text[INET_ADDRSTRLEN];
        texts.emplace_back(inet_ntop(AF_INET, &address, text, sizeof text));
    }
    return texts;
}

// Without this option Linux does not queue ICMP errors for the socket. Its result is not checked:
// if it fails, `takeRefusal` finds nothing and returns false.
void keepRefusals(int descriptor) {
    const int on = 1;
    setsockopt(descriptor, IPPROTO_IP, IP_RECVERR, &on, sizeof on);
}

// Empties the error queue and tells whether an entry was a refusal by `ip` and `port`, both in
// network order. Entries about other destinations are consumed too, so a later call for those will
// not see them. `wasSent` gets up to the first 64 bytes of the refused datagram and is asked only
// once the other conditions hold; an empty function accepts the entry without that test.
bool takeRefusal(int descriptor, std::uint32_t ip, std::uint16_t port,
                 const std::function<bool(ByteView quoted)>& wasSent) {
    bool refused = false;
    for (;;) {
        // Set up anew for each entry, because `recvmsg` overwrites the name and control lengths in
        // `message`. On the error queue, the name is where the original datagram was going.
        sockaddr_in destination{};
        alignas(cmsghdr) std::uint8_t control[256];
        std::uint8_t quoted[64];
        iovec data{quoted, sizeof quoted};
        msghdr message{.msg_name = &destination,
                       .msg_namelen = sizeof destination,
                       .msg_iov = &data,
                       .msg_iovlen = 1,
                       .msg_control = control,
                       .msg_controllen = sizeof control};
        const auto size = recvmsg(descriptor, &message, MSG_ERRQUEUE | MSG_DONTWAIT);
        if (size < 0) return refused;
        for (auto* header = CMSG_FIRSTHDR(&message); header; header = CMSG_NXTHDR(&message, header)) {
            if (header->cmsg_level != IPPROTO_IP || header->cmsg_type != IP_RECVERR) continue;
            const auto* error = reinterpret_cast<const sock_extended_err*>(CMSG_DATA(header));
            const auto* offender = reinterpret_cast<const sockaddr_in*>(SO_EE_OFFENDER(error));
            // Only "port unreachable": a host or network out of reach, or a smaller path, can pass. Only the host at
            // `ip` refuses what reaches it; anyone on the way who sees a datagram could quote it.
            refused = refused || (error->ee_origin == SO_EE_ORIGIN_ICMP && error->ee_errno == ECONNREFUSED &&
                                  offender->sin_family == AF_INET && offender->sin_addr.s_addr == ip &&
                                  destination.sin_addr.s_addr == ip && destination.sin_port == port &&
                                  (!wasSent || wasSent(ByteView(quoted, static_cast<std::size_t>(size)))));
        }
    }
}

// Takes the first address that the resolver lists. Port 5000, 0x1388, is stored as the bytes 0x13
// 0x88.
UdpSocket::Address UdpSocket::Address::of(const Endpoint& endpoint) {
    return {addressesOf(endpoint.host).at(0).s_addr, htons(endpoint.port)};
}

std::string UdpSocket::Address::ToString() const {
    char text[INET_ADDRSTRLEN];
    const in_addr address{ip};
    return format("{0}:{1}", inet_ntop(AF_INET, &address, text, sizeof text), ntohs(port));
}

UdpSocket::UdpSocket() : UdpSocket(Address{}) {}

UdpSocket::UdpSocket(const Address& at) : descriptor_(socket(AF_INET, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0)) {
    const sockaddr_in address{.sin_family = AF_INET, .sin_port = at.port, .sin_addr = {at.ip}};
    if (descriptor_ >= 0 && bind(descriptor_, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0) return;

    // Read before `close`, which may change `errno`. The descriptor is closed by hand because a
    // constructor that throws never reaches the destructor.
    const auto reason = std::generic_category().message(errno);
    if (descriptor_ >= 0) close(descriptor_);
    fail<Exception>("Can't open a UDP socket: {0}", reason);
}

UdpSocket::~UdpSocket() { close(descriptor_); }

// Asks the kernel, so a socket bound to port 0 reports the port it was given.
std::uint16_t UdpSocket::port() const {
    sockaddr_in address{};
    socklen_t size = sizeof address;
    getsockname(descriptor_, reinterpret_cast<sockaddr*>(&address), &size);
    return ntohs(address.sin_port);
}

// True means that the kernel took the datagram, not that it arrived. A full send buffer gives
// false at once, since the socket does not block.
bool UdpSocket::send(const Address& to, ByteView datagram) {
    const sockaddr_in address{.sin_family = AF_INET, .sin_port = to.port, .sin_addr = {to.ip}};
    return sendto(descriptor_, datagram.data(), datagram.size(), 0, reinterpret_cast<const sockaddr*>(&address),
                  sizeof address) >= 0;
}

void UdpSocket::stampArrivals() {
    const int on = 1;
    setsockopt(descriptor_, SOL_SOCKET, SO_TIMESTAMPNS, &on, sizeof on);
}

bool UdpSocket::receive(Address& from, Bytes& datagram) {
    std::chrono::system_clock::time_point arrived;
    return receive(from, datagram, arrived);
}

// False when nothing waits or the read fails, and then the outputs keep their values. An empty
// datagram still returns true, with `datagram` empty.
bool UdpSocket::receive(Address& from, Bytes& datagram, std::chrono::system_clock::time_point& arrived) {
    std::uint8_t buffer[maxDatagramSize];
    sockaddr_in address{};
    alignas(cmsghdr) std::uint8_t control[CMSG_SPACE(sizeof(timespec))];
    iovec data{buffer, sizeof buffer};
    msghdr message{.msg_name = &address,
                   .msg_namelen = sizeof address,
                   .msg_iov = &data,
                   .msg_iovlen = 1,
                   .msg_control = control,
                   .msg_controllen = sizeof control};
    const auto length = recvmsg(descriptor_, &message, 0);
    if (length < 0) return false;
    datagram.assign(buffer, buffer + length);
    from = {address.sin_addr.s_addr, address.sin_port};
    // Stands unless the kernel attached a stamp, which leaves out the time that the datagram spent
    // queued.
    arrived = std::chrono::system_clock::now();
    for (auto* header = CMSG_FIRSTHDR(&message); header; header = CMSG_NXTHDR(&message, header)) {
        if (header->cmsg_level != SOL_SOCKET || header->cmsg_type != SCM_TIMESTAMPNS) continue;
        timespec stamp{};
        // Copied, since control data need not be aligned for a `timespec`.
        std::memcpy(&stamp, CMSG_DATA(header), sizeof stamp);
        // The cast is needed where the system clock ticks more coarsely than nanoseconds. 12
        // seconds and 500,000,000 nanoseconds give 12.5 seconds after the epoch.
        arrived = std::chrono::system_clock::time_point(std::chrono::duration_cast<std::chrono::system_clock::duration>(
            std::chrono::seconds(stamp.tv_sec) + std::chrono::nanoseconds(stamp.tv_nsec)));
    }
    return true;
}

} // namespace corvex
