// Reading the whole login reply that the local server sends, against a general JSON library reading the same text
// into its own tree. `ratio` is our time over the library's: at most 1.

#include <chrono>
#include <filesystem>
#include <thread>

#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>
#include <time.h>
#include <unistd.h>

#include "online/api/login.h"
#include "platform/net/http_client.h"
#include "server/local_server.h"
#include "support/allocations.h"

namespace online {
namespace {

/// One login's reply from a fresh local server.
std::string fetchLoginReply() {
    const auto dataDir = std::filesystem::temp_directory_path() / format("stravelle-bench-{0}", ::getpid());
    std::filesystem::remove_all(dataDir);
    std::string reply;
    {
        server::LocalServerOptions options;
        options.dataDir = dataDir;
        options.logRequests = false;
        server::LocalServer local(options);
        net::HttpClient client;
        client.setCaFile(local.caFile().string());
        const LoginRequest request{{"1.0"}, ClientPlatform::devel, None, None, None};
        bool done = false;
        client.send(net::HttpRequest::post(local.gameUrl() + "/login", request.toJson(), "application/json"),
                    [&](net::HttpResponse response) {
                        if (response.isNetworkError || response.responseCode != 200)
                            throw std::runtime_error("The local server did not log in: " + response.body);
                        reply = std::move(response.body);
                        done = true;
                    });
        while (!done) {
            client.poll();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }
    std::filesystem::remove_all(dataDir);
    return reply;
}

const std::string& loginReply() {
    static const auto& reply = immortal(fetchLoginReply());
    return reply;
}

/// The reply read as the login reads it: the parse, the named errors, the version mismatch and the `LoginResult`.
LoginResponse readOurs(const std::string& text) {
    auto response = readLoginReply(Config::parseJson(text).rightOrThrow());
    if (!response.isC()) throw std::runtime_error("The login reply did not read: " + toText(response));
    return response;
}

void Ours(benchmark::State& state) {
    const auto& text = loginReply();
    for (auto _ : state) benchmark::DoNotOptimize(readOurs(text));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(Ours);
// Fixed counts, for instruction counts under a profiler.
BENCHMARK(Ours)->Name("Ours/50")->Iterations(50);

/// The two halves of `Ours`: the text into a document, and the document into the records.
void OursParse(benchmark::State& state) {
    const auto& text = loginReply();
    for (auto _ : state) benchmark::DoNotOptimize(Config::parseJson(text));
}
BENCHMARK(OursParse);

void OursRead(benchmark::State& state) {
    const auto document = Config::parseJson(loginReply()).rightOrThrow();
    for (auto _ : state) benchmark::DoNotOptimize(readLoginReply(document));
    const support::AllocationCounter parse;
    benchmark::DoNotOptimize(Config::parseJson(loginReply()));
    state.counters["parse_allocations"] = static_cast<double>(parse.count());
    const support::AllocationCounter read;
    benchmark::DoNotOptimize(readLoginReply(document));
    state.counters["read_allocations"] = static_cast<double>(read.count());
    const support::AllocationCounter empty;
    benchmark::DoNotOptimize(LoginResult());
    state.counters["empty_result_allocations"] = static_cast<double>(empty.count());
}
BENCHMARK(OursRead);

void Nlohmann(benchmark::State& state) {
    const auto& text = loginReply();
    for (auto _ : state) benchmark::DoNotOptimize(nlohmann::json::parse(text));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(Nlohmann);
BENCHMARK(Nlohmann)->Name("Nlohmann/50")->Iterations(50);

/// The processor time of this thread, which other programs on the machine do not inflate.
std::chrono::nanoseconds threadTime() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return std::chrono::seconds(now.tv_sec) + std::chrono::nanoseconds(now.tv_nsec);
}

/// Both in turn, in batches so that each runs with its own data in the caches; the counters are microseconds of
/// this thread's processor time a read.
void Ratio(benchmark::State& state) {
    constexpr int batch = 8;
    const auto& text = loginReply();
    std::chrono::nanoseconds ours{}, theirs{};
    for (auto _ : state) {
        const auto start = threadTime();
        for (int i = 0; i < batch; ++i) benchmark::DoNotOptimize(readOurs(text));
        const auto middle = threadTime();
        for (int i = 0; i < batch; ++i) benchmark::DoNotOptimize(nlohmann::json::parse(text));
        theirs += threadTime() - middle;
        ours += middle - start;
    }
    const auto micros = [&](std::chrono::nanoseconds d) {
        return static_cast<double>(d.count()) / 1000 / static_cast<double>(state.iterations() * batch);
    };
    state.counters["ours_us"] = micros(ours);
    state.counters["nlohmann_us"] = micros(theirs);
    state.counters["ratio"] = micros(ours) / micros(theirs);
    state.counters["reply_bytes"] = static_cast<double>(text.size());
}
BENCHMARK(Ratio)->MinTime(2);

/// Writes the reply that is measured, to look at.
void Reply(benchmark::State& state) {
    if (std::getenv("STRAVELLE_SHOW_REPLY")) std::fputs(loginReply().c_str(), stderr);
    for (auto _ : state) benchmark::DoNotOptimize(loginReply().size());
}
BENCHMARK(Reply);

} // namespace
} // namespace online
