#include <numeric>

#include <benchmark/benchmark.h>

#include "platform/lockstep/stream/crc64.h"

namespace lockstep {
namespace {

/// About the size of a frame. The aim is 1 GB/s or more.
void crc64OfAFrame(benchmark::State& state) {
    Bytes bytes(128 * 1024);
    std::iota(bytes.begin(), bytes.end(), std::uint8_t{0});
    for (auto _ : state) benchmark::DoNotOptimize(crc64(bytes));
    state.SetBytesProcessed(state.iterations() * std::ssize(bytes));
}
BENCHMARK(crc64OfAFrame);

} // namespace
} // namespace lockstep
