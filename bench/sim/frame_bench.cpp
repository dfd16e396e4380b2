/*
 * Measures what copying, checksumming, snapshotting and dumping a frame cost when every entity
 * slot is in use. Copies and snapshots are set against a memcpy of the same state, timed right
 * after them in the same iteration, so the ratio depends less on the machine than a time alone.
 * Allocations are read before that baseline runs, so they belong to the frame's work only.
 */
#include <chrono>
#include <cstring>

#include <benchmark/benchmark.h>

#include "sim/state/frame.h"
#include "sim/state/frame_context.h"
#include "support/allocations.h"

namespace detrix {
namespace {

// Writes the flags of every slot directly, so the benchmarks work on a frame at its fullest. Slot
// types differ: a position is set only where the slot has a `transform2D`, with x drawn from the
// frame's own generator.
std::unique_ptr<Frame> fullFrame() {
    auto frame = std::make_unique<Frame>(std::make_shared<FrameContext>());
    frame->Entities().forEachSlot([&](auto& slot) {
        slot.flags = EntityFlags::Active;
        if constexpr (requires { slot.transform2D; }) slot.transform2D.position = {frame->RNG().next(), 1};
    });
    return frame;
}

// Returns the mean of 50 calls, which spreads the cost of the two clock readings over them.
double secondsOf(auto&& work) {
    constexpr int repeats = 50;
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < repeats; ++i) {
        work();
        // Makes the compiler treat memory as read here; otherwise it could drop copies that the
        // next repeat overwrites.
        benchmark::ClobberMemory();
    }
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() / repeats;
}

/// `ratio` is to stay below 1.5, and `allocations` at 0.
void frameCopyAgainstMemcpy(benchmark::State& state) {
    const auto source = fullFrame(), target = fullFrame();
    const auto plain = std::make_unique<FrameState>();
    // Lets the address escape, so that the memcpy into a state that nothing reads still counts as
    // observable.
    benchmark::DoNotOptimize(plain.get());
    double copying = 0, baseline = 0;
    int64_t allocated = 0;
    for (auto _ : state) {
        const support::AllocationCounter allocations;
        const double seconds = secondsOf([&] { target->CopyFrom(*source); });
        // A sum over all copies of all iterations, never divided, so a single allocation anywhere
        // shows in the counter.
        allocated += allocations.count();
        state.SetIterationTime(seconds);
        copying += seconds;
        baseline += secondsOf([&] { std::memcpy(plain.get(), &source->state(), sizeof(FrameState)); });
    }
    state.counters["ratio"] = copying / baseline;
    state.counters["allocations"] = static_cast<double>(allocated);
    state.counters["bytes"] = sizeof(FrameState);
}
BENCHMARK(frameCopyAgainstMemcpy)->UseManualTime()->Iterations(500)->Unit(benchmark::kMicrosecond);

/// To stay below 150 microseconds.
void frameChecksum(benchmark::State& state) {
    const auto frame = fullFrame();
    for (auto _ : state) benchmark::DoNotOptimize(frame->CalculateChecksum());
}
BENCHMARK(frameChecksum)->Unit(benchmark::kMicrosecond);

/// A snapshot's writing against a plain copy of the frame's state. `allocations`, per snapshot, is to stay at 7 (each
/// block's writer and its bytes, and the whole): writers that grew from nothing made 33 and took twice as long.
void frameSnapshotAgainstMemcpy(benchmark::State& state) {
    const auto source = fullFrame();
    const auto plain = std::make_unique<FrameState>();
    benchmark::DoNotOptimize(plain.get());
    double serializing = 0, baseline = 0;
    int64_t allocated = 0;
    for (auto _ : state) {
        const support::AllocationCounter allocations;
        const double seconds = secondsOf([&] { benchmark::DoNotOptimize(source->Serialize()); });
        allocated += allocations.count();
        state.SetIterationTime(seconds);
        serializing += seconds;
        baseline += secondsOf([&] { std::memcpy(plain.get(), &source->state(), sizeof(FrameState)); });
    }
    state.counters["ratio"] = serializing / baseline;
    // The 50 must match `repeats` in `secondsOf`: 200 iterations make 10,000 snapshots, so 70,000
    // allocations give 7.
    state.counters["allocations"] = static_cast<double>(allocated) / static_cast<double>(state.iterations() * 50);
}
BENCHMARK(frameSnapshotAgainstMemcpy)->UseManualTime()->Iterations(200)->Unit(benchmark::kMicrosecond);

/// The allocations of one desynchronisation dump, whose text is written into room made for it at once.
void frameDump(benchmark::State& state) {
    const auto frame = fullFrame();
    int64_t allocated = 0;
    std::size_t characters = 0;
    for (auto _ : state) {
        const support::AllocationCounter allocations;
        characters = frame->DumpFrame().size();
        allocated += allocations.count();
    }
    state.counters["allocations"] = static_cast<double>(allocated) / static_cast<double>(state.iterations());
    state.counters["characters"] = static_cast<double>(characters);
}
BENCHMARK(frameDump)->Unit(benchmark::kMillisecond);

// Writes a snapshot and reads it back into a frame that is already full. The size comes from one
// more snapshot after the loop, outside the timing.
void frameSnapshotRoundTrip(benchmark::State& state) {
    const auto source = fullFrame(), target = fullFrame();
    for (auto _ : state) target->Deserialize(source->Serialize());
    state.counters["bytes"] = static_cast<double>(source->Serialize().size());
}
BENCHMARK(frameSnapshotRoundTrip)->Unit(benchmark::kMicrosecond);

} // namespace
} // namespace detrix
