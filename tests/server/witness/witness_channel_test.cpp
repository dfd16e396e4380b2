#include "platform/relay/server/witness_channel.h"

#include <atomic>
#include <cerrno>
#include <chrono>
#include <iostream>
#include <mutex>
#include <thread>

#include <arpa/inet.h>
#include <fcntl.h>
#include <gmock/gmock.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/relay/server/server_thread.h"
#include "platform/relay/support/issued_seats.h"
#include "platform/relay/support/test_player.h"
#include "server/support/server_fixture.h"
#include "server/support/witness_connection.h"
#include "server/witness/witness_listener.h"
#include "support/eventually.h"
#include "support/log_capture.h"
#include "support/own_network.h"

namespace server::testing {
namespace {

using namespace std::chrono_literals;
using support::eventually;
using ::testing::Contains;
using ::testing::HasSubstr;
using ::testing::IsSupersetOf;

struct Heard {
    std::mutex mutex;
    std::vector<corvex::WitnessedMatch> records;

    std::function<void(const corvex::WitnessedMatch&)> hear() {
        return [this](const corvex::WitnessedMatch& match) {
            const std::lock_guard lock(mutex);
            records.push_back(match);
        };
    }
    std::size_t count() {
        const std::lock_guard lock(mutex);
        return records.size();
    }
};

TEST(WitnessChannel, ARelayHandsTheServerItsRecordsSignedAndTheLatestOfARoomWaitsWhileTheServerIsAway) {
    Heard heard;
    auto listener = std::make_unique<WitnessListener>("127.0.0.1", 0, std::string(secret), heard.hear());
    const int port = listener->port();
    corvex::WitnessSender sender({"127.0.0.1", std::uint16_t(port)}, std::string(secret));
    sender.send(sample("first", 95));
    ASSERT_TRUE(eventually([&] { return heard.count() == 1; }));
    EXPECT_EQ(heard.records[0], sample("first", 95));

    // The server restarts: what the relay saw meanwhile reaches it once it is back, the newest of each room.
    listener.reset();
    const auto failures = sender.failures();
    sender.send(sample("second", 40));
    sender.send(sample("second", 70));
    // It has found the server gone, and tried again while it was away.
    ASSERT_TRUE(eventually([&] { return sender.failures() >= failures + 2; }));
    listener = std::make_unique<WitnessListener>("127.0.0.1", port, std::string(secret), heard.hear());
    ASSERT_TRUE(eventually([&] { return heard.count() == 2; }));
    EXPECT_EQ(heard.records[1], sample("second", 70));
}

/// Of the rooms that wait while the server is away, the relay keeps the newest as many as it may, and hands them in
/// oldest first.
TEST(WitnessChannel, ARelayWhoseServerIsAwayLetsTheOldestRoomsGoBeyondWhatItKeeps) {
    Heard heard;
    auto listener = std::make_unique<WitnessListener>("127.0.0.1", 0, std::string(secret), heard.hear());
    const int port = listener->port();
    listener.reset();
    corvex::WitnessSender sender({"127.0.0.1", std::uint16_t(port)}, std::string(secret));
    constexpr std::size_t kept = corvex::WitnessSender::maxWaiting, gone = 2;
    corvex::WitnessedMatch match = sample("", 30);
    for (std::size_t room = 0; room < kept + gone; ++room) {
        match.room = format("room {0}", room);
        sender.send(match);
    }
    EXPECT_EQ(sender.waiting(), kept);
    listener = std::make_unique<WitnessListener>("127.0.0.1", port, std::string(secret), heard.hear());
    ASSERT_TRUE(eventually([&] { return sender.waiting() == 0; }));
    ASSERT_EQ(heard.count(), kept);
    for (std::size_t at = 0; at < kept; ++at) {
        if (heard.records[at].room == format("room {0}", at + gone)) continue;
        ADD_FAILURE() << "handed in " << at << ": " << heard.records[at].room;
        break;
    }
}

// The port that the system picks at the named address may be another program's on the loopback: then the listener
// takes another. Here the system picks a listener's port from four, the odd ones of its range's lower half, and the
// loopback holds one of them.
TEST(WitnessChannel, OnAnAddressAndTheLoopbackTakesAPortFreeAtBoth) {
    Heard heard;
    const auto taken = support::portsTakenBeside(SOCK_STREAM, 40001, 40000, 40015, 24, [&] {
        return WitnessListener("127.0.0.2", 0, std::string(secret), heard.hear(), {}, {}, {"127.0.0.1"}).port();
    });
    if (!taken.isolated) GTEST_SKIP() << "this process may not make a network of its own";
    ASSERT_EQ(taken.failure, "");
    EXPECT_THAT(taken.ports,
                ::testing::Each(::testing::AllOf(::testing::Ge(40000), ::testing::Le(40015), ::testing::Ne(40001))));
}

TEST(WitnessChannel, ARecordSignedWithAnotherSecretIsNeverTaken) {
    Heard heard;
    const WitnessListener listener("127.0.0.1", 0, std::string(secret), heard.hear());
    corvex::WitnessSender forger({"127.0.0.1", std::uint16_t(listener.port())}, "a secret that a player guessed");
    forger.send(sample("forged", 95));
    // The server has read its frame and ended the connection.
    ASSERT_TRUE(eventually([&] { return forger.failures() > 0; }));
    EXPECT_EQ(heard.count(), 0u);
    EXPECT_EQ(forger.taken(), 0u);

    EXPECT_THROW(WitnessListener("127.0.0.1", 0, "short", heard.hear()), ArgumentException)
        << "a secret that can be guessed is refused";
}

TEST(WitnessChannel, ARelayHoldsTheServersClockAsTheSignedAnswerToItsOwnHelloGivesIt) {
    Heard heard;
    constexpr std::int64_t serverSeconds = 1'700'000'000;
    const WitnessListener listener("127.0.0.1", 0, std::string(secret), heard.hear(), {}, [] { return serverSeconds; });
    corvex::WitnessSender relay({"127.0.0.1", std::uint16_t(listener.port())}, std::string(secret));
    const auto heardNow = [](const corvex::WitnessSender& sender) {
        return sender.serverClock().at(std::chrono::steady_clock::now());
    };
    ASSERT_TRUE(eventually([&] { return heardNow(relay).isSome(); }));
    // The server's clock stands still here; the relay's steady clock runs on from the answer.
    EXPECT_GE(heardNow(relay).get(), serverSeconds);
    EXPECT_LT(heardNow(relay).get(), serverSeconds + 60);

    corvex::WitnessSender forger({"127.0.0.1", std::uint16_t(listener.port())}, "a secret that a player guessed");
    ASSERT_TRUE(eventually([&] { return forger.failures() > 0; }));
    EXPECT_TRUE(heardNow(forger).isNone());

    // An answer holds only for the challenge and the run of its hello, and only with the clock that it was signed
    // with.
    namespace channel = corvex::witness_channel;
    const lockstep::Bytes challenge(channel::challengeBytes, 3), other(channel::challengeBytes, 4);
    const lockstep::Bytes answer = channel::clockAnswerOf(secret, challenge, 7, serverSeconds);
    EXPECT_EQ(channel::clockOfAnswer(secret, challenge, 7, answer).getOrElse(0), serverSeconds);
    EXPECT_TRUE(channel::clockOfAnswer(secret, challenge, 8, answer).isNone());
    EXPECT_TRUE(channel::clockOfAnswer(secret, other, 7, answer).isNone());
    lockstep::Bytes later = answer;
    later[15] += 1;
    EXPECT_TRUE(channel::clockOfAnswer(secret, challenge, 7, later).isNone());
    EXPECT_EQ(channel::runOfHello(secret, challenge, channel::helloOf(secret, challenge, 9)).getOrElse(0), 9u);
    EXPECT_TRUE(channel::runOfHello(secret, other, channel::helloOf(secret, challenge, 9)).isNone());
}

/// The server's clock ran an hour ahead as the relay heard it, and the server starts again with its clock set right:
/// the relay holds the tickets to the clock that the server gives now, and seats the player of a ticket just issued.
TEST(WitnessChannel, ARelayFollowsTheServersClockSetBackAndSeatsThePlayerOfAFreshTicket) {
    Heard heard;
    using corvex::test::unixNow;
    auto listener = std::make_unique<WitnessListener>("127.0.0.1", 0, std::string(secret), heard.hear(),
                                                      WitnessLimits{}, [] { return unixNow() + 3600; });
    const int port = listener->port();
    // Keep-alives at once, so that it finds the server gone without a record to send.
    corvex::WitnessSender sender({"127.0.0.1", std::uint16_t(port)}, std::string(secret), 0.05);
    const auto heardNow = [&] { return sender.serverClock().at(std::chrono::steady_clock::now()).getOrElse(0); };
    ASSERT_TRUE(eventually([&] { return heardNow() != 0; }));
    EXPECT_GE(heardNow(), unixNow() + 3600 - 60);

    listener.reset();
    listener = std::make_unique<WitnessListener>("127.0.0.1", port, std::string(secret), heard.hear());
    EXPECT_TRUE(eventually([&] { return heardNow() < unixNow() + 60; }, 20s)) << "still an hour ahead";
    EXPECT_GE(heardNow(), unixNow() - 60);

    const auto tickets = std::make_shared<const corvex::SeatTickets>(secret);
    const corvex::RelayServerThread relay(
        {.bind = {"127.0.0.1", 0},
         .logEvents = false,
         .seatTickets = tickets,
         .serverClock = [&](std::chrono::steady_clock::time_point at) { return sender.serverClock().at(at); }});
    corvex::test::Crowd crowd;
    const auto& player = crowd.enter(crowd.connect({relay.endpoint()}, "alpha"), "match", {},
                                     tickets->issue(corvex::test::seatFor("match", "alpha")));
    EXPECT_TRUE(player.client.inRoom()) << player.refusal;
}

/// Stands in the game server's place, as whoever holds the line between a relay and its server can: it sends the
/// challenge that it likes, one of an earlier connection too, and answers the relay's hello when it likes.
class ServerInPlace {
public:
    ServerInPlace() {
        listening_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t size = sizeof address;
        if (::bind(listening_, reinterpret_cast<const sockaddr*>(&address), size) != 0 ||
            ::listen(listening_, 4) != 0 ||
            ::getsockname(listening_, reinterpret_cast<sockaddr*>(&address), &size) != 0)
            throw std::runtime_error("cannot listen");
        port_ = ntohs(address.sin_port);
    }
    ~ServerInPlace() { ::close(listening_); }

