/*
 * Times one step of the frame loop while 1 or 1000 callbacks registered with EveryFrame are live,
 * and counts the allocations of the whole timed loop.
 */
#include <benchmark/benchmark.h>

#include "platform/engine/loop/frame_loop.h"
#include "support/allocations.h"
#include "toolkit/async/async.h"
#include "toolkit/init_runtime.h"

namespace vrk {
namespace {

void frameOfWaitingRoutines(benchmark::State& state) {
    FrameLoop::reset();
    initRuntime();
    for (int i = 0; i < state.range(0); ++i) ASync::EveryFrame([] { return true; });
    // Run before the counter exists, so that the routines' first frames are in neither figure.
    FrameLoop::stepFrames(2);

    const support::AllocationCounter allocations;
    for (auto _ : state) FrameLoop::step();
    const auto allocated = static_cast<double>(allocations.count());
    state.counters["allocations"] = allocated;
    state.SetItemsProcessed(state.iterations() * state.range(0));
    FrameLoop::reset();
}
BENCHMARK(frameOfWaitingRoutines)->Arg(1)->Arg(1000);

} // namespace
} // namespace vrk
