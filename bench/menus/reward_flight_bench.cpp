#include <algorithm>
#include <cstddef>
#include <vector>

#include <benchmark/benchmark.h>

#include "../support/frame_hook.h"
#include "game/screens/rewards/particle_token_controller.h"
#include "platform/engine/render/graphics.h"
#include "platform/engine/scene/scene.h"
#include "preview_run.h"

namespace menus {
namespace {

using namespace bench;

/// The longest the sequence may take; it ends well before.
constexpr double maxSeconds = 60;
/// Frames with at least this many tokens in the air count as the flight.
constexpr int inFlightFloor = 25;

/// Keeps each frame's times, those of the whole sequence and those while the tokens fly.
class FlightRecorder {
public:
    void report(benchmark::State& state) const {
        times_.report(state);
        state.counters["flightFrames"] = static_cast<double>(flightOwn_.size());
        state.counters["flightFps"] = flightIntervals_.empty() ? 0 : 1 / mean(flightIntervals_);
        state.counters["flightOwnMs"] = mean(flightOwn_) * 1e3;
        state.counters["flightOwnP99Ms"] = percentile(flightOwn_, 0.99) * 1e3;
        state.counters["flightCpuMs"] = mean(flightCpu_) * 1e3;
        state.counters["mostInFlight"] = mostInFlight_;
        // Where the flight's slowest frame fell, counted from its first frame, and how many flew then.
        const auto worst = std::ranges::max_element(flightIntervals_);
        state.counters["flightWorstMs"] = worst == flightIntervals_.end() ? 0 : *worst * 1e3;
        state.counters["flightWorstAt"] = static_cast<double>(worst - flightIntervals_.begin());
        state.counters["flightWorstInFlight"] =
            worst == flightIntervals_.end() ? 0
                                            : flightCounts_[static_cast<std::size_t>(worst - flightIntervals_.begin())];
        state.counters["peakMB"] = peakMegabytes();
    }

private:
    void onFrameStart(const EndedFrame& frame) {
        const double interval = frame.interval, own = frame.own();
        if (++frames_ <= 2) {
            begunAt_ = frame.now;
            return;
        }
        // The pooled particles that are out: the templates and idle ones are inactive.
        int inFlight = 0;
        for (const auto& particle : kestrum::findObjectsOfType<game::RewardParticle>())
            inFlight += particle->node().activeInHierarchy() ? 1 : 0;
        mostInFlight_ = std::max(mostInFlight_, static_cast<double>(inFlight));
        // The frame after the screenshot holds its reading back and writing, which the game never does.
        if (std::exchange(skipNext_, false)) return;
        times_.add(frame);
        if (inFlight >= inFlightFloor) {
            flightIntervals_.push_back(interval);
            flightOwn_.push_back(own);
            flightCpu_.push_back(frame.cpu);
            flightCounts_.push_back(inFlight);
            if (!shot_ && inFlight == mostInFlight_ && inFlight >= 30) {
                shot_ = skipNext_ = true;
                kestrum::Graphics::captureScreenshot("/tmp/stravelle_reward_flight_bench.png");
            }
        }
        const bool over = Seconds(frame.now - begunAt_).count() >= maxSeconds;
        const bool flown = !flightOwn_.empty() && inFlight == 0;
        if (over || (flown && ++after_ > 30)) kestrum::Application::quit();
    }

    Clock::time_point begunAt_;
    int frames_ = 0, after_ = 0;
    bool shot_ = false, skipNext_ = false;
    double mostInFlight_ = 0;
    FrameTimes times_;
    std::vector<double> flightIntervals_, flightOwn_, flightCpu_, flightCounts_;
    /// Last: made after what it fills, and gone before it.
    FrameHook hook_{[this](const EndedFrame& frame) { onFrameStart(frame); }};
};

/// The reward screen of the menus preview at 1920x1080 with the frame limit lifted, playing its "flight" sample: a
/// reward of soft currency whose thirty tokens are in the air at once on their way to the top bar. `flightOwnMs` is
/// the main thread's time outside the `Present` phase in the frames with 25 or more tokens flying. The goals are 60
/// frames a second and 4 ms a frame.
void rewardTokensInFlight(benchmark::State& state) {
    runPreview<FlightRecorder>(state, previewOptions("/tmp/stravelle_reward_flight_bench",
                                                     "templates/menus/rewards/match_reward_screen", "flight"));
}

BENCHMARK(rewardTokensInFlight)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

} // namespace
} // namespace menus
