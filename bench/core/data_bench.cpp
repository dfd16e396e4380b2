#include <chrono>

#include <benchmark/benchmark.h>
#include <malloc.h>
#include <nlohmann/json.hpp>

#include "core/binary/collection_rws.h"
#include "core/json/json.h"

namespace qel::lib {
namespace {

/// Leaderboard rows, as a server sends them.
std::string rowsOf(std::int64_t bytes) {
    std::string text = R"({"rows":[)";
    for (int i = 0; std::ssize(text) < bytes; ++i) {
        text += format(R"({{"id":"3f2a9c1e-77b0-4d55-a1c3-{0:D12}","name":"Pl\u00e4yer {0}","level":{1},"rating":{2},)"
                       R"("online":true,"party":null,"scores":[{1},-{1},{0}],"skin":{{"head":{1},"body":"red"}}}},)",
                       i, i % 97, 1500 + i * 0.37);
    }
    text.back() = ']';
    return text + '}';
}

template <class Work>
double secondsFor(Work work) {
    const auto start = std::chrono::steady_clock::now();
    benchmark::DoNotOptimize(work());
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

/// The counter is our time over the yardstick's, and should stay below 1.
void jsonReadAgainstYardstick(benchmark::State& state) {
    const auto text = rowsOf(1 << 20);
    double ours = 0;
    double yardstick = 0;
    for (auto _ : state) {
        ours += secondsFor([&] { return Json::Deserialize(text).kind(); });
        yardstick += secondsFor([&] { return nlohmann::json::parse(text).size(); });
    }
    state.counters["ratio"] = ours / yardstick;
}
BENCHMARK(jsonReadAgainstYardstick)->Unit(benchmark::kMillisecond);

/// Bytes the allocator has handed out and not had back.
std::size_t heapInUse() {
    const auto info = mallinfo2();
    return info.uordblks + info.hblkhd;
}

/// Reads and drops a document, and returns the heap its tree held.
template <class Read>
std::size_t treeBytes(double& seconds, Read read) {
    const auto before = heapInUse();
    const auto start = std::chrono::steady_clock::now();
    std::size_t held = 0;
    {
        const auto tree = read();
        held = heapInUse() - before;
    }
    seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    return held;
}

/// A large document: the counters are our time and our tree's memory over the yardstick's.
void jsonLargeAgainstYardstick(benchmark::State& state) {
    const auto text = rowsOf(52 << 20);
    double ours = 0;
    double yardstick = 0;
    std::size_t ourBytes = 0;
    std::size_t yardstickBytes = 0;
    for (auto _ : state) {
        ourBytes = treeBytes(ours, [&] { return Json::Deserialize(text); });
        yardstickBytes = treeBytes(yardstick, [&] { return nlohmann::json::parse(text); });
    }
    state.counters["ratio"] = ours / yardstick;
    state.counters["memoryRatio"] = double(ourBytes) / double(yardstickBytes);
    state.counters["treeMB"] = double(ourBytes) / (1 << 20);
    state.counters["yardstickTreeMB"] = double(yardstickBytes) / (1 << 20);
}
BENCHMARK(jsonLargeAgainstYardstick)->Unit(benchmark::kMillisecond)->Iterations(3);

void readJson(benchmark::State& state, const std::string& text) {
    for (auto _ : state) benchmark::DoNotOptimize(Json::Deserialize(text));
    state.SetBytesProcessed(state.iterations() * std::ssize(text));
    state.SetComplexityN(state.range());
}

void jsonReadBySize(benchmark::State& state) { readJson(state, rowsOf(state.range())); }
BENCHMARK(jsonReadBySize)->RangeMultiplier(4)->Range(1 << 18, 1 << 22)->Complexity(benchmark::oN);

void jsonReadByKeys(benchmark::State& state) {
    JsonObject object;
    for (int i = 0; i < state.range(); ++i) object.set(format("key{0:D6}", i), i);
    readJson(state, Json::Serialize(std::move(object)));
}
BENCHMARK(jsonReadByKeys)->Arg(25'000)->Arg(50'000)->Arg(100'000)->Complexity(benchmark::oN);

void serializeByElements(benchmark::State& state) {
    const auto rw = SerializedRW::array(SerializedRW::opt(SerializedRW::integer()));
    const std::vector elements(state.range(), some(7));
    for (auto _ : state) benchmark::DoNotOptimize(rw.toBytes(elements));
    state.SetItemsProcessed(state.iterations() * state.range());
    state.SetComplexityN(state.range());
}
BENCHMARK(serializeByElements)->Arg(25'000)->Arg(50'000)->Arg(100'000)->Complexity(benchmark::oN);

} // namespace
} // namespace qel::lib
