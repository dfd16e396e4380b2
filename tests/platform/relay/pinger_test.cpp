#include <cstdio>
#include <cstring>
#include <fstream>

#include <gmock/gmock.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include "platform/relay/client/udp_pinger.h"
#include "support/eventually.h"

namespace corvex::test {
namespace {

/// A relay that hears pings and says nothing unless told.
struct SilentRelay {
    UdpSocket socket{UdpSocket::Address::of({"127.0.0.1", 0})};
    Endpoint endpoint{"127.0.0.1", socket.port()};

    /// The next ping, and where it came from.
    Bytes takePing(UdpSocket::Address& from) {
        Bytes ping;
        (void)support::eventually([&] { return socket.receive(from, ping); });
        return ping;
    }
};

std::uint16_t onesComplementSum(ByteView bytes) {
    std::uint32_t sum = 0;
    for (std::size_t at = 0; at + 1 < bytes.size(); at += 2) sum += bytes[at] << 8 | bytes[at + 1];
    if (bytes.size() % 2) sum += bytes.back() << 8;
    while (sum >> 16) sum = (sum & 0xFFFF) + (sum >> 16);
    return static_cast<std::uint16_t>(~sum);
}

void putChecksum(Bytes& bytes, std::size_t at, std::size_t from, std::size_t to) {
    const auto sum = onesComplementSum(ByteView(bytes).subspan(from, to - from));
    bytes[at] = static_cast<std::uint8_t>(sum >> 8);
    bytes[at + 1] = static_cast<std::uint8_t>(sum);
}

/// Sends, from this machine's loopback address, the report that the port `to` refused the datagram `quoted` from the
/// port `from`, as anyone who sends raw datagrams can, with `padding` zero bytes after the quote that its headers do
/// not count, as a host that pads the quote to make room for extensions sends them. False when the system does not
/// allow that.
bool forgeRefusal(std::uint16_t from, std::uint16_t to, ByteView quoted, std::size_t padding = 0) {
    const int raw = socket(AF_INET, SOCK_RAW, IPPROTO_ICMP);
    if (raw < 0) return false;
    // Port unreachable, then the refused datagram's IPv4 and UDP headers and its start.
    Bytes report{3, 3, 0, 0, 0, 0, 0, 0};
    const auto udpLength = static_cast<std::uint16_t>(8 + quoted.size());
    const auto ipLength = static_cast<std::uint16_t>(20 + udpLength);
    const Bytes ip{0x45,
                   0,
                   static_cast<std::uint8_t>(ipLength >> 8),
                   static_cast<std::uint8_t>(ipLength),
                   0,
                   0,
                   0,
                   0,
                   64,
                   17,
                   0,
                   0,
                   127,
                   0,
                   0,
                   1,
                   127,
                   0,
                   0,
                   1};
    report.insert(report.end(), ip.begin(), ip.end());
    putChecksum(report, 8 + 10, 8, 8 + 20);
    const Bytes udp{static_cast<std::uint8_t>(from >> 8),
                    static_cast<std::uint8_t>(from),
                    static_cast<std::uint8_t>(to >> 8),
                    static_cast<std::uint8_t>(to),
                    static_cast<std::uint8_t>(udpLength >> 8),
                    static_cast<std::uint8_t>(udpLength),
                    0,
                    0};
    report.insert(report.end(), udp.begin(), udp.end());
    report.insert(report.end(), quoted.begin(), quoted.end());
    report.insert(report.end(), padding, 0);
    putChecksum(report, 2, 0, report.size());
    const sockaddr_in loopback{.sin_family = AF_INET, .sin_port = 0, .sin_addr = {htonl(INADDR_LOOPBACK)}};
    const bool sent = sendto(raw, report.data(), report.size(), 0, reinterpret_cast<const sockaddr*>(&loopback),
                             sizeof loopback) == static_cast<ssize_t>(report.size());
    close(raw);
    return sent;
}

/// Whether something waits at the local UDP port `port`, to be received or, as a refusal, to be taken from the errors.
bool somethingWaitsAt(std::uint16_t port) {
    std::ifstream table("/proc/net/udp");
    std::string line;
    std::getline(table, line);
    // "sl: local_address rem_address st tx_queue:rx_queue ...", the addresses' ports and the queues in hex.
    for (unsigned local = 0, rx = 0; std::getline(table, line);)
        if (std::sscanf(line.c_str(), " %*u: %*x:%x %*x:%*x %*x %*x:%x", &local, &rx) == 2 && local == port)
            return rx > 0;
    return false;
}

/// The refusal of a port on which nothing listens fails a region at once, so it must be the refusal of this ping: one
/// forged from the relay's address, that quotes anything else, leaves the ping waiting for its answer.
TEST(Pings, AreRefusedOnlyByARefusalThatQuotesThem) {
    const auto closedPort = [] {
        const UdpSocket closed(UdpSocket::Address::of({"127.0.0.1", 0}));
        return closed.port();
    }();
    UdpPinger refused;
    refused.startPing({"127.0.0.1", closedPort});
    ASSERT_TRUE(support::eventually([&] { return refused.done(); }));
    EXPECT_TRUE(refused.refused());
    EXPECT_FALSE(refused.successful());

    struct Case {
        const char* name;
        bool refuses;
        /// From the ping that the relay heard.
        std::function<Bytes(const Bytes&)> quote;
        std::size_t padding = 0;
    };
    const std::vector<Case> cases{
        {"the ping", true, [](const Bytes& ping) { return ping; }},
        // Padded to 128 bytes, as a host that adds extensions to its reports pads what it quotes.
        {"the ping, padded", true, [](const Bytes& ping) { return ping; }, 128 - wire::PingDatagram().size()},
        {"another serial", false,
         [](const Bytes& ping) {
             auto other = ping;
             ++other.back();
             return other;
         }},
        {"its tag alone", false, [](const Bytes& ping) { return Bytes(ping.begin(), ping.begin() + 8); }},
        {"nothing", false, [](const Bytes&) { return Bytes(); }},
    };
    for (const auto& [name, refuses, quote, padding] : cases) {
        SCOPED_TRACE(name);
        SilentRelay relay;
        UdpPinger pinger;
        pinger.startPing(relay.endpoint);
        UdpSocket::Address from;
        const auto ping = relay.takePing(from);
        ASSERT_EQ(ping.size(), wire::PingDatagram().size());
        if (!forgeRefusal(ntohs(from.port), relay.socket.port(), quote(ping), padding))
            GTEST_SKIP() << "the system sends no raw datagram for this user";
        // Taken by the next `done`, as the system counts its bytes at the pinger's socket.
        ASSERT_TRUE(support::eventually([&] { return somethingWaitsAt(ntohs(from.port)); }));
        if (refuses) {
            EXPECT_TRUE(pinger.done() && pinger.refused());
            continue;
        }
        EXPECT_FALSE(pinger.done());
        Bytes pong(wire::pongTag.begin(), wire::pongTag.end());
        pong.insert(pong.end(), ping.begin() + wire::pingTag.size(), ping.end());
        ASSERT_TRUE(relay.socket.send(from, pong));
        ASSERT_TRUE(support::eventually([&] { return pinger.done(); }));
        EXPECT_TRUE(pinger.successful());
        EXPECT_FALSE(pinger.refused());
    }
}

/// Whoever does not see the pings cannot guess their serials, to answer one ahead of it.
TEST(Pings, BeginTheirSerialsAnywhere) {
    SilentRelay relay;
    std::vector<Bytes> serials;
    for (int pinger = 0; pinger < 2; ++pinger) {
        UdpPinger fresh;
        fresh.startPing(relay.endpoint);
        UdpSocket::Address from;
        const auto ping = relay.takePing(from);
        ASSERT_EQ(ping.size(), wire::PingDatagram().size());
        serials.emplace_back(ping.begin() + wire::pingTag.size(), ping.end());
    }
    EXPECT_NE(serials[0], serials[1]);
}

} // namespace
} // namespace corvex::test
