/*
 * Measures the time, allocations and layout rebuilds of a frame of a long scrolling list, either
 * idle or with one text changing. The list is built and settled first, and the counts are taken as
 * differences over the timed loop.
 */
#include <benchmark/benchmark.h>

#include "platform/engine/content/resources.h"
#include "platform/engine/engine.h"
#include "platform/engine/loop/frame_loop.h"
#include "platform/engine/text/text.h"
#include "support/allocations.h"

namespace kestrum {
namespace {

/// Frames of a scroll view of 200 labelled rows, with no window. With an argument of 1, one label changes in each.
void uiFrame(benchmark::State& state) {
    registerEngineTypes();
    FrameLoop::reset();
    Resources::addFile("templates/list", R"(
Canvas:
RectClip:
ScrollView: {content: Rows}
children:
  Rows:
    anchor: TopEdge
    VerticalLayout: {childWidth: Expand}
    SizeFitter: {height: true}
    children:
      Row: {size: [0, 40], Image: , Button: , children: {Label: {Text: {text: A <b>row</b>, outline: 0.1}}}})");
    const auto rows = instantiate(Resources::require<SceneNode>("templates/list"))->find("Rows");
    // The template already holds one row, so 199 copies of it make 200.
    for (int i = 1; i < 200; ++i) instantiate(Handle(&rows->child(0)), rows);
    const auto label = rows->getComponentInChildren<Text>();
    FrameLoop::stepFrames(3);

    const auto rebuilds = Layout::rebuildCount();
    const support::AllocationCounter allocations;
    for (auto _ : state) {
        // The frame count differs every frame, so the label never gets the same text twice
        // running.
        if (state.range(0)) label->setText(toText(Time::frameCount()));
        FrameLoop::step();
    }
    // Divides a total by the iterations: 500 over 100 frames shows as 5.
    const auto perFrame = [](int64_t count) { return benchmark::Counter(count, benchmark::Counter::kAvgIterations); };
    // Read before the counters are filled in, since adding those may allocate too.
    const auto allocated = allocations.count();
    state.counters["allocations"] = perFrame(allocated);
    state.counters["layouts"] = perFrame(Layout::rebuildCount() - rebuilds);
    FrameLoop::reset();
}
BENCHMARK(uiFrame)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

} // namespace
} // namespace kestrum
