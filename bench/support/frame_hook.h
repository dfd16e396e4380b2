#pragma once

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <ctime>
#include <functional>
#include <utility>
#include <vector>

#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include "platform/engine/loop/frame_loop.h"

// What the benchmarks that run the game's own frame loop share: a hook at the start of each frame that is told the
// times of the frame that ended, and the figures made of the times they keep.
namespace bench {

using Clock = std::chrono::steady_clock;
using Seconds = std::chrono::duration<double>;

/// The seconds that the environment variable `name` gives when it holds a positive number, else `otherwise`.
inline double secondsFromEnvironment(const char* name, double otherwise) {
    const char* wanted = std::getenv(name);
    return wanted && std::atof(wanted) > 0 ? std::atof(wanted) : otherwise;
}

/// The calling thread's processor time, in seconds.
inline double threadCpuSeconds() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

/// The most memory the process has held so far, in megabytes.
inline double peakMegabytes() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_maxrss) / 1024;
}

inline double mean(const std::vector<double>& values) {
    double sum = 0;
    for (const double value : values) sum += value;
    return values.empty() ? 0 : sum / static_cast<double>(values.size());
}

/// The value below which `share` of them lie; 1 gives the largest.
inline double percentile(std::vector<double> values, double share) {
    if (values.empty()) return 0;
    std::ranges::sort(values);
    return values[std::min(values.size() - 1, static_cast<size_t>(share * static_cast<double>(values.size())))];
}

/// The frame that has just ended, seen at the start of the next one.
struct EndedFrame {
    /// When it began, and when the next one begins.
    Clock::time_point began, now;
    /// Its wall and main-thread processor seconds, from its start to the next one's.
    double interval = 0, cpu = 0;
    /// The engine's own timing of it.
    kestrum::FrameTiming timing;

    /// The main thread's seconds outside the `Present` phase, where the driver finishes drawing and swaps.
    double own() const { return interval - timing.present; }
};

/// The times of the frames that are measured, in seconds.
struct FrameTimes {
    std::vector<double> intervals, own, cpu;

    void add(const EndedFrame& frame) {
        intervals.push_back(frame.interval);
        own.push_back(frame.own());
        cpu.push_back(frame.cpu);
    }

    /// `frames`, `fps`, the mean and 99th percentile of the own times (`ownMs`, `ownP99Ms`), the mean processor time
    /// (`mainCpuMs`) and the longest frame (`worstFrameMs`).
    void report(benchmark::State& state) const {
        state.counters["frames"] = static_cast<double>(intervals.size());
        state.counters["fps"] = intervals.empty() ? 0 : 1 / mean(intervals);
        state.counters["ownMs"] = mean(own) * 1e3;
        state.counters["ownP99Ms"] = percentile(own, 0.99) * 1e3;
        state.counters["mainCpuMs"] = mean(cpu) * 1e3;
        state.counters["worstFrameMs"] = percentile(intervals, 1) * 1e3;
    }
};

/// Calls `onFrame` at the start of each frame, in the engine's input phase, for as long as it lives. The first call
/// counts from the hook's making.
class FrameHook {
public:
    explicit FrameHook(std::function<void(const EndedFrame&)> onFrame) : onFrame_(std::move(onFrame)) {
        listener_ = kestrum::FrameLoop::hooks(kestrum::Phase::Input).add([this] { frameStarts(); });
    }
    ~FrameHook() { kestrum::FrameLoop::hooks(kestrum::Phase::Input).remove(listener_); }
    FrameHook(const FrameHook&) = delete;
    FrameHook& operator=(const FrameHook&) = delete;

private:
    void frameStarts() {
        EndedFrame frame;
        frame.now = Clock::now();
        frame.began = std::exchange(previous_, frame.now);
        frame.interval = Seconds(frame.now - frame.began).count();
        const double cpu = threadCpuSeconds();
        frame.cpu = cpu - std::exchange(previousCpu_, cpu);
        frame.timing = kestrum::FrameLoop::lastTiming();
        onFrame_(frame);
    }

    std::function<void(const EndedFrame&)> onFrame_;
    Clock::time_point previous_ = Clock::now();
    double previousCpu_ = threadCpuSeconds();
    kestrum::ListenerId listener_ = 0;
};

} // namespace bench
