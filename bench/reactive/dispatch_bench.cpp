/*
 * Measures two costs of the reactive types: pushing an event to a Subject's subscribers against a
 * plain loop over equal functions, and setting an RxRef to the value it already holds. Setup is
 * done before the allocation counter exists, so the reported allocations are those of the measured
 * loop.
 */
#include <chrono>

#include <benchmark/benchmark.h>

#include "reactive/streams/subject.h"
#include "reactive/values/rx_ref.h"
#include "support/allocations.h"

namespace vrk {
namespace {

template <class F>
double secondsOf(std::int64_t repeats, F action) {
    const auto start = std::chrono::steady_clock::now();
    for (std::int64_t i = 0; i < repeats; ++i) {
        action();
        benchmark::ClobberMemory();
    }
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

/// `ratio` is the cost of a push over that of a loop over as many `std::function`s; it should stay below 3.
void pushAgainstFunctionLoop(benchmark::State& state) {
    std::vector<std::int64_t> sums(static_cast<std::size_t>(state.range(0)));
    std::vector<std::function<void(int)>> functions;
    const Subject<int> subject;
    DisposableTracker tracker;
    for (std::int64_t& sum : sums) {
        // Both sides hold the same lambda, whose reference stays valid because `sums` never
        // changes size after this.
        const auto add = [&sum](int event) { sum += event; };
        functions.emplace_back(add);
        subject.subscribe(tracker, add);
    }
    benchmark::DoNotOptimize(functions.data());

    const auto callAll = [&] {
        for (const auto& function : functions) function(1);
    };
    // Each timing makes about 100,000 listener calls whatever the argument: 1,000 listeners give
    // 100 repeats, one listener 100,000.
    const std::int64_t repeats = 100'000 / state.range(0);
    double fastestLoop = 1e9, fastestPush = 1e9;
    const support::AllocationCounter allocations;
    for (auto _ : state) {
        // The fastest of all iterations is kept, which drops those that the system interrupted.
        fastestLoop = std::min(fastestLoop, secondsOf(repeats, callAll));
        fastestPush = std::min(fastestPush, secondsOf(repeats, [&] { subject.push(1); }));
    }
    // Read before the counters are filled in, since adding to that map allocates too.
    const auto allocated = static_cast<double>(allocations.count());
    state.counters["allocations"] = allocated;
    state.counters["ns_per_push"] = fastestPush / static_cast<double>(repeats) * 1e9;
    state.counters["ratio"] = fastestPush / fastestLoop;
}
BENCHMARK(pushAgainstFunctionLoop)->RangeMultiplier(10)->Range(1, 1000);

void setEqualValue(benchmark::State& state) {
    // 100 characters exceed the usual in-place buffer of a string, so a copy into a new string
    // would show as an allocation.
    const std::string text(100, 'x');
    const RxRef<std::string> cell(text);
    DisposableTracker tracker;
    int emissions = 0;
    cell.subscribeWithoutEmit(tracker, [&] { ++emissions; });

    const support::AllocationCounter allocations;
    for (auto _ : state) cell.setValue(text);
    const auto allocated = static_cast<double>(allocations.count());
    state.counters["allocations"] = allocated;
    state.counters["emissions"] = emissions;
}
BENCHMARK(setEqualValue);

} // namespace
} // namespace vrk
