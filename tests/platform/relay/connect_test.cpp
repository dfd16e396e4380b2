#include <gmock/gmock.h>

#include "platform/relay/server/server_thread.h"
#include "platform/relay/support/datagrams.h"
#include "platform/relay/support/lossy_proxy.h"
#include "platform/relay/support/test_player.h"
#include "platform/relay/wire/messages.h"

// Connecting over a line whose losses are scripted, datagram by datagram, as a harsh line can line them up.

namespace corvex::test {
namespace {

using testing::ElementsAre;

const Endpoint freePort{"127.0.0.1", 0};

void putBigEndian(Bytes& datagram, std::size_t at, std::uint32_t value) {
    for (int byte = 0; byte < 4; ++byte) datagram.at(at + byte) = static_cast<std::uint8_t>(value >> (24 - 8 * byte));
}

/// However many copies of a reliable message are lost, the next follows within the longest wait between resends, a
/// second on a quick line: the relay's patience with a connection's first message counts on that. Without that
/// limit the waits double, to two seconds and then four, within the five that the copies are lost.
TEST(Connecting, AReliableMessageIsSentAgainWithinASecondHoweverManyCopiesAreLost) {
    const RelayServerThread server({.bind = freePort, .logEvents = false});
    LossyProxy proxy(server.endpoint(), 1, {});
    // The client sends a copy, and the proxy sees it, only when this loop runs, so a pause of the loop on a busy
    // machine adds to a wait between copies.
    double lastLoop = lockstep::realSeconds();
    double longestPause = 0;
    Crowd crowd{.alsoUpdate = [&] {
        const double now = lockstep::realSeconds();
        longestPause = std::max(longestPause, now - std::exchange(lastLoop, now));
        proxy.update();
    }};
    auto& player = crowd.connect({.nameServer = proxy.endpoint()});
    ASSERT_EQ(player.lastNews(), "lobby");
    longestPause = 0;

    // Each copy of the request for a room is lost for five seconds.
    const double began = lockstep::realSeconds();
    std::vector<double> copies;
    proxy.dropIf = [&](const Bytes& datagram, bool toRelay) {
        if (!toRelay || !carries(datagram, Command::SendReliable)) return false;
        copies.push_back(lockstep::realSeconds());
        return copies.back() - began < 5;
    };
    crowd.enter(player, "room");
    EXPECT_TRUE(player.client.inRoom());
    ASSERT_GE(copies.size(), 6u);
    // A second, and the sweep that keeps the waits short runs every twentieth of one.
    for (std::size_t copy = 1; copy < copies.size(); ++copy)
        EXPECT_LT(copies[copy] - copies[copy - 1], 1.3 + longestPause)
            << "copy " << copy << "; the loop paused for " << longestPause << " s at most";
}

/// The relay's first three copies of the handshake's last step are lost, and the client's answers to the fourth for
/// three and a half seconds: the relay holds the handshake as long as it would hold a silent connection, instead of
/// forgetting it while the client, which is through its part, waits on it.
TEST(Connecting, AHandshakeIsHeldThroughSecondsOfLossEitherWay) {
    const RelayServerThread server({.bind = freePort, .logEvents = false});
    LossyProxy proxy(server.endpoint(), 1, {});
    int replies = 0;
    double answersLostUntil = 0;
    proxy.dropIf = [&](const Bytes& datagram, bool toRelay) {
        const double now = lockstep::realSeconds();
        if (toRelay) return now < answersLostUntil;
        if (!carries(datagram, Command::VerifyConnect)) return false;
        if (++replies <= 3) return true;
        if (replies == 4) answersLostUntil = now + 3.5;
        return false;
    };
    Crowd crowd{.alsoUpdate = [&] { proxy.update(); }};
    EXPECT_EQ(crowd.connect({.nameServer = proxy.endpoint(), .timeoutMs = 4000}).lastNews(), "lobby");
}

/// The handshake is through, but the client's first request was lost, and then the line is out both ways for eight
/// and a half seconds, within the silence limits of both sides: the relay still waits for the request.
TEST(Connecting, AnOutageBeforeTheFirstRequestArrivesLeavesTheConnectionWithinTheSilenceLimit) {
    const RelayServerThread server({.bind = freePort, .logEvents = false});
    LossyProxy proxy(server.endpoint(), 1, {});
    // Well past the patience it had, eight sends on a quick line, and clear of the silence limit on a loaded machine.
    constexpr double outage = 7;
    bool requested = false;
    double outFrom = 0;
    proxy.dropIf = [&](const Bytes& datagram, bool toRelay) {
        const double now = lockstep::realSeconds();
        if (outFrom > 0) return now < outFrom + outage;
        if (!toRelay) return false;
        if (carries(datagram, Command::SendReliable)) return requested = true;
        // The first datagram after the request completes the handshake, and the line goes out behind it.
        if (requested) outFrom = now;
        return false;
    };
    Crowd crowd{.alsoUpdate = [&] { proxy.update(); }};
    EXPECT_EQ(crowd.connect({.nameServer = proxy.endpoint()}).lastNews(), "lobby");
    EXPECT_GT(outFrom, 0);
}

/// A client that states another protocol version, or fewer channels than the relay's, is refused as incompatible.
TEST(Connecting, AClientOfAnotherProtocolIsRefused) {
    const struct {
        const char* what;
        std::size_t at;
        std::uint32_t value;
    } cases[] = {{"a later version", connectDataAt, wire::protocolVersion + 1},
                 {"no version", connectDataAt, 0},
                 {"two channels", connectChannelCountAt, 2}};
    for (const auto& [what, at, value] : cases) {
        SCOPED_TRACE(what);
        const RelayServerThread server({.bind = freePort, .logEvents = false});
        LossyProxy proxy(server.endpoint(), 1, {});
        proxy.dropIf = [&](const Bytes& datagram, bool toRelay) {
            if (!toRelay || commandsOf(datagram) != std::vector{Command::Connect}) return false;
            Bytes other = datagram;
            putBigEndian(other, commandsAt(other) + at, value);
            proxy.inject(sealed(other, {}));
            return true;
        };
        Crowd crowd{.alsoUpdate = [&] { proxy.update(); }};
        const auto& player = crowd.connect({.nameServer = proxy.endpoint()});
        EXPECT_THAT(player.news, ElementsAre("failed: IncompatibleProtocol"));
    }
}

/// The client's acknowledgement of the handshake's last step is lost, and its first request arrives on its own: that
/// stands for the acknowledgement only when its checksum proves it of the connection. One changed on the way, or one
/// forged without the connection's number, is dropped unread, and the client's next copy of the request is taken.
TEST(Connecting, AnEarlyRequestIsTakenOnlyWithTheConnectionsChecksum) {
    for (const bool forged : {false, true}) {
        SCOPED_TRACE(forged ? "forged" : "changed on the way");
        const RelayServerThread server({.bind = freePort, .logEvents = false});
        LossyProxy proxy(server.endpoint(), 1, {});
        ConnectId id{};
        bool injected = false;
        proxy.dropIf = [&](const Bytes& datagram, bool toRelay) {
            if (!toRelay || injected) return false;
            if (carries(datagram, Command::Connect)) {
                std::copy_n(datagram.begin() + static_cast<std::ptrdiff_t>(commandsAt(datagram) + connectIdAt),
                            id.size(), id.begin());
                return false;
            }
            const auto commands = commandsOf(datagram);
            if (commands.empty() || commands.back() != Command::SendReliable)
                return carries(datagram, Command::Acknowledge);
            // The request for the regions, a single byte at the end, without the acknowledgements in front of it.
            Bytes early = datagram;
            const auto acknowledgements = static_cast<std::size_t>(std::ranges::count(commands, Command::Acknowledge));
            const auto from = early.begin() + static_cast<std::ptrdiff_t>(commandsAt(early));
            early.erase(from, from + static_cast<std::ptrdiff_t>(acknowledgements * acknowledgeSize));
            if (!forged) early = sealed(early, id);
            // A message type that the relay does not know, which would cost the client its connection.
            early.back() = 0xEE;
            if (forged) early = sealed(early, ConnectId{});
            proxy.inject(early);
            injected = true;
            return true;
        };
        Crowd crowd{.alsoUpdate = [&] { proxy.update(); }};
        const auto& player = crowd.connect({.nameServer = proxy.endpoint()});
        EXPECT_TRUE(injected);
        EXPECT_THAT(player.news, ElementsAre("lobby"));
    }
}

} // namespace
} // namespace corvex::test
