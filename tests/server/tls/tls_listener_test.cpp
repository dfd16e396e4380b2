#include "server/tls/tls_listener.h"

#include <array>
#include <chrono>
#include <csignal>
#include <future>
#include <thread>
#include <vector>

#include <gmock/gmock.h>
#include <openssl/ssl.h>
#include <pthread.h>
#include <sys/socket.h>
#include <unistd.h>

#include "server/support/echo_listener.h"
#include "server/support/server_fixture.h"
#include "support/eventually.h"
#include "support/own_network.h"

namespace server::testing {
namespace {

using Clock = std::chrono::steady_clock;

/// What the listener is to do comes well before this, however busy the machine; only a hang waits it out.
constexpr int hangGuardMs = 30'000;

/// Connects over verified TLS from loopback, sends a byte and reads it back.
bool echoes(int port, const std::filesystem::path& caFile) {
    RawTls client(port, caFile);
    return client.send("*") && client.receiveSome(hangGuardMs) == "*";
}

TEST(TlsListener, AStopClosesAConnectionWhoseSocketItShutWithoutABrokenPipeSignal) {
    // In a process of its own that keeps SIGPIPE's default, which ends it: a listener may run without the server's
    // process setup, which ignores the signal.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            std::signal(SIGPIPE, SIG_DFL);
            EchoListener echo;
            RawTls client(echo.listener.port(), echo.certificates.authorityCertificate);
            if (!client.connected() || !support::eventually([&] { return echo.listener.placesHeld() == 1; }))
                ::_exit(1);
            // The stop shuts the socket; the connection's thread then ends its TLS session on it.
            echo.listener.stop();
            ::_exit(0);
        },
        ::testing::ExitedWithCode(0), "");
}

// The port that the system picks at the named address may be another program's on the loopback: then the listener
// takes another. Here the system picks a listener's port from four, and the loopback holds one of them.
TEST(TlsListener, OnAnAddressAndTheLoopbackTakesAPortFreeAtBoth) {
    const DataDir data;
    const CertificateFiles certificates = ensureCertificates(data.path());
    // A listener's port comes from the odd ones of the range's lower half.
    const auto taken = support::portsTakenBeside(SOCK_STREAM, 40001, 40000, 40015, 24, [&] {
        return TlsListener(certificates, {.host = "127.0.0.2", .alsoHosts = {"127.0.0.1"}}, EchoListener::echoByte)
            .port();
    });
    if (!taken.isolated) GTEST_SKIP() << "this process may not make a network of its own";
    ASSERT_EQ(taken.failure, "");
    EXPECT_THAT(taken.ports,
                ::testing::Each(::testing::AllOf(::testing::Ge(40000), ::testing::Le(40015), ::testing::Ne(40001))));
}

TEST(TlsListener, SilentConnectionsNeitherTakeThePlacesNorStayPastTheHandshakeDeadline) {
    const auto openSilent = [](const EchoListener& echo) {
        std::vector<int> silent;
        for (int i = 0; i < 100; ++i) silent.push_back(openSilentConnection(echo.listener.port(), "127.0.0.2"));
        EXPECT_EQ(std::ranges::count(silent, -1), 0);
        return silent;
    };
    {
        // More of them than places, with a deadline that no run reaches: the echoes get in beside them, rather than
        // wait for them to end.
        TlsListener::Options options;
        options.maxConnections = 8;
        options.handshakeMs = 3'600'000;
        EchoListener echo(options);
        const std::vector<int> silent = openSilent(echo);
        for (int i = 0; i < 10; ++i) EXPECT_TRUE(echoes(echo.listener.port(), echo.certificates.authorityCertificate));
        for (const int socket : silent) {
            EXPECT_FALSE(closedByServer(socket, 0));
            ::close(socket);
        }
    }

    // Each is closed once its deadline has passed, and not before.
    TlsListener::Options options;
    options.handshakeMs = 500;
    EchoListener echo(options);
    const auto start = Clock::now();
    const std::vector<int> silent = openSilent(echo);
    for (const int socket : silent) {
        EXPECT_TRUE(closedByServer(socket, hangGuardMs));
        ::close(socket);
    }
    EXPECT_GE(Clock::now() - start, std::chrono::milliseconds(options.handshakeMs));
}

TEST(TlsListener, OneAddressHoldsAtMostItsCap) {
    TlsListener::Options options;
    options.maxPerAddress = 3;
    EchoListener echo(options);
    std::vector<int> held;
    for (int i = 0; i < 3; ++i) held.push_back(openSilentConnection(echo.listener.port(), "127.0.0.2"));
    const int beyond = openSilentConnection(echo.listener.port(), "127.0.0.2");
    EXPECT_TRUE(closedByServer(beyond, hangGuardMs)) << "a fourth from the same address";
    for (const int socket : held) EXPECT_FALSE(closedByServer(socket, 50));
    // Another address has its own places.
    EXPECT_TRUE(echoes(echo.listener.port(), echo.certificates.authorityCertificate));

    // A closed connection gives its place back.
    ::close(held.back());
    held.pop_back();
    bool admitted = false;
    for (int attempt = 0; attempt < 50 && !admitted; ++attempt) {
        const int again = openSilentConnection(echo.listener.port(), "127.0.0.2");
        admitted = !closedByServer(again, 50);
        if (admitted)
            held.push_back(again);
        else
            ::close(again);
    }
    EXPECT_TRUE(admitted);
    for (const int socket : held) ::close(socket);
    ::close(beyond);
}

