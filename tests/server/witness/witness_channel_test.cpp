#include "platform/relay/server/witness_channel.h"

#include <chrono>
#include <mutex>
#include <thread>

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include "server/witness/witness_listener.h"
#include "support/eventually.h"

namespace server::testing {
namespace {

using namespace std::chrono_literals;
using support::eventually;

constexpr std::string_view secret = "a secret of the relays and the server";

/// A record as the relay's recorder makes it.
corvex::WitnessedMatch sample(std::string room, std::int32_t ticks) {
    corvex::MatchRecorder recorder(std::move(room), 7);
    recorder.seated("8ac2c6f6-2d3e-4b4f-9d51-1d3a2b7c9e01", 0, 1, 1);
    for (std::int32_t tick = 1; tick <= ticks; ++tick) {
        auto set = lockstep::DeterministicTickInputSet::blank(tick, 2, 4);
        set.inputs[1].flags = lockstep::InputFlags::PlayerNotPresent;
        recorder.fixed(set);
    }
    return recorder.record();
}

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

/// A raw connection to the listener, as anyone who reaches its port can open.
struct RawConnection {
    int socket = -1;
    lockstep::Bytes challenge = lockstep::Bytes(corvex::witness_channel::challengeBytes);

    explicit RawConnection(int port) {
        socket = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(std::uint16_t(port));
        ::inet_pton(AF_INET, "127.0.0.1", &address.sin_addr);
        if (::connect(socket, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) return;
        timeval timeout{5, 0};
        ::setsockopt(socket, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
        for (std::size_t got = 0; got < challenge.size();) {
            const ssize_t now = ::recv(socket, challenge.data() + got, challenge.size() - got, 0);
            if (now <= 0) break;
            got += std::size_t(now);
        }
    }
    ~RawConnection() { ::close(socket); }
    bool send(lockstep::ByteView bytes) {
        return ::send(socket, bytes.data(), bytes.size(), MSG_NOSIGNAL) == ssize_t(bytes.size());
    }
    /// The frame of `number` as the relay signs it under this connection's challenge.
    static lockstep::Bytes frame(const lockstep::Bytes& record, lockstep::ByteView challenge, std::uint64_t number) {
        lockstep::Bytes frame;
        for (int shift = 24; shift >= 0; shift -= 8) frame.push_back(std::uint8_t(record.size() >> shift));
        frame.insert(frame.end(), record.begin(), record.end());
        const auto mac = corvex::witness_channel::macOf(secret, challenge, number, record);
        frame.insert(frame.end(), mac.begin(), mac.end());
        return frame;
    }
    /// The acknowledgement of a frame, or 0 when the connection closed.
    std::uint64_t answer() {
        std::uint8_t bytes[8];
        for (std::size_t got = 0; got < sizeof bytes;) {
            const ssize_t now = ::recv(socket, bytes + got, sizeof bytes - got, 0);
            if (now <= 0) return 0;
            got += std::size_t(now);
        }
        std::uint64_t number = 0;
        for (const std::uint8_t byte : bytes) number = number << 8 | byte;
        return number;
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

TEST(WitnessChannel, ASignedFrameSentAgainOnAnotherConnectionOrOutOfTurnIsRefused) {
    Heard heard;
    const WitnessListener listener("127.0.0.1", 0, std::string(secret), heard.hear());
    const lockstep::Bytes record = sample("replayed", 95).encode();
    lockstep::Bytes first;
    {
        RawConnection relay(listener.port());
        first = RawConnection::frame(record, relay.challenge, 1);
        ASSERT_TRUE(relay.send(first));
        EXPECT_EQ(relay.answer(), 1u);
        // The same frame again is out of turn: the second must be signed as the second.
        ASSERT_TRUE(relay.send(first));
        EXPECT_EQ(relay.answer(), 0u);
    }
    RawConnection replayer(listener.port());
    ASSERT_TRUE(replayer.send(first));
    EXPECT_EQ(replayer.answer(), 0u) << "another connection has another challenge";
    RawConnection oversized(listener.port());
    ASSERT_TRUE(oversized.send(lockstep::Bytes{0xff, 0xff, 0xff, 0xff}));
    EXPECT_EQ(oversized.answer(), 0u);
    EXPECT_EQ(heard.count(), 1u);
}

TEST(WitnessChannel, ConnectionsThatTrickleBytesHoldNoPlaceFromTheRelayPastTheFirstRecordsBound) {
    Heard heard;
    const WitnessListener listener("127.0.0.1", 0, std::string(secret), heard.hear());
    std::vector<std::unique_ptr<RawConnection>> loris;
    for (std::size_t i = 0; i < WitnessListener::maxConnections; ++i)
        loris.push_back(std::make_unique<RawConnection>(listener.port()));
    corvex::WitnessSender sender({"127.0.0.1", std::uint16_t(listener.port())}, std::string(secret));
    sender.send(sample("real", 95));
    // A byte a second from each, of a frame that never ends: well within the bound on each read, never a record. The
    // listener lets them go after its ten seconds for a first record; only a hang takes a minute.
    const auto until = std::chrono::steady_clock::now() + 60s;
    while (heard.count() == 0 && std::chrono::steady_clock::now() < until) {
        for (auto& connection : loris) connection->send(lockstep::Bytes{0});
        std::this_thread::sleep_for(1s);
    }
    EXPECT_EQ(heard.count(), 1u) << "the relay's record is taken once the trickling connections are let go";
}

} // namespace
} // namespace server::testing
