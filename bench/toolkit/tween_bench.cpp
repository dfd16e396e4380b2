/*
 * Times a step of the frame loop while many tween managers play without end, and counts the
 * allocations made over all the timed steps. The managers are kept in a vector for the whole run
 * and released before the loop is reset.
 */
#include <benchmark/benchmark.h>

#include "platform/engine/loop/frame_loop.h"
#include "platform/engine/scene/node.h"
#include "support/allocations.h"
#include "toolkit/init_runtime.h"
#include "toolkit/tweens/builders.h"
#include "toolkit/tweens/tween_manager.h"

namespace vrk {
namespace {

/// A frame with `range(0)` managers playing, each moving its own node back and forth.
void frameOfPlayingTweens(benchmark::State& state) {
    FrameLoop::reset();
    initRuntime();
    std::vector<TweenManagerPtr> managers;
    for (int i = 0; i < state.range(0); ++i) {
        const auto node = SceneNode::create("Tweened");
        // The last argument cycles through seven values from 1.0 to 1.6, so i = 8 gives 1.1 and
        // the managers do not all run in step.
        const auto tweener = Tweener<>::tweenLocalPosition(node->transform(), {0, 0, 0}, {1, 2, 0}, Eases::quadInOut,
                                                           1 + static_cast<float>(i % 7) * 0.1f);
        managers.push_back(TweenManagerExts::managed(tweener, TweenManager::Loop::foreverYoYo()));
        managers.back()->play();
    }
    FrameLoop::stepFrames(2);

    const support::AllocationCounter allocations;
    for (auto _ : state) FrameLoop::step();
    state.counters["allocations"] = static_cast<double>(allocations.count());
    state.SetItemsProcessed(state.iterations() * state.range(0));
    managers.clear();
    FrameLoop::reset();
}
// The run with 0 managers gives the cost of the bare frame.
BENCHMARK(frameOfPlayingTweens)->Arg(0)->Arg(1000)->Unit(benchmark::kMicrosecond);

} // namespace
} // namespace vrk
