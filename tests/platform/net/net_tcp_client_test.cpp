#include "platform/net/net_tcp_client.h"

#include <array>
#include <future>
#include <thread>

#include <gmock/gmock.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include "platform/net/loopback_certificate.h"
#include "platform/net/loopback_tls_server.h"
#include "support/log_capture.h"
#include "support/own_network.h"

namespace net {
namespace {

using namespace std::chrono_literals;
using Connection = LoopbackTlsServer::Connection;

using Passing = PassingStream;

/// A client that reads, when asked to, one byte per step into `received`.
class Probe final : public NetTcpClient {
public:
    Probe(Args args, bool reads) : NetTcpClient(std::move(args), "Probe"), reads_(reads) {}

    std::string received() {
        const std::scoped_lock lock(lock_);
        return received_;
    }

private:
    Option<ReaderLoopMain> createReaderLoopMain() override {
        if (!reads_) return None;
        return some(ReaderLoopMain([this](ByteStream& stream, std::size_t) {
            std::uint8_t byte = 0;
            if (stream.read(std::span(&byte, 1)) == 0) return;
            const std::scoped_lock lock(lock_);
            received_ += static_cast<char>(byte);
        }));
    }
    std::unique_ptr<ByteStream> modifyStream(ByteStream& tls) override { return std::make_unique<Passing>(tls); }

