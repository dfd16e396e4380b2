#include <algorithm>
#include <filesystem>

#include <benchmark/benchmark.h>

#include "server/friends/line_client.h"
#include "server_process.h"

namespace server {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

/// What a player waits for after a crash, beside the server's start.
constexpr double goalBackMs = 2000;

double millisecondsSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

/// The friend service's login of the session; throws when it does not come.
void friendLogin(const loaded::ServerProcess& server, const std::string& session) {
    LineClient line("localhost", server.ports.friends, server.caFile);
    line.send(
        "auth",
        JsonObject{
            {"sessionToken", session}, {"status", "online"}, {"gameVersion", "1.0"}, {"clientPlatform", "devel"}});
    if (line.waitFor("login", 60s).isNull()) throw InvalidOperationException("No login");
}

/// A server with a player is killed and started again on its ports over the same folder, each iteration: how long
/// until it listens, and until the player is logged in to the friend service again, beside the first start of the
/// server over an empty folder, in the same run.
void restartAfterAKill(benchmark::State& state) {
    const std::filesystem::path dataDir =
        std::filesystem::temp_directory_path() / ("stravelle-restart-" + std::to_string(::getpid()));
    std::filesystem::remove_all(dataDir);
    auto start = Clock::now();
    auto server = std::make_unique<loaded::ServerProcess>(dataDir);
    const double firstStartMs = millisecondsSince(start);
    const loaded::Ports ports = server->ports;
    const std::string session = loaded::login(ports.game, server->caFile);
    friendLogin(*server, session);
    std::vector<double> listening, back;
    for (auto _ : state) {
        server->kill();
        start = Clock::now();
        server = std::make_unique<loaded::ServerProcess>(dataDir, ports);
        listening.push_back(millisecondsSince(start));
        friendLogin(*server, session);
        back.push_back(millisecondsSince(start));
    }
    server.reset();
    std::filesystem::remove_all(dataDir);
    std::ranges::sort(listening);
    std::ranges::sort(back);
    const double medianListeningMs = listening[listening.size() / 2];
    state.counters["first_start_ms"] = firstStartMs;
    state.counters["restart_listening_ms"] = medianListeningMs;
    state.counters["restart_back_ms"] = back[back.size() / 2];
    state.counters["goal_back_ms"] = goalBackMs;
    state.counters["restart_per_first_start"] = medianListeningMs / firstStartMs;
}

BENCHMARK(restartAfterAKill)->Iterations(5)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
} // namespace server