TEST(TlsListener, EveryPlaceHeldByQuietConnectionsStillLetsAnotherIn) {
    // As in the server: the place given up ends in a write to a socket shut already.
    std::signal(SIGPIPE, SIG_IGN);
    TlsListener::Options options;
    options.maxConnections = 4;
    EchoListener echo(options);
    std::vector<std::unique_ptr<RawTls>> quiet;
    for (int i = 0; i < 4; ++i)
        quiet.push_back(
            std::make_unique<RawTls>(echo.listener.port(), echo.certificates.authorityCertificate, "127.0.0.3"));
    ASSERT_TRUE(support::eventually([&] { return echo.listener.placesHeld() == 4; }));
    EXPECT_TRUE(echoes(echo.listener.port(), echo.certificates.authorityCertificate));
    // The first of them read nothing for longest and gave up its place.
    EXPECT_TRUE(quiet.front()->closedWithin(hangGuardMs));
}

TEST(TlsListener, BusyConnectionsOfAFewAddressesCannotPushOutAnotherAddresssQuietOne) {
    std::signal(SIGPIPE, SIG_IGN);
    DataDir data;
    const CertificateFiles certificates = ensureCertificates(data.path());
    TlsListener::Options options;
    options.maxConnections = 4;
    options.maxPerAddress = 3;
    // As the replay sink: reads until the client ends.
    TlsListener listener(certificates, options, [](TlsConnection& connection) {
        std::array<std::uint8_t, 256> buffer{};
        while (connection.read(buffer) > 0) {
        }
    });
    // A player's upload, quiet while its compressor fills a block.
    RawTls player(listener.port(), certificates.authorityCertificate, "127.0.0.9");
    ASSERT_TRUE(player.connected());
    std::vector<std::unique_ptr<RawTls>> busy;
    for (int i = 0; i < 3; ++i)
        busy.push_back(std::make_unique<RawTls>(listener.port(), certificates.authorityCertificate, "127.0.0.2"));
    // Each new one comes from another address of the attacker and finds every place taken; the attacker's first
    // address holds more places than any other throughout.
    for (int round = 0; round < 2; ++round) {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        for (const auto& connection : busy) connection->send("x");
        const std::string from = "127.0.1." + std::to_string(round + 1);
        busy.push_back(std::make_unique<RawTls>(listener.port(), certificates.authorityCertificate, from.c_str()));
        ASSERT_TRUE(busy.back()->connected());
    }
    EXPECT_FALSE(player.closedWithin(300)) << "the quiet player gave up its place";
    EXPECT_TRUE(player.send("x"));
    // The places given up were two of the address that held three; the newcomers kept theirs.
    std::vector<bool> closed;
    for (const auto& connection : busy) closed.push_back(connection->closedWithin(300));
    EXPECT_EQ(std::count(closed.begin(), closed.begin() + 3, true), 2);
    EXPECT_EQ(std::count(closed.begin() + 3, closed.end(), true), 0);
}

TEST(TlsListener, AReadBrokenOffBySignalsEndsAtTheTimeoutItsHandlerSetNotAtTheIdleTime) {
    // As in the server: a stop that comes while the connection's thread closes it has that thread write to a socket
    // shut already.
    std::signal(SIGPIPE, SIG_IGN);
    // A signal caught by a handler breaks off every wait of a socket with a time limit, SA_RESTART or not.
    struct sigaction caught {
    }, before{};
    caught.sa_handler = [](int) {};
    caught.sa_flags = SA_RESTART;
    sigaction(SIGUSR1, &caught, &before);
    DataDir data;
    const CertificateFiles certificates = ensureCertificates(data.path());
    TlsListener::Options options;
    options.idleSeconds = 3600;
    std::promise<pthread_t> reading;
    std::promise<void> ended;
    // As the replay sink's header: a limit of its own, far below the idle time.
    TlsListener listener(certificates, options, [&](TlsConnection& connection) {
        connection.setReadTimeout(1);
        reading.set_value(pthread_self());
        std::uint8_t byte = 0;
        EXPECT_EQ(connection.read({&byte, 1}), 0u);
        ended.set_value();
    });
    RawTls silent(listener.port(), certificates.authorityCertificate);
    ASSERT_TRUE(silent.connected());
    auto reader = reading.get_future();
    ASSERT_EQ(reader.wait_for(std::chrono::milliseconds(hangGuardMs)), std::future_status::ready);
    const pthread_t thread = reader.get();
    // Signalled more often than its limit, the read still ends by it; its thread is joined only after it ends.
    const auto done = ended.get_future();
    const auto until = Clock::now() + std::chrono::milliseconds(hangGuardMs);
    while (done.wait_for(std::chrono::milliseconds(100)) != std::future_status::ready && Clock::now() < until)
        pthread_kill(thread, SIGUSR1);
    EXPECT_EQ(done.wait_for(std::chrono::seconds(0)), std::future_status::ready) << "the read outlasted its limit";
    listener.stop();
    sigaction(SIGUSR1, &before, nullptr);
}

TEST(TlsListener, KeyExchangeIsACheapOneWhateverShareTheClientSendsFirst) {
    EchoListener echo(TlsListener::Options{});
    // A client whose system puts the slow curves first still gets X25519; one that offers only P-256 gets that.
    for (const auto& [offered, expected] :
         {std::pair{"P-384:P-521:P-256:X25519", NID_X25519}, std::pair{"P-384:P-256", NID_X9_62_prime256v1}}) {
        RawTls probe(echo.listener.port(), echo.certificates.authorityCertificate, "127.0.0.1", offered);
        ASSERT_TRUE(probe.connected()) << offered;
        EXPECT_EQ(probe.negotiatedGroup(), expected) << offered;
        // Echoed, so that the listener ends the connection before the probe does.
        EXPECT_TRUE(probe.send("x"));
        EXPECT_TRUE(probe.closedWithin(hangGuardMs));
    }
}

} // namespace
} // namespace server::testing
