/*
 * Plays whole bot matches to measure the simulation's speed per step, its allocations and its
 * memory, and whether matches running side by side slow each other down. Single steps are timed by
 * the calling thread's processor clock; groups of eight matches are timed by the wall clock, since
 * their work happens outside the calling thread. Each benchmark loads the content before its timed
 * loop and its matches share it as const.
 */
#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <iostream>
#include <thread>

#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include "core/fields/assets_folder.h"
#include "core/log_hook.h"
#include "sim/headless/bot_match.h"
#include "support/allocations.h"

namespace detrix {
namespace {

constexpr int parallelMatches = 8;

constexpr LogHook warningsOnly{[](LogSeverity severity) { return severity >= LogSeverity::Warn; },
                               [](LogSeverity severity, std::string_view text) {
                                   if (severity >= LogSeverity::Warn) std::cerr << text << '\n';
                               }};

/// The game's data, without the lines that each match logs at its start.
struct QuietContent {
    // Must stay the first member: members are initialised in the order declared, so the hook is in
    // place before the files are opened and the content is loaded from them.
    const LogHook& previousHook = setLogHook(warningsOnly);
    AssetFiles files{locateAssetsFolder()};
    const GameContent content{files};

    // Runs before the members are destroyed, so anything their destruction logs goes to the
    // previous hook.
    ~QuietContent() { setLogHook(previousHook); }
};

double secondsOf(auto&& work) {
    const auto start = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

/// Leaves out the time in which other programs had the core.
double cpuSecondsOf(auto&& work) {
    timespec start{}, end{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &start);
    work();
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &end);
    // The nanosecond difference may be negative and still adds up: from 1.9 s to 2.1 s gives 1 -
    // 0.8 = 0.2 s.
    return static_cast<double>(end.tv_sec - start.tv_sec) + static_cast<double>(end.tv_nsec - start.tv_nsec) * 1e-9;
}

double peakMegabytes() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    // Linux gives `ru_maxrss` in kilobytes. It is a high-water mark, so a map run later in the
    // same process reports at least the peak of those before it.
    return static_cast<double>(usage.ru_maxrss) / 1024;
}

/// Every mode of the map, with eight bots. In its slowest mode `stepsPerSecond` is to stay above 5,000 and
/// `p99Microseconds` below 1,000; `peakMegabytes`, which counts the whole process, below 50.
void wholeMatches(benchmark::State& state, std::string_view mapName) {
    const QuietContent loaded;
    const GameContent& content = loaded.content;
    // The lowest rate and the highest p99 are kept over the modes, and the two may come from
    // different modes.
    double lowestRate = INFINITY, highestP99 = 0, steps = 0, allocatingSteps = 0;
    for (auto _ : state) {
        for (const auto& [map, mode] : playablePairs(content)) {
            if (map != mapName) continue;
            BotMatch match(content, {.map = map, .mode = mode, .seed = 1});
            std::vector<double> times;
            double total = 0;
            while (!match.isOver()) {
                // Made anew for each step and read before `times` grows, so the vector's own
                // allocations are not counted against the match.
                const support::AllocationCounter allocations;
                const double seconds = cpuSecondsOf([&] { match.step(); });
                allocatingSteps += allocations.count() > 0 ? 1 : 0;
                total += times.emplace_back(seconds);
            }
            std::ranges::sort(times);
            steps += static_cast<double>(times.size());
            lowestRate = std::min(lowestRate, static_cast<double>(times.size()) / total);
            // Needs the sorted order: with 9,000 steps the index is 8,910, which leaves 89 steps
            // above it.
            highestP99 = std::max(highestP99, times[times.size() * 99 / 100]);
        }
    }
    // Without this, a map that `playablePairs` does not list would report an infinite rate and
    // divide zero by zero below.
    if (steps == 0) return state.SkipWithError("The map has no mode to play.");
    state.counters["stepsPerSecond"] = lowestRate;
    state.counters["p99Microseconds"] = highestP99 * 1e6;
    state.counters["allocatingStepsPercent"] = 100 * allocatingSteps / steps;
    state.counters["peakMegabytes"] = peakMegabytes();
}

// The initialiser registers one benchmark per map during static initialisation; the value exists
// only to make the loop run then.
const bool mapsRegistered = [] {
    for (const char* map : {"bastion", "canopy", "foundry", "glacier", "skyport", "test_range"}) {
        benchmark::RegisterBenchmark((std::string("wholeMatches/") + map).c_str(), wholeMatches, map)
            ->Iterations(1)
            ->Unit(benchmark::kMillisecond);
    }
    return true;
}();

void inThreads(const auto& work) {
    // Each `std::jthread` joins in its destructor, so the function returns only after the last
    // match has ended.
    std::vector<std::jthread> threads;
    for (int index = 0; index < parallelMatches; ++index) threads.emplace_back(work, index);
}

void inProcesses(const auto& work) {
    for (int index = 0; index < parallelMatches; ++index) {
        const pid_t child = fork();
        if (child < 0) fail("Could not start a process.");
        if (child > 0) continue;
        work(index);
        // Ends the child here, as returning would send it on through the parent's loop and
        // benchmark. `_exit` also skips exit handlers and the flushing of buffers copied from the
        // parent.
        _exit(0);
    }
    // Fails once no child is left, which ends the loop after the last match.
    while (wait(nullptr) > 0) {
    }
}

/// `ratio` is to stay at about 1: matches share nothing that they write.
void matchesInThreadsAgainstProcesses(benchmark::State& state) {
    const QuietContent loaded;
    const GameContent& content = loaded.content;
    const auto play = [&](int seed) {
        return BotMatch(content, {.map = "foundry", .mode = GameMode::TeamDeathmatch, .seed = seed}).play();
    };
    std::array<BotMatchResult, parallelMatches> alone, together;
    // The reference results, played one after another before any match runs beside another.
    for (int seed = 0; seed < parallelMatches; ++seed) alone[seed] = play(seed);

    double threads = 0, processes = 0;
    for (auto _ : state) {
        // Each thread writes only the element of its own seed, so the array needs no lock.
        const double seconds = secondsOf([&] { inThreads([&](int seed) { together[seed] = play(seed); }); });
        if (together != alone) return state.SkipWithError("Matches on other threads changed a result.");
        state.SetIterationTime(seconds);
        threads += seconds;
        // The children's results are lost with their memory; only the time counts. Contention
        // between threads over shared memory would raise the ratio: 120 ms against 80 ms gives
        // 1.5.
        processes += secondsOf([&] { inProcesses(play); });
    }
    state.counters["ratio"] = threads / processes;
}
BENCHMARK(matchesInThreadsAgainstProcesses)->UseManualTime()->Iterations(10)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace detrix
