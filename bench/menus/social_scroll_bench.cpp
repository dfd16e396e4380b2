#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <ctime>
#include <vector>

#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include "frame_stats.h"
#include "game/start_up.h"
#include "menus/registration.h"
#include "menus/social/social_screen.h"
#include "platform/engine/launch.h"
#include "platform/engine/loop/frame_loop.h"
#include "platform/engine/render/graphics.h"
#include "platform/engine/scene/scene.h"
#include "platform/engine/ui/controls/scroll_view.h"
#include "platform/engine/ui/layout/layout.h"

namespace menus {
namespace {

using Clock = std::chrono::steady_clock;
using Seconds = std::chrono::duration<double>;

/// Seconds of scrolling that are measured: 20, or SCROLL_SECONDS.
double scrollSeconds() {
    const char* wanted = std::getenv("SCROLL_SECONDS");
    return wanted && std::atof(wanted) > 0 ? std::atof(wanted) : 20;
}
/// Frames before the measurement, while the screen builds its rows and the glyphs are made.
constexpr int warmUpFrames = 60;
/// The list runs from top to bottom and back in this long.
constexpr double scrollPeriod = 6;

/// Moves the friends list each frame and keeps each frame's times.
class ScrollRecorder {
public:
    ScrollRecorder() {
        listener_ = kestrum::FrameLoop::hooks(kestrum::Phase::Input).add([this] { onFrameStart(); });
    }
    ~ScrollRecorder() { kestrum::FrameLoop::hooks(kestrum::Phase::Input).remove(listener_); }

    void report(benchmark::State& state) const {
        state.counters["frames"] = static_cast<double>(intervals_.size());
        state.counters["fps"] = intervals_.empty() ? 0 : 1 / mean(intervals_);
        state.counters["ownMs"] = mean(ownTimes_) * 1e3;
        state.counters["ownP99Ms"] = percentile(ownTimes_, 0.99) * 1e3;
        state.counters["mainCpuMs"] = mean(cpuTimes_) * 1e3;
        state.counters["worstFrameMs"] = percentile(intervals_, 1) * 1e3;
        state.counters["rows"] = rows_;
        state.counters["layoutsPerFrame"] = intervals_.empty() ? 0 : layouts_ / static_cast<double>(intervals_.size());
        rusage usage{};
        getrusage(RUSAGE_SELF, &usage);
        state.counters["peakMB"] = static_cast<double>(usage.ru_maxrss) / 1024;
    }

private:
    void onFrameStart() {
        const auto now = Clock::now();
        const double interval = Seconds(now - std::exchange(previous_, now)).count();
        const double cpu = threadCpuSeconds();
        const double cpuInterval = cpu - std::exchange(previousCpu_, cpu);
        const auto timing = kestrum::FrameLoop::lastTiming();
        const auto rebuilt = kestrum::Layout::rebuildCount();
        const auto layouts = rebuilt - std::exchange(lastRebuilds_, rebuilt);
        if (++frames_ <= warmUpFrames) {
            begunAt_ = now;
            return;
        }
        if (!list_) {
            const auto screen = kestrum::findObjectOfType<SocialScreen>();
            if (!screen) return;
            list_ = screen->entryTemplate->node().parent()->parent()->getComponent<ScrollView>();
            for (const auto& row : screen->entryTemplate->node().parent()->children()) rows_ += row->activeSelf();
        }
        const double t = Seconds(now - begunAt_).count();
        // From the top to the bottom and back, as a thumb would, without the coasting at the ends.
        list_->setVerticalNormalizedPosition(static_cast<float>(0.5 + 0.5 * std::cos(2 * M_PI * t / scrollPeriod)));
        intervals_.push_back(interval);
        layouts_ += static_cast<double>(layouts);
        ownTimes_.push_back(interval - timing.present);
        cpuTimes_.push_back(cpuInterval);
        if (t >= scrollSeconds()) {
            kestrum::Graphics::captureScreenshot("/tmp/stravelle_social_scroll_bench.png");
            kestrum::Application::quit();
        }
    }

    kestrum::ListenerId listener_ = 0;
    Clock::time_point previous_ = Clock::now(), begunAt_;
    double previousCpu_ = threadCpuSeconds();
    int frames_ = 0;
    double rows_ = 0, layouts_ = 0;
    std::int64_t lastRebuilds_ = 0;
    Handle<ScrollView> list_;
    std::vector<double> intervals_, ownTimes_, cpuTimes_;
};

/// The social screen of the menus preview with 200 friends at 1920x1080, its list scrolled up and down for 20 s
/// with the frame limit lifted. `ownMs` is the main thread's time outside the `Present` phase, where the driver
/// finishes drawing and swaps; `mainCpuMs` its processor time. The goals are 60 frames a second and 4 ms a frame.
void socialListScroll(benchmark::State& state) {
    kestrum::LaunchOptions options;
    options.flags.commandLine = {"stravelle"};
    options.dataFolder = "/tmp/stravelle_social_scroll_bench";
    options.scene = "scenes/devtools/menus_preview";
    options.preferences = {{"MenusPreview:template", "templates/menus/social/social_screen"}};
    options.width = 1920;
    options.height = 1080;
    options.uncapped = true;
    for (auto _ : state) {
        const ScrollRecorder recorder;
        const int status = kestrum::launch(options, [] {
            game::startUp();
            registerMenuTypes();
        });
        if (status != 0) state.SkipWithError("The preview ended with an error.");
        recorder.report(state);
    }
}

BENCHMARK(socialListScroll)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

} // namespace
} // namespace menus