    const bool reads_;
    std::mutex lock_;
    std::string received_;
};

/// Whether `condition` came true; the limit only guards against a hang.
bool eventually(const std::function<bool()>& condition, std::chrono::milliseconds limit = 60s) {
    for (const auto until = std::chrono::steady_clock::now() + limit; !condition();) {
        if (std::chrono::steady_clock::now() > until) return false;
        std::this_thread::sleep_for(1ms);
    }
    return true;
}

std::span<const std::uint8_t> bytesOf(std::string_view text) {
    return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

struct NetTcpClientTest : testing::Test {
    NetTcpClient::Args args(int port, Option<NetTcpClient::PingSettings> ping = None) {
        return {"127.0.0.1", static_cast<std::uint16_t>(port), ping, certificate.file()};
    }

    /// A server whose connections are read whole, or handled by `handler`.
    std::unique_ptr<LoopbackTlsServer> serve(LoopbackTlsServer::Handler handler = nullptr) {
        if (!handler) {
            handler = [this](Connection& connection) {
                std::string all = connection.readAll();
                const std::scoped_lock hold(lock);
                received.push_back(std::move(all));
            };
        }
        return std::make_unique<LoopbackTlsServer>(handler, certificate.file(), certificate.file());
    }

    std::vector<std::string> receivedStreams() {
        const std::scoped_lock hold(lock);
        return received;
    }

    support::LogCapture log;
    LoopbackCertificate certificate;
    std::mutex lock;
    std::vector<std::string> received;
};

TEST_F(NetTcpClientTest, SendsWhatWasQueuedBeforeTheHandshakeAndEverythingQueuedBeforeClose) {
    auto server = serve();
    const auto client = NetTcpClient::start<Probe>(args(server->port()), false);
    EXPECT_EQ(client->threadName(), "Probe-127.0.0.1:" + std::to_string(server->port()));
    client->sendThreadSafe(bytesOf("head"));
    client->sendThreadSafeBE(std::int32_t{0x01020304});
    client->sendThreadSafeBE(std::uint16_t{0x0506});
    client->sendThreadSafe(std::uint8_t{'!'});
    client->sendThreadSafe(bytesOf("xyz"), 1, 2);
    client->close();
    // Once closing, bytes are dropped and big-endian numbers still go.
    client->sendThreadSafe(bytesOf("dropped"));
    client->sendThreadSafe(std::uint8_t{'?'});
    client->sendThreadSafeBE(std::int32_t{-1});

    ASSERT_TRUE(eventually([&] { return client->closed(); }));
    server.reset();
    EXPECT_THAT(receivedStreams(),
                testing::ElementsAre(std::string("head\x01\x02\x03\x04\x05\x06!yz\xff\xff\xff\xff", 17)));
    EXPECT_THROW(client->sendThreadSafe(bytesOf("ab"), 1, 2), ArgumentOutOfRangeException);
}

TEST_F(NetTcpClientTest, PingsOnlyWhenIdleAndOnlyWithSettings) {
    std::promise<std::string> heard;
    const auto server = serve([&](Connection& connection) {
        std::string bytes;
        while (bytes.size() < 4) bytes += connection.read(4 - bytes.size());
        heard.set_value(bytes);
        connection.readAll();
    });
    const auto started = std::chrono::steady_clock::now();
    const auto client =
        NetTcpClient::start<Probe>(args(server->port(), some(NetTcpClient::PingSettings{10, 40ms})), false);
    client->sendThreadSafe(bytesOf("d"));
    auto future = heard.get_future();
    ASSERT_EQ(future.wait_for(5s), std::future_status::ready);
    EXPECT_EQ(future.get(), "d\n\n\n");
    // Data first, then a ping every period at the earliest.
    EXPECT_GE(std::chrono::steady_clock::now() - started, 120ms);
    client->close();
    EXPECT_TRUE(eventually([&] { return client->closed(); }));
}

TEST_F(NetTcpClientTest, GrowsTheWriteBufferToTheLargerOfNeedAndDouble) {
    const std::pair<std::size_t, std::size_t> bursts[] = {{300'000, 300'000}, {200'000, 262'144}, {1, 131'072}};
    for (const auto& [burst, length] : bursts) {
        // Nobody listens there: the bytes stay queued.
        const auto client = NetTcpClient::start<Probe>(args(1), false);
        client->sendThreadSafe(std::vector<std::uint8_t>(burst, 7));
        EXPECT_EQ(client->writeBufferLength(), length) << burst;
        client->close();
        EXPECT_TRUE(eventually([&] { return client->closed(); }));
    }
}

TEST_F(NetTcpClientTest, ARefusedOrUntrustedConnectionEndsClosedAndSaysWhy) {
    const auto refused = NetTcpClient::start<Probe>(args(1), true);
    ASSERT_TRUE(eventually([&] { return refused->closed(); }));
    EXPECT_THAT(log.lines(LogSeverity::Info),
                testing::Contains(testing::HasSubstr("Socket exception (code=111): connect: Connection refused")));

    const LoopbackCertificate other;
    const LoopbackCertificate wrongHost("127.0.0.2");
    auto server = serve();
    for (const std::string& caFile : {other.file(), wrongHost.file()}) {
        auto untrusting = args(server->port());
        untrusting.caFile = caFile;
        const auto client = NetTcpClient::start<Probe>(untrusting, true);
        client->sendThreadSafe(bytesOf("secret"));
        ASSERT_TRUE(eventually([&] { return client->closed(); }));
    }
    server.reset();
    EXPECT_THAT(receivedStreams(), testing::IsEmpty());
    EXPECT_THAT(log.errors(), testing::Contains(testing::HasSubstr("certificate verify failed")));
}

TEST_F(NetTcpClientTest, AReaderThatEndsEndsTheConnection) {
    // The server sends six bytes in one record and waits: the reader takes one a step, so five of them wait in
    // the TLS layer with nothing more on the socket.
    std::promise<void> allRead;
    const auto server = serve([&](Connection& connection) {
        connection.write("abcdef");
        allRead.get_future().wait_for(5s);
        connection.cut();
    });
    const auto client =
        NetTcpClient::start<Probe>(args(server->port(), some(NetTcpClient::PingSettings{10, 50ms})), true);
    EXPECT_TRUE(eventually([&] { return client->received() == "abcdef"; }));
    allRead.set_value();
    // The end of the stream stops the reader, and with it the pinging writer.
    EXPECT_TRUE(eventually([&] { return client->closed(); }));
    EXPECT_TRUE(client->shouldClose());
}

/// Fails every write, as a connection whose sending side broke does.
class FailingWrites final : public Passing {
public:
    using Passing::Passing;
    void write(std::span<const std::uint8_t>) override { throw IOException("broken pipe"); }
};

class BrokenWriter final : public NetTcpClient {
public:
    explicit BrokenWriter(Args args) : NetTcpClient(std::move(args), "BrokenWriter") {}

private:
    Option<ReaderLoopMain> createReaderLoopMain() override {
        return some(ReaderLoopMain([](ByteStream& stream, std::size_t) {
            std::uint8_t byte = 0;
            (void)stream.read(std::span(&byte, 1));
        }));
    }
    std::unique_ptr<ByteStream> modifyStream(ByteStream& tls) override { return std::make_unique<FailingWrites>(tls); }
};

/// A TCP listener on the loopback that speaks no TLS: it takes one connection and holds it, so that a client waits in
/// its handshake until the listener hangs up.
class MuteListener {
public:
    MuteListener() : socket_(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0)) {
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        if (socket_ < 0 || ::bind(socket_, reinterpret_cast<sockaddr*>(&address), length) != 0 ||
            ::listen(socket_, 1) != 0 || ::getsockname(socket_, reinterpret_cast<sockaddr*>(&address), &length) != 0)
            throw std::runtime_error("no listener");
        port_ = ntohs(address.sin_port);
    }
    ~MuteListener() {
        hangUp();
        ::close(socket_);
    }
    MuteListener(const MuteListener&) = delete;
    MuteListener& operator=(const MuteListener&) = delete;

    int port() const { return port_; }
    /// Whether the client's first handshake message came, within a minute that only a hang takes.
    bool heardHello() {
        pollfd entry{socket_, POLLIN, 0};
        if (::poll(&entry, 1, 60'000) != 1) return false;
        accepted_ = ::accept4(socket_, nullptr, nullptr, SOCK_CLOEXEC);
        entry = {accepted_, POLLIN, 0};
        return accepted_ >= 0 && ::poll(&entry, 1, 60'000) == 1;
    }
    void hangUp() {
        if (accepted_ >= 0) ::close(std::exchange(accepted_, -1));
    }

private:
    const int socket_;
    int accepted_ = -1;
    int port_ = 0;
};

TEST_F(NetTcpClientTest, AHandshakeStoppedAtTheEndIsNoErrorAndOneThatFailsSaysWhy) {
    // The process ends while the server has not answered: the connection gives up, which nothing need report.
    {
        MuteListener mute;
        const auto client = NetTcpClient::start<Probe>(args(mute.port()), true);
        ASSERT_TRUE(mute.heardHello());
        NetTcpClient::joinAll();
        EXPECT_TRUE(client->closed());
        EXPECT_THAT(log.errors(), testing::IsEmpty());
        EXPECT_THAT(log.lines(LogSeverity::Info), testing::Contains(testing::HasSubstr("given up")));
    }
    // The server hangs up in the middle of the handshake, its client's hello unread, which resets the connection: the
    // TLS library says nothing of it, the socket does.
    MuteListener mute;
    const auto client = NetTcpClient::start<Probe>(args(mute.port()), true);
    ASSERT_TRUE(mute.heardHello());
    mute.hangUp();
    ASSERT_TRUE(eventually([&] { return client->closed(); }));
    EXPECT_THAT(log.errors(),
                testing::ElementsAre(testing::AllOf(testing::HasSubstr("TLS handshake with 127.0.0.1 failed"),
                                                    testing::Not(testing::HasSubstr("no details")))));
}

TEST_F(NetTcpClientTest, AWriterThatEndsOnAFaultStopsTheReader) {
    // The server keeps the connection open and silent, so only the writer's fault can end the reader.
    const auto server = serve([](Connection& connection) { connection.readAll(); });
    const auto client = NetTcpClient::start<BrokenWriter>(args(server->port()));
    client->sendThreadSafe(bytesOf("a"));
    EXPECT_TRUE(eventually([&] { return client->closed(); }));
    EXPECT_TRUE(client->faulted());
}

TEST_F(NetTcpClientTest, AServerThatGoesAwayEndsAWriterWithoutReader) {
    const auto server = serve([](Connection& connection) {
        connection.read(1);
        connection.cut();
    });
    const auto client = NetTcpClient::start<Probe>(args(server->port()), false);
    client->sendThreadSafe(bytesOf("a"));
    ASSERT_TRUE(eventually([&] { return client->closed(); }));
    EXPECT_FALSE(client->shouldClose());
}

TEST_F(NetTcpClientTest, AnIdleConnectionWaitsInsteadOfSpinning) {
    const auto server = serve([](Connection& connection) { connection.readAll(); });
    const auto client = NetTcpClient::start<Probe>(args(server->port()), true);
    ASSERT_TRUE(eventually([&] { return server->accepted() == 1; }));
    const auto cpuSeconds = [] {
        rusage usage{};
        getrusage(RUSAGE_SELF, &usage);
        return usage.ru_utime.tv_sec + usage.ru_stime.tv_sec + (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
    };
    const double before = cpuSeconds();
    std::this_thread::sleep_for(500ms);
    // A reader that polled without pause would take the whole half second.
    EXPECT_LT(cpuSeconds() - before, 0.1);
    client->close();
    EXPECT_TRUE(eventually([&] { return client->closed(); }));
}

/// Each case in a network of its own, for one thread and the threads that it starts, whose loopback goes down once
/// the connection is up: from then on nothing arrives at either end and nothing says so, as on a line that drops
/// everything. The connection is idle, or has just sent something that is never acknowledged. Either way it fails
/// once the line has been silent for the limit that it was given, and not sooner; without that limit the system would
/// keep an idle one for ever and retry a send for many minutes. The limit is short and the wait for the end long,
/// so that only a hang reaches the wait.
TEST_F(NetTcpClientTest, ALineThatFallsSilentEndsTheConnectionOnceItsSilenceLimitHasPassed) {
    constexpr auto limit = 1s;
    struct Case {
        bool sends = false;
        bool connected = false;
        bool ended = false;
        std::chrono::steady_clock::duration took{};
    };
    std::array<Case, 2> cases{Case{false}, Case{true}};
    std::vector<std::function<void()>> runs;
    for (auto& c : cases) {
        runs.emplace_back([&, &c = c] {
            const auto server = serve([](Connection& connection) { connection.readAll(); });
            auto silent = args(server->port());
            silent.silenceLimit = limit;
            const auto client = NetTcpClient::start<Probe>(silent, true);
            c.connected = eventually([&] { return server->accepted() == 1; });
            if (!c.connected) return;
            support::setLoopback(false);
            if (c.sends) client->sendThreadSafe(bytesOf("never acknowledged"));
            const auto cut = std::chrono::steady_clock::now();
            c.ended = eventually([&] { return client->closed(); }, 2min);
            c.took = std::chrono::steady_clock::now() - cut;
            // The server's end stays as silent; raised again, the loopback lets it see the client gone.
            support::setLoopback(true);
        });
    }
    if (!support::runInOwnNetworks(runs)) GTEST_SKIP() << "this process may not make a network of its own";
    for (const auto& c : cases) {
        ASSERT_TRUE(c.connected) << c.sends;
        ASSERT_TRUE(c.ended) << c.sends;
        EXPECT_GE(c.took, limit) << c.sends;
    }
}

} // namespace
} // namespace net