    std::uint16_t port() const { return port_; }
    /// The relay's steady clock, which a held answer moves on by the time it was held.
    std::chrono::steady_clock::time_point now() const {
        return std::chrono::steady_clock::now() + std::chrono::milliseconds(aheadMs_.load());
    }

    /// The next connection of the relay: sends it `challenge` and, for its hello, `answer(hello)` once `hold` has
    /// passed on the relay's clock, then closes it. True once the relay went on after the answer, as its first
    /// keep-alive shows; false when it closed the connection first.
    bool serve(lockstep::ByteView challenge, const std::function<lockstep::Bytes(lockstep::ByteView)>& answer,
               std::chrono::milliseconds hold = {}) {
        pollfd waiting{listening_, POLLIN, 0};
        // Only a hang lasts this long.
        if (::poll(&waiting, 1, 30'000) != 1) return false;
        const int connection = ::accept4(listening_, nullptr, nullptr, SOCK_CLOEXEC);
        timeval timeout{30, 0};
        ::setsockopt(connection, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
        lockstep::Bytes hello(corvex::witness_channel::helloBytes);
        lockstep::Bytes keepAlive(4 + corvex::witness_channel::macBytes);
        bool wentOn =
            ::send(connection, challenge.data(), challenge.size(), MSG_NOSIGNAL) == ssize_t(challenge.size()) &&
            receive(connection, hello);
        if (wentOn) {
            aheadMs_ += hold.count();
            const lockstep::Bytes answered = answer(hello);
            wentOn = ::send(connection, answered.data(), answered.size(), MSG_NOSIGNAL) == ssize_t(answered.size()) &&
                     receive(connection, keepAlive);
        }
        ::close(connection);
        return wentOn;
    }

private:
    static bool receive(int connection, lockstep::Bytes& into) {
        for (std::size_t got = 0; got < into.size();) {
            const ssize_t now = ::recv(connection, into.data() + got, into.size() - got, 0);
            if (now < 0 && errno == EINTR) continue;
            if (now <= 0) return false;
            got += std::size_t(now);
        }
        return true;
    }

    int listening_ = -1;
    std::uint16_t port_ = 0;
    std::atomic<std::int64_t> aheadMs_ = 0;
};

/// Within the time that a test takes of `seconds` on the server's clock.
auto near(std::int64_t seconds) { return ::testing::AllOf(::testing::Ge(seconds), ::testing::Lt(seconds + 60)); }

/// The server's answer to the relay's hello for `challenge`, its clock at `seconds`.
std::function<lockstep::Bytes(lockstep::ByteView)> signedAt(lockstep::ByteView challenge, std::int64_t seconds) {
    namespace channel = corvex::witness_channel;
    return [challenge = lockstep::Bytes(challenge.begin(), challenge.end()), seconds](lockstep::ByteView hello) {
        const auto run = channel::runOfHello(secret, challenge, hello);
        return channel::clockAnswerOf(secret, challenge, run.getOrElse(0), seconds);
    };
}

/// The relay's reading of the server's clock is that of the newest answer, earlier or later, that came in time for a
/// challenge never seen before: an answer held back on the line, or one of an earlier connection played back, sets
/// nothing, and the records go on over the first.
TEST(WitnessChannel, ARelayTakesTheClockOfTheNewestAnswerThatCameInTimeToAChallengeNeverSeenBefore) {
    namespace channel = corvex::witness_channel;
    ServerInPlace server;
    corvex::WitnessSender sender({"127.0.0.1", server.port()}, std::string(secret), 0.05,
                                 [&server] { return server.now(); });
    const auto heardNow = [&] { return sender.serverClock().at(server.now()).getOrElse(0); };
    constexpr std::int64_t early = 1'700'000'000;
    const lockstep::Bytes first(channel::challengeBytes, 1), second(channel::challengeBytes, 2),
        third(channel::challengeBytes, 3), fourth(channel::challengeBytes, 4);

    lockstep::Bytes firstAnswer;
    ASSERT_TRUE(
        server.serve(first, [&](lockstep::ByteView hello) { return firstAnswer = signedAt(first, early)(hello); }));
    EXPECT_THAT(heardNow(), near(early));
    // Set back two hours, as a server started again with its clock right.
    ASSERT_TRUE(server.serve(second, signedAt(second, early - 7200)));
    EXPECT_THAT(heardNow(), near(early - 7200));

    EXPECT_FALSE(server.serve(first, [&](lockstep::ByteView) { return firstAnswer; }))
        << "the relay sent its hello to a challenge that it was given before";
    EXPECT_THAT(heardNow(), near(early - 7200));
    const auto held = std::chrono::milliseconds(std::int64_t(channel::freshAnswerSeconds * 1000) + 1000);
    EXPECT_TRUE(server.serve(third, signedAt(third, early + 3600), held)) << "records go on over it";
    EXPECT_THAT(heardNow(), near(early - 7200)) << "taken from an answer held back on its way";

    ASSERT_TRUE(server.serve(fourth, signedAt(fourth, early + 100)));
    EXPECT_THAT(heardNow(), near(early + 100));
}

/// An answer is fresh for `freshAnswerSeconds` after the relay's hello, to the fraction of a second: one held a
/// fraction of a second more, which whole seconds would count as fresh, sets nothing.
TEST(WitnessChannel, AnAnswerHeldPastTheFreshnessLimitByAFractionOfASecondSetsNothing) {
    namespace channel = corvex::witness_channel;
    ServerInPlace server;
    corvex::WitnessSender sender({"127.0.0.1", server.port()}, std::string(secret), 0.05,
                                 [&server] { return server.now(); });
    const auto heardNow = [&] { return sender.serverClock().at(server.now()).getOrElse(0); };
    constexpr std::int64_t early = 1'700'000'000;
    const auto limit = std::chrono::milliseconds(std::int64_t(channel::freshAnswerSeconds * 1000));
    // The line itself may take a while on a busy machine: the one taken is held well within the limit.
    const struct {
        std::chrono::milliseconds held;
        bool taken;
    } cases[] = {{limit + 100ms, false}, {limit - 2s, true}, {limit + 500ms, false}, {limit + 900ms, false}};
    std::int64_t heard = early;
    ASSERT_TRUE(server.serve(lockstep::Bytes(channel::challengeBytes, 10),
                             signedAt(lockstep::Bytes(channel::challengeBytes, 10), early)));
    EXPECT_THAT(heardNow(), near(early));
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const auto& c = cases[i];
        SCOPED_TRACE(format("held {0} ms", c.held.count()));
        const lockstep::Bytes challenge(channel::challengeBytes, std::uint8_t(11 + i));
        // An hour apart from every other answer's clock, so that each tells which one was taken.
        const std::int64_t seconds = early + 3600 * std::int64_t(i + 1);
        ASSERT_TRUE(server.serve(challenge, signedAt(challenge, seconds), c.held)) << "records go on over it";
        if (c.taken) heard = seconds;
        EXPECT_THAT(heardNow(), near(heard));
    }
}

TEST(WitnessChannel, AServerOpenedOnAnAddressTakesTheRecordsOfRelaysThereAndOnTheLoopbackBesideIt) {
    const ServerFixture fixture([] {
        LocalServerOptions options = quiet();
        // A loopback address other than 127.0.0.1 stands for the network's.
        options.host = "127.0.0.2";
        options.witnessPort = some(0);
        options.witnessSecret = std::string(secret);
        return options;
    }());
    const auto port = std::uint16_t(fixture.server->witnessPort());
    for (const char* address : {"127.0.0.2", "127.0.0.1"}) {
        corvex::WitnessSender relay({address, port}, std::string(secret));
        relay.send(sample(format("room at {0}", address), 30));
        EXPECT_TRUE(eventually([&] { return relay.taken() == 1; })) << address << ", failures " << relay.failures();
        EXPECT_TRUE(relay.serverClock().at(std::chrono::steady_clock::now()).isSome()) << address;
    }
}

TEST(WitnessChannel, AServerOnANamedHostTakesTheRecordsOfRelaysAtTheAddressThatItNames) {
    // As its other services, which take the same --host, listen there.
    const ServerFixture fixture([] {
        LocalServerOptions options = quiet();
        options.host = "localhost";
        options.witnessPort = some(0);
        options.witnessSecret = std::string(secret);
        return options;
    }());
    corvex::WitnessSender relay({"127.0.0.1", std::uint16_t(fixture.server->witnessPort())}, std::string(secret));
    relay.send(sample("room at localhost", 30));
    EXPECT_TRUE(eventually([&] { return relay.taken() == 1; })) << "failures " << relay.failures();
}

TEST(WitnessChannel, ASignedFrameSentAgainOnAnotherConnectionOrOutOfTurnIsRefused) {
    Heard heard;
    const WitnessListener listener("127.0.0.1", 0, std::string(secret), heard.hear());
    const lockstep::Bytes record = sample("replayed", 95).encode();
    lockstep::Bytes first;
    {
        RawConnection relay(listener.port());
        ASSERT_TRUE(relay.signIn());
        first = RawConnection::frame(record, relay.challenge, 1);
        ASSERT_TRUE(relay.send(first));
        EXPECT_EQ(relay.answer(), 1u);
        // The same frame again is out of turn: the second must be signed as the second.
        ASSERT_TRUE(relay.send(first));
        EXPECT_EQ(relay.answer(), 0u);
    }
    RawConnection replayer(listener.port());
    ASSERT_TRUE(replayer.signIn());
    ASSERT_TRUE(replayer.send(first));
    EXPECT_EQ(replayer.answer(), 0u) << "another connection has another challenge";
    EXPECT_TRUE(replayer.closed());
    RawConnection oversized(listener.port());
    ASSERT_TRUE(oversized.signIn());
    ASSERT_TRUE(oversized.send(lockstep::Bytes{0xff, 0xff, 0xff, 0xff}));
    EXPECT_EQ(oversized.answer(), 0u);
    EXPECT_TRUE(oversized.closed());
    EXPECT_EQ(heard.count(), 1u);
}

/// Connections that never sign in, from `addresses` loopback addresses from `firstAddress` on, each opened again at
/// once when the server closes it, on a thread of their own until they go.
class Holders {
public:
    Holders(int port, std::size_t count, std::size_t addresses, std::uint32_t firstAddress = 2)
        : thread_([=, this](const std::stop_token& stop) { hold(stop, port, count, addresses, firstAddress); }) {}

    /// Connections opened, and those of them opened again after the server closed one.
    std::size_t opened() const { return opened_; }
    std::size_t reopened() const { return reopened_; }

private:
    static int open(int port, std::uint32_t source) {
        const int socket = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in from{};
        from.sin_family = AF_INET;
        from.sin_addr.s_addr = htonl(source);
        sockaddr_in to{};
        to.sin_family = AF_INET;
        to.sin_port = htons(std::uint16_t(port));
        to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (::bind(socket, reinterpret_cast<const sockaddr*>(&from), sizeof from) != 0 ||
            ::connect(socket, reinterpret_cast<const sockaddr*>(&to), sizeof to) != 0) {
            ::close(socket);
            return -1;
        }
        return socket;
    }

    void hold(const std::stop_token& stop, int port, std::size_t count, std::size_t addresses,
              std::uint32_t firstAddress) {
        std::vector<pollfd> held(count, pollfd{-1, POLLIN, 0});
        while (!stop.stop_requested()) {
            for (std::size_t i = 0; i < count; ++i) {
                if (held[i].fd >= 0) continue;
                held[i].fd = open(port, 127u << 24 | (firstAddress + std::uint32_t(i % addresses)));
                if (held[i].fd >= 0 && ++opened_ > count) ++reopened_;
            }
            ::poll(held.data(), held.size(), 10);
            for (pollfd& connection : held) {
                if (connection.fd < 0 || connection.revents == 0) continue;
                // The challenge is read and left unanswered.
                std::uint8_t bytes[64];
                const ssize_t got = ::recv(connection.fd, bytes, sizeof bytes, MSG_DONTWAIT);
                if (got > 0 || (got < 0 && (errno == EAGAIN || errno == EINTR))) continue;
                ::close(connection.fd);
                connection.fd = -1;
            }
        }
        for (const pollfd& connection : held)
            if (connection.fd >= 0) ::close(connection.fd);
    }

    std::atomic<std::size_t> opened_ = 0, reopened_ = 0;
    std::jthread thread_;
};

TEST(WitnessChannel, ARelayWithTheSecretSignsInAtOnceWhileManyConnectionsThatNeverSignInHoldThePort) {
    support::LogCapture log;
    Heard heard;
    const WitnessListener listener("127.0.0.1", 0, std::string(secret), heard.hear());
    // Sixteen from one address, as many as there were places once, and more than the listener lets wait from five
    // addresses each: every one opened again as soon as the server closes it.
    Holders fromOne(listener.port(), 16, 1, 2);
    Holders fromMany(listener.port(), WitnessListener::maxWaiting + 64, 64, 3);
    // Until the server has closed some of each and they came back.
    ASSERT_TRUE(eventually([&] { return fromOne.reopened() > 0 && fromMany.reopened() > 0; }));

    const auto start = std::chrono::steady_clock::now();
    corvex::WitnessSender sender({"127.0.0.1", std::uint16_t(listener.port())}, std::string(secret));
    sender.send(sample("real", 95));
    ASSERT_TRUE(eventually([&] { return heard.count() == 1; }));
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    EXPECT_EQ(sender.failures(), 0u) << "signed in on its first connection";
    std::cout << format(
        "The relay's record was taken {0:F3} s after it connected, among {1} connections that never "
        "signed in, opened again {2} times\n",
        seconds, 16 + WitnessListener::maxWaiting + 64, fromOne.reopened() + fromMany.reopened());
    // The server says why it closed them: newcomers took the places of those waiting longest.
    EXPECT_THAT(log.warnings(), Contains(HasSubstr("Closed the witness connection from 127.0.0.")));
    EXPECT_THAT(log.lines(LogSeverity::Info), Contains(HasSubstr("A relay signed in to the witness channel")));
}

/// Connections that never sign in come from the relay's own address, each opened again the moment the server closes
/// it, as fast as this machine goes: the relay signs in all the same. On a loaded machine its first connection can
/// lose its place before its hello comes, so it may sign in on a later one.
/// Eight connections of one address wait at once to sign in: each newcomer beyond them takes the place of the one
/// that waited longest, and no other.
TEST(WitnessChannel, EightConnectionsOfOneAddressWaitAndANewcomerBeyondThemTakesTheOldestsPlace) {
    support::LogCapture log;
    Heard heard;
    // None gives up of itself while the test looks.
    const WitnessListener listener("127.0.0.1", 0, std::string(secret), heard.hear(), {.helloSeconds = 600});
    const auto closed = [](const RawConnection& connection) {
        pollfd polled{connection.socket, POLLIN, 0};
        std::uint8_t byte = 0;
        return ::poll(&polled, 1, 0) == 1 && ::recv(connection.socket, &byte, 1, MSG_DONTWAIT | MSG_PEEK) == 0;
    };
    constexpr std::size_t waiting = 8;
    std::vector<std::unique_ptr<RawConnection>> connections;
    for (std::size_t newcomer = 0; newcomer < waiting + 2; ++newcomer) {
        connections.push_back(std::make_unique<RawConnection>(listener.port()));
        const std::size_t gone = newcomer < waiting ? 0 : newcomer + 1 - waiting;
        if (gone > 0) {
            ASSERT_TRUE(eventually([&] { return closed(*connections[gone - 1]); }, 10s)) << newcomer;
        }
        for (std::size_t at = gone; at < connections.size(); ++at)
            EXPECT_FALSE(closed(*connections[at])) << at << " of " << connections.size();
    }
}

TEST(WitnessChannel, ARelaySignsInWhileItsOwnAddressOpensConnectionsThatNeverSignIn) {
    Heard heard;
    const WitnessListener listener("127.0.0.1", 0, std::string(secret), heard.hear());
    Holders fromTheRelaysAddress(listener.port(), 16, 1, 1);
    // Until the server has closed some and they came back.
    ASSERT_TRUE(eventually([&] { return fromTheRelaysAddress.reopened() >= 64; }));

    for (int relay = 0; relay < 3; ++relay) {
        const auto start = std::chrono::steady_clock::now();
        corvex::WitnessSender sender({"127.0.0.1", std::uint16_t(listener.port())}, std::string(secret));
        sender.send(sample(format("real {0}", relay), 95));
        ASSERT_TRUE(eventually([&] { return heard.count() == std::size_t(relay) + 1; }));
        std::cout << format(
            "The relay's record was taken {0:F3} s after it connected, after {1} lost connections, among "
            "connections of its address opened {2} times\n",
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(), sender.failures(),
            fromTheRelaysAddress.opened());
    }
}

TEST(WitnessChannel, ARelayThatSignedInKeepsItsPlaceWithoutARecordForLongerThanTenSeconds) {
    Heard heard;
    const WitnessListener listener("127.0.0.1", 0, std::string(secret), heard.hear());
    corvex::WitnessSender sender({"127.0.0.1", std::uint16_t(listener.port())}, std::string(secret));
    // A relay that hosts no match yet has nothing to tell.
    std::this_thread::sleep_for(11s);
    sender.send(sample("later", 95));
    ASSERT_TRUE(eventually([&] { return heard.count() == 1; }));
    EXPECT_EQ(sender.failures(), 0u) << "taken on the connection it signed in with";
}

TEST(WitnessChannel, KeepAlivesHoldARelaysPlacePastTheIdleLimitWhileASilentOneIsLetGoWithTheReasonLogged) {
    support::LogCapture log;
    Heard heard;
    // An idle limit beyond a stall of this process, which holds the relay's keep-alives too: a relay whose process
    // stood still that long is let go as a silent one, as it should be.
    const WitnessListener listener("127.0.0.1", 0, std::string(secret), heard.hear(),
                                   {.helloSeconds = 5, .idleSeconds = 5});
    corvex::WitnessSender sender({"127.0.0.1", std::uint16_t(listener.port())}, std::string(secret), 0.05);
    sender.send(sample("first", 95));
    ASSERT_TRUE(eventually([&] { return heard.count() == 1; }));

    // One that signed in after the relay and sends nothing is let go at the idle limit: by then the relay has been
    // idle as long.
    RawConnection silent(listener.port());
    ASSERT_TRUE(silent.signIn());
    EXPECT_EQ(silent.answer(), 0u);
    EXPECT_TRUE(silent.closed());
    sender.send(sample("second", 95));
    ASSERT_TRUE(eventually([&] { return heard.count() == 2; }));
    EXPECT_EQ(sender.failures(), 0u) << "the relay's keep-alives held its connection";

    RawConnection forger(listener.port());
    ASSERT_TRUE(forger.send(lockstep::Bytes(corvex::witness_channel::helloBytes, 7)));
    EXPECT_EQ(forger.answer(), 0u);
    EXPECT_TRUE(forger.closed());
    ASSERT_TRUE(eventually([&] { return log.warnings().size() >= 2; }));
    EXPECT_THAT(log.warnings(),
                IsSupersetOf({HasSubstr("Closed the witness connection from 127.0.0.1: it sent nothing, not even a "
                                        "keep-alive, for 5 s"),
                              HasSubstr("Closed the witness connection from 127.0.0.1: its hello is not signed with "
                                        "the shared secret")}));
}

TEST(WitnessChannel, ARelayThatReadsNoAcknowledgementIsLetGoAtTheIdleLimitThoughThisProcessIsStoppedOften) {
    Heard heard;
    const WitnessListener listener("127.0.0.1", 0, std::string(secret), heard.hear(),
                                   {.helloSeconds = 5, .idleSeconds = 1});
    RawConnection relay(listener.port(), 4096);
    ASSERT_TRUE(relay.signIn());
    // A stop and continue of this process, ten times a second, breaks off each wait of the server's socket.
    int ending[2];
    ASSERT_EQ(::pipe(ending), 0);
    const pid_t tested = ::getpid();
    const pid_t stopper = ::fork();
    if (stopper == 0) {
        ::close(ending[1]);
        ::fcntl(ending[0], F_SETFL, O_NONBLOCK);
        char byte = 0;
        while (::read(ending[0], &byte, 1) < 0 && errno == EAGAIN) {
            const timespec stopped{0, 1'000'000}, running{0, 100'000'000};
            ::kill(tested, SIGSTOP);
            ::nanosleep(&stopped, nullptr);
            ::kill(tested, SIGCONT);
            ::nanosleep(&running, nullptr);
        }
        ::_exit(0);
    }
    ::close(ending[0]);
    // Keep-alives whose acknowledgements it never reads, as many as its socket takes, until the server, its send of
    // an answer held, lets it go.
    std::uint64_t sent = 0;
    auto frame = RawConnection::frame({}, relay.challenge, 1);
    std::size_t left = frame.size();
    const bool letGo = eventually([&] {
        for (ssize_t now;
             (now = ::send(relay.socket, frame.data() + frame.size() - left, left, MSG_DONTWAIT | MSG_NOSIGNAL)) > 0;) {
            left -= std::size_t(now);
            if (left > 0) continue;
            frame = RawConnection::frame({}, relay.challenge, ++sent + 1);
            left = frame.size();
        }
        return listener.relays() == 0;
    });
    ::close(ending[1]);
    while (::waitpid(stopper, nullptr, 0) < 0 && errno == EINTR) {
    }
    ASSERT_TRUE(letGo) << "the server waited to send while stops broke off its wait";
    // It left keep-alives unanswered; one still waiting to send would answer every one now that they are read.
    std::uint64_t answered = 0;
    while (relay.answer() != 0) ++answered;
    EXPECT_LT(answered, sent);
}

} // namespace
} // namespace server::testing
