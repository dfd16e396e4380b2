// The armory, character and stats screens as the menus preview shows them, signed in to a local server: frames a
// second with the frame limit lifted, and the main thread's own milliseconds a frame (outside the `Present` phase,
// where the driver finishes drawing). Each screen runs in a process of its own, as the engine starts once a process:
//
//     SDL_VIDEODRIVER=offscreen build/release/bin/menus_bench --benchmark_filter=screen/
//
// The last frame of each is kept in /tmp/stravelle_menus_bench_<name>.png.
#include <filesystem>
#include <string>

#include <benchmark/benchmark.h>

#include "../support/frame_hook.h"
#include "platform/engine/render/graphics.h"
#include "preview_run.h"
#include "server/local_server.h"

namespace menus {
namespace {

using namespace bench;

/// Seconds measured after the first, which signs in and builds the screen.
constexpr double settleSeconds = 2, measuredSeconds = 5;

class FrameRecorder {
public:
    explicit FrameRecorder(std::string screenshot) : screenshot_(std::move(screenshot)) {}

    void report(benchmark::State& state) const { times_.report(state); }

private:
    void onFrameStart(const EndedFrame& frame) {
        const double since = Seconds(frame.now - started_).count();
        if (since < settleSeconds) return;
        if (since >= settleSeconds + measuredSeconds) {
            kestrum::Graphics::captureScreenshot(screenshot_);
            kestrum::Application::quit();
            return;
        }
        times_.add(frame);
    }

    std::string screenshot_;
    Clock::time_point started_ = Clock::now();
    FrameTimes times_;
    /// Last: made after what it fills, and gone before it.
    FrameHook hook_{[this](const EndedFrame& frame) { onFrameStart(frame); }};
};

void screen(benchmark::State& state, const std::string& name, const std::string& templatePath,
            const std::string& sample) {
    const std::filesystem::path data = std::filesystem::temp_directory_path() / "stravelle_menus_bench";
    for (auto _ : state) {
        measureInChild(state, [&](benchmark::State& measured) {
            // Made in the measuring process, as its threads would not be copied into it.
            std::filesystem::remove_all(data);
            const server::LocalServer local(server::LocalServerOptions{
                .dataDir = data / "server", .gamePort = 0, .replayPort = 0, .logRequests = false});
            auto options = previewOptions((data / "player").string(), templatePath, sample);
            options.flags.commandLine.push_back("-serverCaFile");
            options.flags.commandLine.push_back(local.caFile().string());
            options.preferences.emplace_back("MenusPreview:serverPort", std::to_string(local.gamePort()));
            return previewOnce<FrameRecorder>(measured, options, "/tmp/stravelle_menus_bench_" + name + ".png");
        });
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
