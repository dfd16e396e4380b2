// How soon a line that falls silent ends what goes over it, with the silence limit that the game uses: what a player
// on a cut line waits before the game can tell. The tests assert only that the limit ends it; this gives the figure.
#include <future>
#include <thread>

#include <benchmark/benchmark.h>

#include "platform/net/http_client.h"
#include "platform/net/loopback_certificate.h"
#include "platform/net/loopback_server.h"
#include "platform/net/loopback_tls_server.h"
#include "platform/net/net_tcp_client.h"
#include "support/own_network.h"

namespace net {
namespace {

using Clock = std::chrono::steady_clock;

double secondsSince(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

/// A connection that only reads, and drops what it reads.
class Reader final : public NetTcpClient {
public:
    explicit Reader(Args args) : NetTcpClient(std::move(args), "Reader") {}

private:
    Option<ReaderLoopMain> createReaderLoopMain() override {
        return some(ReaderLoopMain([](ByteStream& stream, std::size_t available) {
            std::vector<std::uint8_t> bytes(available);
            stream.read(bytes);
        }));
    }
    std::unique_ptr<ByteStream> modifyStream(ByteStream& tls) override { return std::make_unique<PassingStream>(tls); }
};

/// Seconds from the loopback going down to the failure of a request that cannot connect, and of one whose server
/// holds its reply.
void httpRequest(benchmark::State& state) {
    const bool connected = state.range(0) != 0;
    for (auto _ : state) {
        double seconds = 0;
        const bool isolated = support::runInOwnNetworks({[&] {
            std::promise<void> asked, release;
            const LoopbackServer server([&, released = release.get_future().share()](const LoopbackServer::Request&) {
                asked.set_value();
                released.wait();
                return LoopbackServer::Reply();
            });
            HttpClient client;
            auto request = HttpRequest::get(server.url());
            request.timeoutMillis = 600'000;
            if (!connected) support::setLoopback(false);
            bool done = false;
            client.send(request, [&](const HttpResponse&) { done = true; });
            auto asking = asked.get_future();
            for (; connected && asking.wait_for(std::chrono::milliseconds(1)) != std::future_status::ready;)
                client.poll();
            if (connected) support::setLoopback(false);
            const auto cut = Clock::now();
            while (!done) {
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
                client.poll();
            }
            seconds = secondsSince(cut);
            release.set_value();
            support::setLoopback(true);
        }});
        if (!isolated) {
            state.SkipWithError("this process may not make a network of its own");
            return;
        }
        state.counters["limit_s"] = std::chrono::duration<double>(silenceLimit).count();
        state.counters["failed_after_s"] = seconds;
    }
}
BENCHMARK(httpRequest)->ArgName("connected")->Arg(0)->Arg(1)->Iterations(1)->UseRealTime()->Unit(benchmark::kSecond);

/// Seconds from the loopback going down to the end of an idle TLS connection, and of one that has just sent bytes
/// that are never acknowledged.
void tlsConnection(benchmark::State& state) {
    const bool sends = state.range(0) != 0;
    const LoopbackCertificate certificate;
    for (auto _ : state) {
        double seconds = 0;
        const bool isolated = support::runInOwnNetworks({[&] {
            const LoopbackTlsServer server([](LoopbackTlsServer::Connection& connection) { connection.readAll(); },
                                           certificate.file(), certificate.file());
            const auto client = NetTcpClient::start<Reader>(
                NetTcpClient::Args{"127.0.0.1", static_cast<std::uint16_t>(server.port()), None, certificate.file()});
            while (server.accepted() == 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
            support::setLoopback(false);
            const std::string bytes = "never acknowledged";
            if (sends)
                client->sendThreadSafe(std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
            const auto cut = Clock::now();
            while (!client->closed()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
            seconds = secondsSince(cut);
            support::setLoopback(true);
        }});
        if (!isolated) {
            state.SkipWithError("this process may not make a network of its own");
            return;
        }
        state.counters["limit_s"] = std::chrono::duration<double>(silenceLimit).count();
        state.counters["ended_after_s"] = seconds;
    }
}
BENCHMARK(tlsConnection)->ArgName("sends")->Arg(0)->Arg(1)->Iterations(1)->UseRealTime()->Unit(benchmark::kSecond);

} // namespace
} // namespace net
