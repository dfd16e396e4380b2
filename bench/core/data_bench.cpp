/*
 * Times the library's JSON reader beside nlohmann::json on generated documents, and measures how
 * JSON reading and binary writing grow with the input. Each benchmark builds its input before its
 * timed loop, which keeps that work out of the figures. An iteration of a comparison runs both
 * readers, so its reported time covers the two together; separate clock readings behind the
 * counters tell them apart. The later benchmarks run one operation an iteration and fit the
 * framework's own time to a linear cost.
 */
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
    // Replaces the last row's comma, so at least one row must have been added.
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
        // The tree is a temporary inside the lambda, so its destruction is timed along with the
        // parse.
        ours += secondsFor([&] { return Json::Deserialize(text).kind(); });
        yardstick += secondsFor([&] { return nlohmann::json::parse(text).size(); });
    }
    state.counters["ratio"] = ours / yardstick;
}
BENCHMARK(jsonReadAgainstYardstick)->Unit(benchmark::kMillisecond);

/// Bytes the allocator has handed out and not had back.
std::size_t heapInUse() {
    // Blocks that malloc maps on their own are counted in hblkhd and not in uordblks, so a large
    // tree needs the sum.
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
        // The inner scope destroys the tree before the clock is read again, so `seconds` includes
        // freeing it, while `held` is taken with the tree still alive.
        const auto tree = read();
        held = heapInUse() - before;
    }
    seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    return held;
}

/// Reads `text` with both readers in turn: the counters are our time and our tree's memory over the yardstick's.
void readAgainstYardstick(benchmark::State& state, const std::string& text) {
    double ours = 0;
    double yardstick = 0;
    std::size_t ourBytes = 0;
    std::size_t yardstickBytes = 0;
    for (auto _ : state) {
        // The times add up over the iterations, while the byte counts are those of the last one.
        ourBytes = treeBytes(ours, [&] { return Json::Deserialize(text); });
        yardstickBytes = treeBytes(yardstick, [&] { return nlohmann::json::parse(text); });
    }
    state.counters["ratio"] = ours / yardstick;
    state.counters["memoryRatio"] = double(ourBytes) / double(yardstickBytes);
    state.counters["treeMB"] = double(ourBytes) / (1 << 20);
    state.counters["yardstickTreeMB"] = double(yardstickBytes) / (1 << 20);
}

/// A large document of leaderboard rows.
void jsonLargeAgainstYardstick(benchmark::State& state) { readAgainstYardstick(state, rowsOf(52 << 20)); }
BENCHMARK(jsonLargeAgainstYardstick)->Unit(benchmark::kMillisecond)->Iterations(3);

/// A document of mixed shapes, from a fixed seed: objects nested 24 deep and objects of 200 members, strings of up to
/// 2,000 characters with escapes and non-ASCII letters, and long arrays of integers and decimals.
std::string mixedOf(std::int64_t bytes) {
    std::uint32_t seed = 12345;
    const auto next = [&seed](std::uint32_t below) {
        // Unsigned arithmetic wraps modulo 2^32, and the shift drops the low bits, which repeat
        // soonest in such a generator. `below` must not be 0. The first step gives seed 87628868,
        // shifted 342300, so next(4) is 0 and the document opens with a deep object.
        seed = seed * 1664525u + 1013904223u;
        return (seed >> 8) % below;
    };
    const auto longText = [&](std::string& text) {
        text += '"';
        const auto length = 16 + next(2000);
        for (std::uint32_t i = 0; i < length; ++i) {
            // Draws 0 to 4 of 40 make about one character in eight special: four are escapes to
            // decode, and case 3 is raw UTF-8.
            switch (next(40)) {
                case 0: text += "\\n"; break;
                case 1: text += "\\\""; break;
                case 2: text += "\\u00e9"; break;
                case 3: text += "\xc3\xa4"; break;
                case 4: text += "\\t"; break;
                default: text += static_cast<char>('a' + next(26)); break;
            }
        }
        text += '"';
    };
    std::string text = "[";
    while (std::ssize(text) < bytes) {
        switch (next(4)) {
            case 0: { // deep
                const auto depth = 8 + next(17);
                for (std::uint32_t i = 0; i < depth; ++i) text += format(R"({{"level{0}":{1},"child":)", i, next(1000));
                text += "null";
                text.append(depth, '}');
                break;
            }
            case 1: { // wide
                text += '{';
                const auto width = 20 + next(181);
                for (std::uint32_t i = 0; i < width; ++i) {
                    text += format(R"("key{0}":)", i);
                    // About a third of the values are strings, a third integers and a third
                    // booleans, as the last two halve the remaining 2/3.
                    if (next(3) == 0) {
                        longText(text);
                    } else if (next(2)) {
                        text += format("{0}", static_cast<int>(next(100000)) - 50000);
                    } else {
                        text += next(2) ? "true" : "false";
                    }
                    text += ',';
                }
                text.back() = '}';
                break;
            }
            case 2: // long strings
                longText(text);
                break;
            default: { // numbers
                text += '[';
                const auto count = 50 + next(450);
                for (std::uint32_t i = 0; i < count; ++i) {
                    // Draws of 990, 7 and 12 for a decimal write -10.007e2: D3 keeps the
                    // fraction's leading zeros, and the exponent runs from -10 to 9.
                    text += next(2) ? format("{0}", static_cast<int>(next(2000000)) - 1000000)
                                    : format("{0}.{1:D3}e{2}", static_cast<int>(next(2000)) - 1000, next(1000),
                                             static_cast<int>(next(20)) - 10);
                    text += ',';
                }
                text.back() = ']';
                break;
            }
        }
        text += ',';
    }
    text.back() = ']';
    return text;
}

/// The same as `jsonLargeAgainstYardstick` on a document of mixed shapes of about as many bytes.
void jsonMixedAgainstYardstick(benchmark::State& state) { readAgainstYardstick(state, mixedOf(52 << 20)); }
BENCHMARK(jsonMixedAgainstYardstick)->Unit(benchmark::kMillisecond)->Iterations(3);

void readJson(benchmark::State& state, const std::string& text) {
    for (auto _ : state) benchmark::DoNotOptimize(Json::Deserialize(text));
    state.SetBytesProcessed(state.iterations() * std::ssize(text));
    // N is whatever the benchmark's range counts: bytes of text for jsonReadBySize, members of the
    // object for jsonReadByKeys.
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
    // All elements are present, so the cost of an absent one is not measured.
    const std::vector elements(state.range(), some(7));
    for (auto _ : state) benchmark::DoNotOptimize(rw.toBytes(elements));
    state.SetItemsProcessed(state.iterations() * state.range());
    state.SetComplexityN(state.range());
}
BENCHMARK(serializeByElements)->Arg(25'000)->Arg(50'000)->Arg(100'000)->Complexity(benchmark::oN);

} // namespace
} // namespace qel::lib
