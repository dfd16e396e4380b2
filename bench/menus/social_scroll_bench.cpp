#include <cmath>
#include <cstdint>
#include <vector>

#include <benchmark/benchmark.h>

#include "../support/frame_hook.h"
#include "menus/social/social_screen.h"
#include "platform/engine/render/graphics.h"
#include "platform/engine/scene/scene.h"
#include "platform/engine/ui/controls/scroll_view.h"
#include "platform/engine/ui/layout/layout.h"
#include "preview_run.h"

namespace menus {
namespace {

using namespace bench;

/// Seconds of scrolling that are measured: 20, or SCROLL_SECONDS.
double scrollSeconds() { return secondsFromEnvironment("SCROLL_SECONDS", 20); }
/// Frames before the measurement, while the screen builds its rows and the glyphs are made.
constexpr int warmUpFrames = 60;
/// The list runs from top to bottom and back in this long.
constexpr double scrollPeriod = 6;

/// Moves the friends list each frame and keeps each frame's times.
class ScrollRecorder {
public:
    void report(benchmark::State& state) const {
        times_.report(state);
        state.counters["rows"] = rows_;
        state.counters["layoutsPerFrame"] =
            times_.intervals.empty() ? 0 : layouts_ / static_cast<double>(times_.intervals.size());
        state.counters["peakMB"] = peakMegabytes();
    }

private:
    void onFrameStart(const EndedFrame& frame) {
        const auto rebuilt = kestrum::Layout::rebuildCount();
        const auto layouts = rebuilt - std::exchange(lastRebuilds_, rebuilt);
        if (++frames_ <= warmUpFrames) {
            begunAt_ = frame.now;
            return;
        }
        if (!list_) {
            const auto screen = kestrum::findObjectOfType<SocialScreen>();
            if (!screen) return;
            list_ = screen->entryTemplate->node().parent()->parent()->getComponent<ScrollView>();
            for (const auto& row : screen->entryTemplate->node().parent()->children()) rows_ += row->activeSelf();
        }
        const double t = Seconds(frame.now - begunAt_).count();
        // From the top to the bottom and back, as a thumb would, without the coasting at the ends.
        list_->setVerticalNormalizedPosition(static_cast<float>(0.5 + 0.5 * std::cos(2 * M_PI * t / scrollPeriod)));
        times_.add(frame);
        layouts_ += static_cast<double>(layouts);
        if (t >= scrollSeconds()) {
            kestrum::Graphics::captureScreenshot("/tmp/stravelle_social_scroll_bench.png");
            kestrum::Application::quit();
        }
    }

    Clock::time_point begunAt_;
    int frames_ = 0;
    double rows_ = 0, layouts_ = 0;
    std::int64_t lastRebuilds_ = 0;
    Handle<ScrollView> list_;
    FrameTimes times_;
    /// Last: made after what it fills, and gone before it.
    FrameHook hook_{[this](const EndedFrame& frame) { onFrameStart(frame); }};
};

/// The social screen of the menus preview with 200 friends at 1920x1080, its list scrolled up and down for 20 s
/// with the frame limit lifted. `ownMs` is the main thread's time outside the `Present` phase, where the driver
/// finishes drawing and swaps; `mainCpuMs` its processor time. The goals are 60 frames a second and 4 ms a frame.
void socialListScroll(benchmark::State& state) {
    runPreview<ScrollRecorder>(
        state, previewOptions("/tmp/stravelle_social_scroll_bench", "templates/menus/social/social_screen"));
}

BENCHMARK(socialListScroll)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

} // namespace
} // namespace menus
