#include <benchmark/benchmark.h>

#include "platform/engine/engine.h"
#include "platform/engine/loop/frame_loop.h"
#include "platform/engine/render/device/graphics_device.h"
#include "platform/engine/render/painter.h"
#include "platform/engine/window/window.h"

namespace kestrum {
namespace {

constexpr Vector2 screen(1280, 720);
constexpr float quadSide = 48;

/// Quads of `quadSide` pixels spread over the screen, and as many again beyond its left edge when asked.
std::vector<Vertex> scatteredQuads(int onScreen, bool alsoOffScreen) {
    std::vector<Vertex> vertices;
    for (int i = 0; i < onScreen; ++i) {
        const Vector2 corner(static_cast<float>(i * 97 % 1232), static_cast<float>(i * 53 % 672));
        appendQuad(vertices, {corner, Vector2::one * quadSide}, Color32(200, 120, 40, 255));
        if (alsoOffScreen) appendQuad(vertices, {corner - Vector2(1500, 0), Vector2::one * quadSide});
    }
    return vertices;
}

/// The main thread's share of painting and drawing 600 quads on screen, in one call or in 60, and with 600 more
/// beyond the edge. The driver shades and bins every triangle that it is given on the calling thread, and works out
/// the state of each call there, so hidden triangles should cost next to nothing and calls a little each.
void paintAndDraw(benchmark::State& state) {
    registerEngineTypes();
    FrameLoop::reset();
    const Window window({.offscreen = true});
    auto& device = *GraphicsDevice::current();
    const Handle<Texture> textures[] = {create<Texture>(Bitmap(64, 64, Color::white)),
                                        create<Texture>(Bitmap(64, 64, Color::gray))};
    const int calls = static_cast<int>(state.range(0));
    const auto vertices = scatteredQuads(600, state.range(1) != 0);
    const size_t perCall = vertices.size() / 4 / calls * 4;
    DrawList list;
    for (auto _ : state) {
        list.clear();
        Painter painter(&list, Projection::pixels(screen));
        for (int call = 0; call < calls; ++call) {
            // The textures take turns, which keeps the calls apart.
            painter.draw({.vertices = std::span(vertices).subspan(call * perCall, perCall),
                          .texture = textures[call % 2].get()});
        }
        painter.finish();
        device.clear(nullptr, Color::black);
        device.draw(nullptr, list);
        device.finishPreviousFrame();
    }
    state.counters["drawCalls"] = static_cast<double>(list.batches.size());
    state.counters["triangles"] = static_cast<double>(list.indices.size() / 3);
    state.counters["vertices"] = static_cast<double>(list.vertices.size());
}
BENCHMARK(paintAndDraw)->ArgsProduct({{1, 60}, {0, 1}})->Unit(benchmark::kMicrosecond);

/// The painter's own share of the above, with no driver: quads wholly off screen should cost little more than
/// their projection.
void paintOnly(benchmark::State& state) {
    registerEngineTypes();
    FrameLoop::reset();
    const Window window({.offscreen = true});
    const Handle<Texture> texture = create<Texture>(Bitmap(64, 64, Color::white));
    const auto vertices = scatteredQuads(600, state.range(0) != 0);
    DrawList list;
    for (auto _ : state) {
        list.clear();
        Painter painter(&list, Projection::pixels(screen));
        painter.draw({.vertices = vertices, .texture = texture.get()});
        benchmark::DoNotOptimize(list.indices.data());
    }
    state.counters["vertices"] = static_cast<double>(list.vertices.size());
}
BENCHMARK(paintOnly)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

/// The painter alone on a list of rows as the menus draw them: each row's panel, an icon over it and a line of
/// glyphs over both, in three textures. Every row after the first joins the three calls of those before it, as it
/// touches nothing of theirs, until the footprints looked at run out.
void paintRows(benchmark::State& state) {
    registerEngineTypes();
    FrameLoop::reset();
    const Window window({.offscreen = true});
    const Handle<Texture> textures[] = {create<Texture>(Bitmap(64, 64, Color::white)),
                                        create<Texture>(Bitmap(64, 64, Color::gray)),
                                        create<Texture>(Bitmap(64, 64, Color::black))};
    const int rows = static_cast<int>(state.range(0));
    const float height = screen.y / static_cast<float>(rows);
    std::vector<Vertex> panels, icons, glyphs;
    for (int row = 0; row < rows; ++row) {
        const float y = static_cast<float>(row) * height;
        appendQuad(panels, {0, y, screen.x, height}, Color(1, 1, 1, 0.8f));
        appendQuad(icons, {4, y, height, height});
        for (int glyph = 0; glyph < 12; ++glyph)
            appendQuad(glyphs, {height + 8 + static_cast<float>(glyph) * 10, y, 9, height});
    }
    const size_t glyphVertices = glyphs.size() / static_cast<size_t>(rows);
    DrawList list;
    for (auto _ : state) {
        list.clear();
        Painter painter(&list, Projection::pixels(screen));
        for (int row = 0; row < rows; ++row) {
            painter.draw({.vertices = std::span(panels).subspan(row * 4, 4), .texture = textures[0].get()});
            painter.draw({.vertices = std::span(icons).subspan(row * 4, 4), .texture = textures[1].get()});
            painter.draw({.vertices = std::span(glyphs).subspan(row * glyphVertices, glyphVertices),
                          .texture = textures[2].get()});
        }
        painter.finish();
        benchmark::DoNotOptimize(list.indices.data());
    }
    state.counters["drawCalls"] = static_cast<double>(list.batches.size());
    state.counters["triangles"] = static_cast<double>(list.indices.size() / 3);
}
BENCHMARK(paintRows)->Arg(20)->Arg(200)->Unit(benchmark::kMicrosecond);

} // namespace
} // namespace kestrum
