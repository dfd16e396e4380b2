// The wheel of fortune at 1920 by 1080 while its highlight steps round. Goal: 60 frames a second, under 4 ms of the
// main thread a frame.
#include <benchmark/benchmark.h>
#include <time.h>

#include "../support/error_log.h"
#include "game/start_up.h"
#include "menus/framework/menus_preview.h"
#include "menus/registration.h"
#include "menus/wheel/spin_wheel_screen.h"
#include "platform/engine/content/resources.h"
#include "platform/engine/loop/frame_loop.h"
#include "platform/engine/render/graphics.h"
#include "platform/engine/system/preference_store.h"
#include "platform/engine/window/window.h"

namespace menus {
namespace {

double threadCpuMs() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) * 1000 + static_cast<double>(now.tv_nsec) / 1e6;
}

/// One frame while the highlight runs: the menus preview's "spinning" sample, with a spin of an hour, so that it never
/// stops.
void wheelSpinningFrame(benchmark::State& state) {
    vrk::Log::setDefault(bench::StandardErrorLog::instance());
    FrameLoop::reset();
    game::registerTypes();
    Resources::mount(Resources::findAssetsFolder());
    registerMenuTypes();
    const Window window({.width = 1920, .height = 1080, .offscreen = true});
    const std::string wheel = "templates/menus/wheel/spin_wheel_screen";
    // The preview's copy of the template spins as long as the loaded template says.
    const qel::lib::Duration hour(3600000);
    Resources::require<SceneNode>(wheel)->getComponent<SpinWheelScreen>()->duration = {hour, hour};
    preferences().setString("MenusPreview:sample", "spinning");
    const auto preview = SceneNode::create("Preview")->addComponent<MenusPreview>();
    preview->templatePath = wheel;
    FrameLoop::stepFrames(5);
    const double before = threadCpuMs();
    for (auto _ : state) FrameLoop::step();
    state.counters["mainThreadMs"] = (threadCpuMs() - before) / static_cast<double>(state.iterations());
    state.counters["drawCalls"] = Graphics::stats().drawCalls;
    destroyImmediate(Handle<SceneNode>(&preview->node()));
}
BENCHMARK(wheelSpinningFrame)->Unit(benchmark::kMillisecond)->UseRealTime()->MeasureProcessCPUTime();

} // namespace
} // namespace menus
