#include <algorithm>
#include <atomic>
#include <thread>

#include <benchmark/benchmark.h>

#include "server_process.h"

namespace server {
namespace {

using Clock = std::chrono::steady_clock;

/// Each player keeps this many preferences, so that the load rewrites values and never outgrows what one may keep.
constexpr int preferenceNames = 16;
constexpr double goalP99Ms = 300;

double percentile(std::vector<double>& sorted, double fraction) {
    if (sorted.empty()) return 0;
    return sorted[std::min(sorted.size() - 1, std::size_t(fraction * double(sorted.size())))];
}

/// As many players as the argument, each on a connection of its own, storing a preference and waiting for the answer
/// before the next, for STRAVELLE_LOAD_SECONDS (20 by default). Every answer is a state change on disk; the figures
/// are the latencies that the players see.
void stateChanges(benchmark::State& state) {
    const auto clients = int(state.range(0));
    const int seconds = ::bench::settingFromEnvironment("STRAVELLE_LOAD_SECONDS", 20);
    const std::filesystem::path dataDir =
        std::filesystem::temp_directory_path() / ("stravelle-state-load-" + std::to_string(::getpid()));
    for (auto _ : state) {
        std::filesystem::remove_all(dataDir);
        loaded::ServerProcess server(dataDir);
        std::vector<std::string> sessions;
        for (int i = 0; i < clients; ++i) sessions.push_back(loaded::login(server.ports.game, server.caFile));

        std::vector<std::vector<double>> latencies(static_cast<std::size_t>(clients));
        std::atomic<int> failures = 0;
        const double cpuBefore = server.cpuSeconds();
        const Clock::time_point start = Clock::now();
        const Clock::time_point end = start + std::chrono::seconds(seconds);
        std::vector<std::thread> threads;
        for (int c = 0; c < clients; ++c) {
            threads.emplace_back([&, c] {
                httplib::SSLClient client("localhost", server.ports.game);
                loaded::trustServer(client, server.caFile);
                client.set_read_timeout(30);
                // As the game's transfers do: the connection is kept, and a request leaves without waiting.
                client.set_keep_alive(true);
                client.set_tcp_nodelay(true);
                std::vector<double>& mine = latencies[std::size_t(c)];
                for (int i = 0; Clock::now() < end; ++i) {
                    const JsonObject body{
                        {"sessionToken", sessions[std::size_t(c)]},
                        {"ver", "1.0"},
                        {"cp", "devel"},
                        {"data",
                         JsonObject{{"r", JsonList{}},
                                    {"a", JsonObject{{"s", JsonObject{}},
                                                     {"i", JsonObject{{format("n{0}", i % preferenceNames), i}}},
                                                     {"f", JsonObject{}}}}}}};
                    const std::string text = Json::Serialize(body);
                    const Clock::time_point sent = Clock::now();
                    const auto reply = client.Post("/store-server-prefs", text, "application/json");
                    mine.push_back(std::chrono::duration<double, std::milli>(Clock::now() - sent).count());
                    if (!reply || reply->status != 200 || reply->body != "\"OK\"") ++failures;
                }
            });
        }
        for (std::thread& thread : threads) thread.join();
        const double wall = std::chrono::duration<double>(Clock::now() - start).count();
        const double busy = server.cpuSeconds() - cpuBefore;

        std::vector<double> all;
        for (const auto& mine : latencies) all.insert(all.end(), mine.begin(), mine.end());
        std::ranges::sort(all);
        state.counters["clients"] = clients;
        state.counters["requests"] = double(all.size());
        state.counters["requests_per_second"] = double(all.size()) / wall;
        state.counters["failed"] = failures.load();
        state.counters["median_ms"] = percentile(all, 0.5);
        state.counters["p99_ms"] = percentile(all, 0.99);
        state.counters["max_ms"] = all.empty() ? 0 : all.back();
        state.counters["goal_p99_ms"] = goalP99Ms;
        state.counters["server_cpu_percent"] = 100 * busy / wall;
    }
    std::filesystem::remove_all(dataDir);
}

BENCHMARK(stateChanges)->Arg(20)->Arg(200)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

} // namespace
} // namespace server
