/*
 * Compares std::optional with the library's Option and Either, where a char on Either's other side
 * plays the absent value. One template runs the same loops for each type, so only the two lambdas
 * differ.
 */
#include <optional>
#include <vector>

#include <benchmark/benchmark.h>

#include "core/base.h"

namespace {

using namespace qel::lib;

/// Makes, copies and reads 1,024 values of which two in three are present.
template <class Make, class Read>
void makeCopyRead(benchmark::State& state, Make make, Read read) {
    // Sized up front, so the loops assign to existing elements and the vectors never grow while
    // timed.
    std::vector<decltype(make(0))> made(1024), copies(made.size());
    for (auto _ : state) {
        for (int i = 0; i < std::ssize(made); ++i) made[i] = make(i);
        benchmark::ClobberMemory();
        for (std::size_t i = 0; i < made.size(); ++i) copies[i] = made[i];
        benchmark::ClobberMemory();
        int sum = 0;
        for (const auto& copy : copies) sum += read(copy);
        benchmark::DoNotOptimize(sum);
    }
}

// Multiples of 3 are absent and read as 1: 342 of the 1,024.
BENCHMARK_CAPTURE(
    makeCopyRead, std_optional, [](int i) { return i % 3 ? std::optional(i) : std::nullopt; },
    [](const std::optional<int>& value) { return value.value_or(1); });
BENCHMARK_CAPTURE(
    makeCopyRead, Option, [](int i) { return i % 3 ? some(i) : None; },
    [](const Option<int>& value) { return value.getOrElse(1); });
BENCHMARK_CAPTURE(
    makeCopyRead, Either, [](int i) { return i % 3 ? Either<char, int>(i) : Either<char, int>('e'); },
    [](const Either<char, int>& value) { return value.getOrElse(1); });

} // namespace
