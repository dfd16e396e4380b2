// The armory, character and stats screens as the menus preview shows them, signed in to a local server in this
// process: frames a second with the frame limit lifted, and the main thread's own milliseconds a frame (outside the
// `Present` phase, where the driver finishes drawing). One screen a run, since the engine starts once a process:
//
//     for s in armory characters customization stats; do
//         SDL_VIDEODRIVER=offscreen build/release/bin/menus_bench --benchmark_filter=screen/$s; done
//
// The last frame of each is kept in /tmp/stravelle_menus_bench_<name>.png.
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <numeric>

#include <benchmark/benchmark.h>

#include "frame_stats.h"
#include "game/start_up.h"
#include "menus/registration.h"
#include "platform/engine/launch.h"
#include "platform/engine/loop/frame_loop.h"
#include "platform/engine/render/graphics.h"
#include "server/local_server.h"

namespace menus {
namespace {

using Clock = std::chrono::steady_clock;
using Seconds = std::chrono::duration<double>;

/// Seconds measured after the first, which signs in and builds the screen.
constexpr double settleSeconds = 2, measuredSeconds = 5;

class FrameRecorder {
public:
    explicit FrameRecorder(std::string screenshot) : screenshot_(std::move(screenshot)) {
        listener_ = kestrum::FrameLoop::hooks(kestrum::Phase::Input).add([this] { onFrameStart(); });
    }
    ~FrameRecorder() { kestrum::FrameLoop::hooks(kestrum::Phase::Input).remove(listener_); }

    void report(benchmark::State& state) const {
        const double seconds = std::accumulate(intervals_.begin(), intervals_.end(), 0.0);
        state.counters["fps"] = seconds > 0 ? static_cast<double>(intervals_.size()) / seconds : 0;
        state.counters["ownMs"] = mean(own_) * 1e3;
        state.counters["mainCpuMs"] = mean(cpu_) * 1e3;
        state.counters["worstFrameMs"] = intervals_.empty() ? 0 : std::ranges::max(intervals_) * 1e3;
        state.counters["frames"] = static_cast<double>(intervals_.size());
    }

private:
    void onFrameStart() {
        const auto now = Clock::now();
        const double interval = Seconds(now - std::exchange(previous_, now)).count();
        const double cpu = threadCpuSeconds();
        const double cpuInterval = cpu - std::exchange(previousCpu_, cpu);
        const double since = Seconds(now - started_).count();
        if (since < settleSeconds) return;
        if (since >= settleSeconds + measuredSeconds) {
            kestrum::Graphics::captureScreenshot(screenshot_);
            kestrum::Application::quit();
            return;
        }
        intervals_.push_back(interval);
        own_.push_back(interval - kestrum::FrameLoop::lastTiming().present);
        cpu_.push_back(cpuInterval);
    }

    std::string screenshot_;
    kestrum::ListenerId listener_ = 0;
    Clock::time_point started_ = Clock::now(), previous_ = Clock::now();
    double previousCpu_ = threadCpuSeconds();
    std::vector<double> intervals_, own_, cpu_;
};

void screen(benchmark::State& state, const std::string& name, const std::string& templatePath,
            const std::string& sample) {
    const std::filesystem::path data = std::filesystem::temp_directory_path() / "stravelle_menus_bench";
    std::filesystem::remove_all(data);
    const server::LocalServer local(
        server::LocalServerOptions{.dataDir = data / "server", .gamePort = 0, .replayPort = 0, .logRequests = false});
    kestrum::LaunchOptions options;
    options.flags.commandLine = {"stravelle", "-serverCaFile", local.caFile().string()};
    options.dataFolder = (data / "player").string();
    options.scene = "scenes/devtools/menus_preview";
    options.width = 1920;
    options.height = 1080;
    options.uncapped = true;
    options.preferences = {{"MenusPreview:template", templatePath},
                           {"MenusPreview:sample", sample},
                           {"MenusPreview:serverPort", std::to_string(local.gamePort())}};
    for (auto _ : state) {
        const FrameRecorder recorder("/tmp/stravelle_menus_bench_" + name + ".png");
        const int status = kestrum::launch(options, [] {
            game::startUp();
            registerMenuTypes();
        });
        if (status != 0) state.SkipWithError("The game ended with an error.");
        recorder.report(state);
    }
}

BENCHMARK_CAPTURE(screen, armory, "armory", "templates/menus/armory/armory_screen", "rich")
    ->Iterations(1)
    ->Unit(benchmark::kSecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(screen, characters, "characters", "templates/menus/armory/character_selection", "rich")
    ->Iterations(1)
    ->Unit(benchmark::kSecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(screen, customization, "customization", "templates/menus/armory/customization", "rich")
    ->Iterations(1)
    ->Unit(benchmark::kSecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(screen, stats, "stats", "templates/menus/stats/stats_popup", "rich:characters/floe")
    ->Iterations(1)
    ->Unit(benchmark::kSecond)
    ->UseRealTime();

} // namespace
} // namespace menus
