/*
 * Times the scene's work on the CPU: moving and painting many sprites, a whole frame with its
 * drawing, and the cloning of a large template. Each benchmark restarts the frame loop and
 * registers its pictures and YAML templates in memory through `Resources`, then instantiates nodes
 * from them. Setup happens before the timed loop, so that only frames, painting or cloning are
 * measured.
 */
#include <benchmark/benchmark.h>

#include "platform/engine/content/resources.h"
#include "platform/engine/engine.h"
#include "platform/engine/loop/frame_loop.h"
#include "platform/engine/render/components/camera.h"
#include "platform/engine/render/graphics.h"
#include "platform/engine/render/painter.h"
#include "platform/engine/system/random.h"
#include "platform/engine/window/window.h"

namespace kestrum {
namespace {

constexpr int pictureCount = 8;

void startEngine() {
    registerEngineTypes();
    FrameLoop::reset();
    for (int i = 0; i < pictureCount; ++i) {
        // The index is the first digit of a three-digit colour: 3 gives `#38f`. An index of two
        // digits would change the colour's form.
        Resources::addFile(format("art/dot{0}.svg", i),
                           format(R"(<svg viewBox="-16 -16 32 32"><circle r="16" fill="#{0}8f"/></svg>)", i));
    }
}

// The count runs on for the whole process, so no two calls share a path, even from different
// benchmarks.
Handle<SceneNode> templateOf(std::string yaml) {
    static int count = 0;
    const auto path = format("templates/t{0}", ++count);
    Resources::addFile(path, std::move(yaml));
    return Resources::require<SceneNode>(path);
}

Handle<Camera> addCamera() {
    return instantiate(templateOf("{position: [0, 0, -10], Camera: ~}"))->getComponent<Camera>();
}

std::vector<Handle<Transform>> scatterSprites(int count, float scale) {
    std::vector<Handle<Transform>> sprites;
    for (int picture = 0; picture < pictureCount; ++picture) {
        // Doubled braces come out as single ones: scale 3.5 and picture 2 give `{scale: 3.5,
        // SpriteRenderer: {sprite: art/dot2}}`.
        const auto original =
            templateOf(format("{{scale: {0}, SpriteRenderer: {{sprite: art/dot{1}}}}}", scale, picture));
        // Whole division: 5000 sprites make 625 of each picture, and a remainder would be dropped.
        for (int i = 0; i < count / pictureCount; ++i) {
            // The circle is stretched to an ellipse reaching 9 units sideways and 5 up, and each
            // sprite draws its own random depth.
            const Vector3 position(Random::insideUnitCircle() * Vector2(9, 5), Random::value());
            sprites.push_back(instantiate(original, position, {})->transform());
        }
    }
    return sprites;
}

/// Our own share of a frame: moving, culling, sorting and batching. The goal is 2 ms and 5 draw calls.
void movingSprites(benchmark::State& state) {
    startEngine();
    const auto camera = addCamera();
    // The camera is painted by hand below, so it's switched off for `FrameLoop::step()`.
    camera->setEnabled(false);
    const auto sprites = scatterSprites(5000, 1);
    DrawList list;
    float nudge = 0.01f;
    for (auto _ : state) {
        // The sign flips each time, so sprites swing between two places and don't drift away over
        // many iterations.
        nudge = -nudge;
        for (const auto sprite : sprites) sprite->setLocalPosition(sprite->localPosition() + Vector3(nudge, 0));
        FrameLoop::step();
        list.clear();
        Painter painter(&list, camera->projection(), camera.get());
        camera->paint(painter);
    }
    state.counters["drawCalls"] = list.batches.size();
    // A sprite's quad is two triangles, six indices: 600 indices count as 100 sprites. The list is
    // cleared every iteration, so this describes the last one.
    state.counters["drawn"] = list.indices.size() / 6;
}
BENCHMARK(movingSprites)->Unit(benchmark::kMillisecond);

/// A whole frame at 1280 by 720 with the driver's work: a backdrop and sprites that cover the screen about twice.
void fullFrame(benchmark::State& state) {
    startEngine();
    const Window window({.offscreen = true});
    addCamera();
    Resources::addFile("art/sky.svg", R"(<svg width="640" height="360"><path d="M0 0H640V360H0z" fill="#48c"/></svg>)");
    instantiate(templateOf("SpriteRenderer: {sprite: art/sky, size: [21, 12], sortingOrder: -1}"));
    scatterSprites(400, 3.5f);
    // Two frames run untimed, to keep first-frame work out of the figure.
    FrameLoop::stepFrames(2);
    for (auto _ : state) FrameLoop::step();
    state.counters["drawCalls"] = Graphics::stats().drawCalls;
}
// Wall time decides how long it runs, while the CPU column takes in all threads of the process.
BENCHMARK(fullFrame)->Unit(benchmark::kMillisecond)->UseRealTime()->MeasureProcessCPUTime();

/// 200 nodes with a sprite each. The goal is 0.2 ms.
void cloneTemplate(benchmark::State& state) {
    startEngine();
    std::string yaml = "children:\n";
    for (int i = 0; i < 200; ++i) {
        // Every tenth index opens a group and the nine after it become its leaves: 20 groups and
        // 180 leaves. The indentation places leaves under the latest group.
        if (i % 10 == 0) yaml += format("  Group{0}:\n    SpriteRenderer: {{sprite: art/dot0}}\n    children:\n", i);
        if (i % 10 != 0) yaml += format("      Leaf{0}: {{SpriteRenderer: {{sprite: art/dot1}}}}\n", i);
    }
    const auto original = templateOf(yaml);
    for (auto _ : state) {
        const auto copy = instantiate(original);
        // Destroying the copy and stepping a frame happen off the clock, so copies don't pile up
        // and only `instantiate` is timed.
        state.PauseTiming();
        destroy(copy);
        FrameLoop::step();
        state.ResumeTiming();
    }
}
BENCHMARK(cloneTemplate)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace kestrum
