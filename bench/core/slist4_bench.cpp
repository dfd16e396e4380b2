/*
 * Compares SList4 with std::vector as a short queue: each iteration fills a new list at its end
 * and empties it from the front. Both cycles run through `measure`, which adds an allocation count
 * to the time.
 */
#include <vector>

#include <benchmark/benchmark.h>

#include "core/collections/slist4.h"
#include "support/allocations.h"

namespace {

template <class Cycle>
void measure(benchmark::State& state, Cycle cycle) {
    const support::AllocationCounter allocations;
    for (auto _ : state) cycle(static_cast<int>(state.range(0)));
    // kAvgIterations divides the total by the iterations: 3,000 allocations over 1,000 iterations
    // show as 3.
    state.counters["allocations"] = {static_cast<double>(allocations.count()), benchmark::Counter::kAvgIterations};
}

void SList4Queue(benchmark::State& state) {
    measure(state, [](int count) {
        qel::lib::SList4<int> list;
        for (int i = 0; i < count; ++i) list.add(i);
        while (list.size() > 0) benchmark::DoNotOptimize(list.removeAt(0));
    });
}
BENCHMARK(SList4Queue)->Arg(1)->Arg(4)->Arg(8);

void VectorQueue(benchmark::State& state) {
    measure(state, [](int count) {
        std::vector<int> list;
        for (int i = 0; i < count; ++i) list.push_back(i);
        for (; !list.empty(); list.erase(list.begin())) benchmark::DoNotOptimize(list.front());
    });
}
BENCHMARK(VectorQueue)->Arg(1)->Arg(4)->Arg(8);

} // namespace
