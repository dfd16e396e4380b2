#include <vector>

#include <benchmark/benchmark.h>

#include "../support/frame_hook.h"
#include "menus/main/main_screen.h"
#include "platform/engine/content/resources.h"
#include "platform/engine/render/graphics.h"
#include "platform/engine/scene/scene.h"
#include "preview_run.h"

namespace menus {
namespace {

using namespace bench;

/// Seconds of frames that are measured: 10, or MAIN_SECONDS.
double measuredSeconds() { return secondsFromEnvironment("MAIN_SECONDS", 10); }
/// Frames before the measurement, while the glyphs and the characters' meshes are made.
constexpr int warmUpFrames = 60;
/// Builds of the main screen from its loaded template that are timed.
constexpr int builds = 5;

/// Keeps each frame's times of the shown template; then times building the main screen from its template and a
/// screen change (the screen hidden and shown again, with the frame that lays it out and draws it).
class FrameRecorder {
public:
    void report(benchmark::State& state) const {
        times_.report(state);
        state.counters["buildMs"] = mean(buildTimes_) * 1e3;
        state.counters["buildMaxMs"] = percentile(buildTimes_, 1) * 1e3;
        state.counters["changeMs"] = mean(changeTimes_) * 1e3;
        state.counters["peakMB"] = peakMegabytes();
        // Of the last measured frame: the driver's share of the main thread follows these.
        state.counters["drawCalls"] = drawn_.drawCalls;
        state.counters["passes"] = drawn_.passes;
        state.counters["triangles"] = drawn_.triangles;
        state.counters["vertices"] = drawn_.vertices;
    }

private:
    void onFrameStart(const EndedFrame& frame) {
        if (++frames_ <= warmUpFrames) {
            begunAt_ = frame.now;
            return;
        }
        if (changing_) {
            // The frame after the change: its own time is the change's work.
            changeTimes_.push_back(frame.own());
            changing_ = false;
        }
        const double t = Seconds(frame.now - begunAt_).count();
        if (t < measuredSeconds()) {
            times_.add(frame);
            drawn_ = kestrum::Graphics::stats();
            return;
        }
        if (buildTimes_.size() < builds) {
            const auto original = kestrum::Resources::require<kestrum::SceneNode>("templates/menus/main/main_screen");
            const auto started = Clock::now();
            const auto copy = kestrum::instantiate(original);
            buildTimes_.push_back(Seconds(Clock::now() - started).count());
            kestrum::destroy(copy);
            return;
        }
        if (changeTimes_.size() < builds) {
            const auto screen = kestrum::findObjectOfType<MainScreen>();
            if (!screen) {
                kestrum::Application::quit();
                return;
            }
            screen->node().setActive(false);
            screen->node().setActive(true);
            changing_ = true;
            return;
        }
        kestrum::Graphics::captureScreenshot("/tmp/stravelle_main_screen_bench.png");
        kestrum::Application::quit();
    }

    Clock::time_point begunAt_;
    int frames_ = 0;
    bool changing_ = false;
    FrameTimes times_;
    kestrum::RenderStats drawn_;
    std::vector<double> buildTimes_, changeTimes_;
    /// Last: made after what it fills, and gone before it.
    FrameHook hook_{[this](const EndedFrame& frame) { onFrameStart(frame); }};
};

/// One template of the menus preview at 1920x1080 with the frame limit lifted: `ownMs` is the main thread's time
/// outside the `Present` phase, where the driver finishes drawing and swaps; `mainCpuMs` its processor time;
/// `buildMs` building the main screen from its loaded template; `changeMs` the frame after the screen was hidden
/// and shown. The goals are 60 frames a second, 4 ms a frame and a build under 100 ms.
void showTemplate(benchmark::State& state, const char* templatePath, const char* sample) {
    runPreview<FrameRecorder>(state, previewOptions("/tmp/stravelle_main_screen_bench", templatePath, sample));
}

void homeScreenParty(benchmark::State& state) { showTemplate(state, "templates/menus/main/home_preview", "party"); }
void gameModesPopup(benchmark::State& state) { showTemplate(state, "templates/menus/modes/game_modes_popup", ""); }

BENCHMARK(homeScreenParty)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();
BENCHMARK(gameModesPopup)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

} // namespace
} // namespace menus
