#include <filesystem>
#include <fstream>
#include <map>
#include <set>

#include "core/fields/asset_node.h"
#include "core/text/utf8.h"
#include "platform/engine/render/assets/atlas.h"
#include "platform/engine/render/assets/patches.h"
#include "platform/engine/render/components/line_renderer.h"
#include "platform/engine/render/components/sprite_renderer.h"
#include "platform/engine/render/culling_group.h"
#include "platform/engine/render/device/graphics_device.h"
#include "platform/engine/render/painter.h"
#include "platform/engine/scene/scene.h"
#include "platform/engine/support/drawing_test.h"
#include "platform/engine/text/glyph_atlas.h"
#include "platform/engine/window/screen.h"
#include "support/allocations.h"

namespace kestrum {
namespace {

/// Looks at the square from -10 to 10, with ten pixels to the unit.
class RenderTest : public DrawingTest {
protected:
    /// A green square that a page packs, and a red picture larger than a page packs, which has a texture of its own.
    static void addGreenAndWide() {
        Resources::addFile("art/green.svg",
                           R"(<svg width="200" height="200"><path d="M0 0H200V200H0z" fill="#0f0"/></svg>)");
        Resources::addFile("art/wide.svg",
                           R"(<svg width="1400" height="100"><path d="M0 0H1400V100H0z" fill="#f00"/></svg>)");
    }

    RenderTest() {
        Resources::addFile("art/box.svg",
                           R"(<svg width="200" height="200"><path d="M0 0H200V200H0z" fill="#fff"/></svg>)");
        Resources::addFile("art/disc.svg", R"(<svg viewBox="-8 -8 16 16" data-pixels-per-unit="1">
            <circle r="8" fill="#fff"/></svg>)");
        Resources::addFile("art/flag.svg", R"(<svg width="200" height="200">
            <rect width="200" height="200" fill="#00f"/><rect width="100" height="100" fill="#f00"/></svg>)");
        camera = spawn("{position: [0, 0, -10], Camera: {fieldOfView: 90}}")->getComponent<Camera>();
    }

    Handle<SpriteRenderer> box(std::string_view fields, std::string_view nodeKeys = "") {
        return spawn(format("SpriteRenderer: {{sprite: art/box, {0}}}\n{1}", fields, nodeKeys))
            ->getComponent<SpriteRenderer>();
    }
    static Color32 center() { return drawFrame().at(100, 100); }
    /// Where a picture of that size packed on a page lies there, with the rim that repeats its outermost pixels.
    static PixelRect framedOnPage(const SpriteRegion& region, int width, int height) {
        const auto side = static_cast<float>(region.texture->width());
        return {math::roundToInt(region.uv.x * side) - 1, math::roundToInt(region.uv.y * side) - 1, width + 2,
                height + 2};
    }
    /// The white pixels that every page begins with, a square about `whitePixel` on the first.
    static PixelRect whitePixels() {
        const int white = math::roundToInt(2 * Atlas::whitePixel().x * Atlas::firstPage()->width());
        return {0, 0, white, white};
    }

    Handle<Camera> camera;
};

TEST_F(RenderTest, PointsConvertAtAnyDepth) {
    EXPECT_EQ(camera->worldToViewportPoint({5, 10, 0}), Vector3(0.75f, 1, 10));
    EXPECT_EQ(camera->viewportToWorldPoint({1, 0.5f, -5}), Vector3(-5, 0, -15));
    camera->orthographic = true;
    EXPECT_EQ(camera->screenToWorldPoint({200, 0, 3}), Vector3(5, -5, -7));
}

TEST_F(RenderTest, OrderGoesByLayerThenOrderThenDistance) {
    SortingLayer::define("Front", 1);
    box("color: red");
    box("color: blue", "position: [0, 0, 5]");
    EXPECT_THAT(center(), LooksLike(Color::red));
    box("color: lime, sortingOrder: 1", "position: [0, 0, 9]");
    EXPECT_THAT(center(), LooksLike(Color::green));
    const auto front = box("color: white, sortingLayer: Front, sortingOrder: -5");
    EXPECT_THAT(center(), LooksLike(Color::white));

    const auto group = spawn("SortingGroup: {sortingOrder: -1}");
    front->node().setParent(group);
    EXPECT_THAT(center(), LooksLike(Color::green));
    group->getComponent<SortingGroup>()->setEnabled(false);
    EXPECT_THAT(center(), LooksLike(Color::white));
}

TEST_F(RenderTest, PicturesAreUprightFlippableAndSharp) {
    const auto flag = spawn("SpriteRenderer: {sprite: art/flag}")->getComponent<SpriteRenderer>();
    EXPECT_THAT(drawFrame().at(95, 105), LooksLike(Color::red));
    flag->flipX = true;
    EXPECT_THAT(drawFrame().at(105, 105), LooksLike(Color::red));

    spawn("SpriteRenderer: {sprite: art/disc}");
    const auto picture = drawFrame();
    EXPECT_THAT(picture.at(154, 154), LooksLike(Color::white));
    EXPECT_THAT(picture.at(158, 158), LooksLike(Color::black));
}

TEST_F(RenderTest, PatchesLookLikeTheWholePicture) {
    Resources::addFile("art/hill.svg", R"(<svg width="180" height="180" data-pixels-per-unit="10">
        <linearGradient id="g" x2="0" y2="1"><stop offset="0" stop-color="#f00"/><stop offset="1" stop-color="#00f"/>
        </linearGradient><path d="M0 180V90L180 20V180z" fill='url(#g)'/></svg>)");
    const auto hill = spawn("SpriteRenderer: {sprite: art/hill, flipX: true, color: ffffffc0}");
    const auto patched = drawFrame();
    EXPECT_EQ(Graphics::stats().drawCalls, 2);
    EXPECT_THAT(patched.at(100, 90), LooksLike(Color(0.375f, 0, 0.375f)));

    hill->transform().setLocalEulerAngles({0, 0, 0.01f});
    const auto whole = drawFrame();
    EXPECT_EQ(Graphics::stats().drawCalls, 1);
    for (size_t i = 0; i < whole.pixels.size(); ++i) ASSERT_THAT(patched.pixels[i], LooksLike(whole.pixels[i])) << i;

    // Mostly beyond the edge, the patches there are left out and the rest looks the same.
    hill->transform().setLocalEulerAngles({});
    hill->transform().setPosition({-14, 5, 0});
    const auto shifted = drawFrame();
    const int shiftedTriangles = Graphics::stats().triangles;
    hill->transform().setLocalEulerAngles({0, 0, 0.01f});
    const auto shiftedWhole = drawFrame();
    for (size_t i = 0; i < whole.pixels.size(); ++i)
        ASSERT_THAT(shifted.pixels[i], LooksLike(shiftedWhole.pixels[i])) << i;
    hill->transform().setPosition({});
    hill->transform().setLocalEulerAngles({});
    drawFrame();
    EXPECT_LT(shiftedTriangles, Graphics::stats().triangles);
}

TEST(Patches, TexturedNeighboursJoinButNotAcrossAnInnerEdge) {
    // A speckled band along the bottom, clear above it. Filtering reaches into the clear rows just above the band,
    // so the lower half needs the texture.
    Bitmap picture(128, 128, Color32(0, 0, 0, 0));
    for (int y = 0; y < 32; ++y) {
        for (int x = 0; x < 128; ++x)
            picture.at(x, y) = (x + y) % 2 ? Color32(255, 0, 0, 255) : Color32(0, 0, 255, 255);
    }
    const auto texturedOf = [&](Vector4 inner) {
        std::vector<std::pair<Vector2, Vector2>> textured;
        for (const auto& patch : findPatches(picture, inner)) {
            if (!patch.isSmooth) textured.emplace_back(patch.min, patch.max);
        }
        return textured;
    };
    using Sides = std::pair<Vector2, Vector2>;
    EXPECT_THAT(texturedOf({0, 0, 1, 1}), testing::ElementsAre(Sides({0, 0}, {1, 0.5f})));
    EXPECT_THAT(texturedOf({0.5f, 0, 1, 1}),
                testing::UnorderedElementsAre(Sides({0, 0}, {0.5f, 0.5f}), Sides({0.5f, 0}, {1, 0.5f})));
}

TEST_F(RenderTest, MaterialsTintBlendAndDisintegrate) {
    camera->backgroundColor = {0, 0, 0.5f};
    const std::pair<const char*, Color> cases[] = {
        {"color: [1, 0, 0, 0.5]", {0.5f, 0, 0.25f}},
        {"color: red, material: {blend: Additive}", {1, 0, 0.5f}},
        {"color: gray, material: {blend: Multiply}", {0, 0, 0.25f}},
        {"material: {color: red, colors: {_ColorLerpColor: [0, 1, 0, 0.5]}}", {0.5f, 0.5f, 0}},
        {"material: {keywords: [VRK_DISINTEGRATE], floats: {_DisintegrateValue: 1}}", {0, 0, 0.5f}},
        {"color: red, material: {keywords: [VRK_DISINTEGRATE], floats: {_DisintegrateValue: -0.15}}", Color::red},
        {"material: {floats: {g: 0.5}, shader: 'uniform float g; vec4 shade(vec2 a, vec2 b, vec4 c) { return vec4(0, "
         "g, 0, 1); }'}",
         {0, 0.5f, 0}},
    };
    for (const auto& [fields, expected] : cases) {
        const auto renderer = box(fields);
        EXPECT_THAT(center(), LooksLike(expected)) << fields;
        destroy(renderer);
    }
}

TEST_F(RenderTest, FogThickensWithDepth) {
    auto& globals = globalShaderProperties();
    const auto normal = create<Texture>(Bitmap(2, 1));
    normal->setPixel(1, 0, Color::blue);
    globals.setTexture(ShaderNames::fogNormal, normal);
    globals.setTexture(ShaderNames::fogMultiply, create<Texture>(Bitmap(1, 1, Color::gray)));
    globals.setFloat(ShaderNames::fogSize, 10);
    globals.enableKeyword(ShaderNames::fogVertexKeyword);
    const auto renderer = box("color: red");
    EXPECT_THAT(center(), LooksLike(Color::red));
    renderer->transform().setPosition({0, 0, 10});
    EXPECT_THAT(center(), LooksLike(Color::blue));
}

TEST_F(RenderTest, ClipsAndMasksCutWhatIsDrawn) {
    const auto target = create<RenderTexture>(100, 100);
    std::vector<Vertex> quad;
    appendQuad(quad, {0, 0, 100, 100}, Color::red);
    Graphics::paint(target, Projection::pixels({100, 100}), [&](Painter& painter) {
        painter.clipTo({0, 0, 50, 100}, {});
        painter.maskWith(*Resources::require<Sprite>("art/disc"), {0, 0, 100, 100}, {});
        painter.draw({.vertices = quad});
    });
    const auto picture = Graphics::readPixels(target);
    EXPECT_THAT(picture.at(40, 50), LooksLike(Color::red));
    EXPECT_THAT(picture.at(60, 50), LooksLike(Color::clear));
    EXPECT_THAT(picture.at(5, 5), LooksLike(Color::clear));
}

TEST_F(RenderTest, TrianglesThatTheClipHidesAreLeftOut) {
    const auto at = [](float x, float y) { return Vertex{.position = {x, y, 0}}; };
    const Vertex corners[] = {at(10, 10),  at(20, 10),  at(10, 20),  // inside
                              at(-30, 10), at(-10, 10), at(-20, 20), // left of the target
                              at(-10, 50), at(0, 50),   at(0, 60),   // up to its edge and no further
                              at(-10, 80), at(10, 80),  at(0, 90)};  // across its edge
    const uint32_t triangles[] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11};
    DrawList list;
    Painter painter(&list, Projection::pixels({100, 100}));
    painter.draw({.vertices = corners, .indices = triangles});
    EXPECT_THAT(list.indices, testing::ElementsAre(0, 1, 2, 9, 10, 11));
    ASSERT_EQ(list.batches.size(), 1u);
    EXPECT_EQ(list.batches[0].indexCount, 6u);

    // Only hidden triangles make no call at all.
    painter.scope.clip = {50, 0, 50, 100};
    painter.draw({.vertices = corners, .indices = triangles});
    EXPECT_EQ(list.batches.size(), 1u);
}

TEST_F(RenderTest, QuadsThatTheClipHidesLeaveNoVertices) {
    std::vector<Vertex> quads;
    appendQuad(quads, {-30, 10, 20, 20}, Color::red);  // left of the target
    appendQuad(quads, {10, 10, 20, 20}, Color::green); // inside
    appendQuad(quads, {90, 90, 20, 20}, Color::blue);  // across its corner
    appendQuad(quads, {10, 101, 20, 20}, Color::red);  // above it
    DrawList list;
    Painter painter(&list, Projection::pixels({100, 100}));
    painter.draw({.vertices = quads});
    ASSERT_EQ(list.vertices.size(), 8u);
    EXPECT_EQ(list.vertices[0].color, Color32(Color::green));
    EXPECT_EQ(list.vertices[4].color, Color32(Color::blue));
    EXPECT_THAT(list.indices, testing::ElementsAre(0, 1, 2, 2, 3, 0, 4, 5, 6, 6, 7, 4));

    // The quads that are seen draw as they would alone.
    DrawList alone;
    Painter own(&alone, Projection::pixels({100, 100}));
    own.draw({.vertices = std::span(quads).subspan(4, 8)});
    EXPECT_EQ(alone.indices, list.indices);
    for (size_t i = 0; i < alone.vertices.size(); ++i) EXPECT_EQ(alone.vertices[i].pixel, list.vertices[i].pixel);

    painter.scope.clip = {40, 0, 10, 10};
    painter.draw({.vertices = quads});
    EXPECT_EQ(list.vertices.size(), 8u);
    EXPECT_EQ(list.batches.size(), 1u);
}

TEST_F(RenderTest, OpaqueNeighboursShareACallWhateverTheirSize) {
    const auto quad = [](Rect area, Color color) {
        std::vector<Vertex> corners;
        appendQuad(corners, area, color);
        return corners;
    };
    // Large, small, large and a small translucent one at last.
    const std::vector<Vertex> quads[] = {quad({0, 0, 200, 200}, Color::red), quad({10, 10, 20, 20}, Color::green),
                                         quad({0, 0, 130, 130}, Color::blue),
                                         quad({100, 100, 80, 80}, Color(1, 1, 1, 0.5f))};
    const auto paint = [&](Painter& painter) {
        for (const auto& corners : quads) painter.draw({.vertices = corners});
    };
    DrawList list;
    Painter painter(&list, Projection::pixels({200, 200}));
    paint(painter);
    ASSERT_EQ(list.batches.size(), 2u);
    EXPECT_EQ(list.batches[0].state.blend, DrawState::Blend::Replace);
    EXPECT_EQ(list.batches[0].indexCount, 18u);
    EXPECT_EQ(list.batches[1].state.blend, DrawState::Blend::Over);

    const auto target = create<RenderTexture>(200, 200);
    Graphics::paint(target, Projection::pixels({200, 200}), paint);
    const auto picture = Graphics::readPixels(target);
    EXPECT_THAT(picture.at(20, 20), LooksLike(Color::blue));
    EXPECT_THAT(picture.at(120, 120), LooksLike(Color(0.5f, 0.5f, 1)));
    EXPECT_THAT(picture.at(150, 150), LooksLike(Color(1, 0.5f, 0.5f)));
    EXPECT_THAT(picture.at(190, 10), LooksLike(Color::red));
}

TEST_F(RenderTest, LaterGroupsJoinEarlierBatchesPastWhatTheyDoNotTouch) {
    // A page's sprite, a translucent quad of another texture over part of it, and then the page's other sprite and the
    // texture again, beside what came before or over it. What touches nothing in between joins an earlier call.
    Resources::addFile("art/dot.svg", R"(<svg width="8" height="8"><circle cx="4" cy="4" r="4" fill="#0f0"/></svg>)");
    auto& flag = *Resources::require<Sprite>("art/flag");
    auto& dot = *Resources::require<Sprite>("art/dot");
    const auto own = create<Texture>(Bitmap(4, 4, Color::blue));
    struct Case {
        Rect sprite, texture;
        size_t calls;
    };
    const Case cases[] = {{{70, 0, 20, 20}, {70, 70, 20, 20}, 2},
                          // Abutting on a pixel edge is not touching.
                          {{65, 25, 20, 20}, {70, 70, 20, 20}, 2},
                          {{30, 30, 20, 20}, {70, 70, 20, 20}, 3},
                          {{30, 30, 20, 20}, {40, 40, 20, 20}, 4}};
    for (const auto& [sprite, texture, calls] : cases) {
        SCOPED_TRACE(toText(sprite) + " " + toText(texture));
        std::vector<Vertex> quads[4];
        appendQuad(quads[0], {0, 0, 50, 50}, Color(1, 1, 1, 0.8f));
        appendQuad(quads[1], {25, 25, 40, 40}, Color(1, 1, 1, 0.5f));
        appendQuad(quads[2], sprite, Color::white);
        appendQuad(quads[3], texture, Color(1, 1, 1, 0.7f));
        const auto item = [&](int i) {
            return DrawItem{.vertices = quads[i],
                            .sprite = i == 0   ? &flag
                                      : i == 2 ? &dot
                                               : nullptr,
                            .texture = i % 2 ? own.get() : nullptr};
        };
        DrawList list;
        Painter painter(&list, Projection::pixels({100, 100}));
        for (int i = 0; i < 4; ++i) painter.draw(item(i));
        EXPECT_EQ(list.batches.size(), calls);

        // Each pixel as it is when every quad is drawn in a pass of its own, in order.
        const auto together = create<RenderTexture>(100, 100), apart = create<RenderTexture>(100, 100);
        Graphics::paint(together, Projection::pixels({100, 100}), [&](Painter& painter) {
            for (int i = 0; i < 4; ++i) painter.draw(item(i));
        });
        for (int i = 0; i < 4; ++i)
            Graphics::paint(apart, Projection::pixels({100, 100}), [&](Painter& painter) { painter.draw(item(i)); });
        EXPECT_EQ(Graphics::readPixels(together).pixels, Graphics::readPixels(apart).pixels);
    }
}

TEST_F(RenderTest, GroupsThatJoinAnEarlierBatchLieWithItOnceFinished) {
    // Rows of a panel and an icon over it, each row beside the last: every panel joins the first call and every icon
    // the second, painted in turn.
    const Handle<Texture> textures[] = {create<Texture>(Bitmap(4, 4, Color::blue)),
                                        create<Texture>(Bitmap(4, 4, Color::red))};
    DrawList list;
    Painter painter(&list, Projection::pixels({200, 100}));
    const auto row = [&](float x) {
        for (const auto& texture : textures) {
            std::vector<Vertex> quad;
            appendQuad(quad, {x, 0, 20, 20}, Color(1, 1, 1, 0.5f));
            painter.draw({.vertices = quad, .texture = texture.get()});
        }
    };
    // Each batch's quads, by their first vertex, in the order painted; the batches one after the other.
    const auto expected = [](std::initializer_list<std::initializer_list<uint32_t>> batches) {
        std::vector<uint32_t> indices;
        for (const auto& batch : batches) {
            for (const uint32_t v : batch) indices.insert(indices.end(), {v, v + 1, v + 2, v + 2, v + 3, v});
        }
        return indices;
    };
    row(0);
    row(50);
    painter.finish();
    ASSERT_EQ(list.batches.size(), 2u);
    EXPECT_EQ(list.indices, expected({{0, 8}, {4, 12}}));
    EXPECT_EQ(list.batches[1].firstIndex, 12u);

    // Painting goes on after it, and the next finish keeps what the first put in order.
    row(100);
    painter.finish();
    ASSERT_EQ(list.batches.size(), 2u);
    EXPECT_EQ(list.indices, expected({{0, 8, 16}, {4, 12, 20}}));
    EXPECT_EQ(list.batches[1].firstIndex, 18u);
    EXPECT_EQ(list.batches[1].indexCount, 18u);
}

TEST_F(RenderTest, WhatLiesWhollyInsideItsClipSharesACallWithAnyClip) {
    std::vector<Vertex> quads;
    appendQuad(quads, {10, 10, 20, 20}, Color::red);
    DrawList list;
    Painter painter(&list, Projection::pixels({100, 100}));
    painter.draw({.vertices = quads});
    painter.scope.clip = {5, 5, 40, 40};
    painter.draw({.vertices = quads});
    EXPECT_EQ(list.batches.size(), 1u);
    // Across its clip's edge, it keeps the clip.
    painter.scope.clip = {15, 5, 40, 40};
    painter.draw({.vertices = quads});
    ASSERT_EQ(list.batches.size(), 2u);
    EXPECT_EQ(list.batches[1].state.clip, painter.scope.clip);
}

TEST_F(RenderTest, CamerasStackAndRenderIntoTextures) {
    box("color: red, size: 20");
    box("color: blue, sortingOrder: -1", "layer: 3");
    const auto top =
        spawn("{position: [0, 0, -1], Camera: {depth: 1, cullingMask: 3, clearFlags: Nothing, orthographic: true}}");
    const auto picture = drawFrame();
    EXPECT_THAT(picture.at(100, 100), LooksLike(Color::blue));
    EXPECT_THAT(picture.at(10, 10), LooksLike(Color::red));

    const auto shot = create<RenderTexture>(50, 50), corner = create<RenderTexture>(4, 4);
    top->getComponent<Camera>()->targetTexture = shot;
    top->getComponent<Camera>()->render();
    Graphics::blit(*shot, corner, {0.45f, 0.45f, 0.1f, 0.1f});
    EXPECT_THAT(Bitmap::decode(Graphics::readPixels(corner).encodePng()).at(0, 0), LooksLike(Color::blue));
    EXPECT_THAT(Graphics::readPixels(shot).at(0, 0), LooksLike(Color::clear));
}

// Of cameras of one depth, the one switched on last draws last, over the others.
TEST_F(RenderTest, CamerasOfOneDepthRenderInTheOrderTheyWereSwitchedOn) {
    box("color: red, size: 20");
    box("color: blue, sortingOrder: -1", "layer: 3");
    const auto over =
        spawn("{position: [0, 0, -1], Camera: {cullingMask: 3, clearFlags: Nothing, orthographic: true}}");
    EXPECT_THAT(drawFrame().at(100, 100), LooksLike(Color::blue));

    camera->setEnabled(false);
    camera->setEnabled(true);
    EXPECT_THAT(drawFrame().at(100, 100), LooksLike(Color::red));
    EXPECT_THAT(Camera::all(), testing::ElementsAre(over->getComponent<Camera>(), camera));
}

TEST_F(RenderTest, ALowerResolutionShowsTheSameView) {
    box("color: red", "position: [5, 5]");
    Screen::setResolution(100, 100);
    const auto picture = drawFrame();
    EXPECT_EQ(picture.width, 100);
    EXPECT_THAT(picture.at(75, 75), LooksLike(Color::red));
}

TEST_F(RenderTest, TrailsFollowAndFade) {
    const auto trail = spawn("{position: [-5, 0], TrailRenderer: {time: 0.1, color: red}}");
    step();
    trail->transform().setPosition({5, 0});
    EXPECT_THAT(center(), LooksLike(Color::red));
    step(10);
    EXPECT_THAT(center(), LooksLike(Color::black));
}

TEST_F(RenderTest, OnlyWhatIsInViewIsTold) {
    struct Watcher : SceneComponent {
        void onWillRenderObject(Camera&) override { ++calls; }
        int calls = 0;
    };
    const auto renderer = box("", "position: [12, 0]");
    const auto watcher = renderer->node().addComponent<Watcher>();
    const Owned group = create<CullingGroup>();
    std::vector<bool> changes;
    group->targetCamera = camera;
    group->center = {12, 0};
    group->onStateChanged = [&](bool visible) { changes.push_back(visible); };
    step();
    EXPECT_EQ(watcher->calls, 0);
    camera->transform().setPosition({2, 0, -10});
    step(2);
    EXPECT_EQ(watcher->calls, 2);
    EXPECT_THAT(changes, testing::ElementsAre(true));
}

TEST_F(RenderTest, SpritesOfOneAtlasShareACall) {
    for (int i = 0; i < 30; ++i) {
        spawn(format("{{scale: 0.2, SpriteRenderer: {{sprite: art/{0}, material: {{blend: {1}}}}}}}",
                     i % 3 == 2 ? "box"
                     : i % 3    ? "flag"
                                : "disc",
                     i % 2 ? "Additive" : "Normal"));
    }
    step();
    EXPECT_EQ(Graphics::stats().drawCalls, 1);
    DrawList list;
    Painter painter(&list, camera->projection(), camera.get());
    camera->paint(painter);
    list.clear();
    const support::AllocationCounter allocations;
    camera->paint(painter);
    EXPECT_EQ(allocations.count(), 0);
}

TEST_F(RenderTest, AtlasPagesKeepTheirPixelsOnTheDeviceOnly) {
    // Plain white pictures are drawn without a texture, so these are coloured.
    Resources::addFile("art/green.svg",
                       R"(<svg width="200" height="200"><path d="M0 0H200V200H0z" fill="#0f0"/></svg>)");
    Resources::addFile("art/red.svg", R"(<svg width="100" height="100"><path d="M0 0H100V100H0z" fill="#f00"/></svg>)");
    spawn("SpriteRenderer: {sprite: art/green}");
    EXPECT_THAT(center(), LooksLike(Color::green));
    const auto page = Resources::require<Sprite>("art/green")->region(0.1f, false).texture;
    ASSERT_TRUE(page);
    EXPECT_FALSE(page->holdsPixels());
    // A picture packed onto the page after it went to the device still shows, drawn over the first.
    spawn("{position: [0, 0, -1], scale: 3, SpriteRenderer: {sprite: art/red}}");
    EXPECT_THAT(center(), LooksLike(Color::red));
    EXPECT_EQ(Resources::require<Sprite>("art/red")->region(0.3f, false).texture, page);
    EXPECT_FALSE(page->holdsPixels());
}

// Shelves of one height each left a page full at half its pixels, and the main menu at 1920x1080 took a second page of
// 16 MB for its last seven pictures; pages of 1,024 pixels a side held one picture of 512 each, and it took five.
TEST_F(RenderTest, PicturesOfManySizesSharePagesWithoutTouching) {
    // The main menu's packed pictures at 1920x1080, in the order that it first draws them.
    const std::vector<std::pair<int, int>> sizes{
        {64, 64},   {4, 64},    {64, 64},   {32, 32},   {64, 56},   {50, 50},   {128, 128}, {128, 160}, {128, 128},
        {128, 128}, {128, 128}, {128, 128}, {128, 128}, {128, 128}, {96, 96},   {48, 48},   {48, 48},   {48, 48},
        {48, 48},   {48, 48},   {50, 50},   {4, 128},   {48, 27},   {80, 20},   {128, 128}, {120, 24},  {120, 20},
        {200, 200}, {512, 512}, {94, 123},  {52, 30},   {32, 52},   {28, 38},   {55, 32},   {46, 42},   {110, 102},
        {91, 92},   {48, 26},   {87, 60},   {80, 70},   {64, 56},   {48, 48},   {48, 48},   {32, 512},  {25, 25},
        {32, 28},   {16, 16},   {32, 32},   {384, 216}, {640, 160}, {100, 100}, {48, 48},   {256, 256}, {256, 256},
        {256, 256}, {512, 512}, {512, 512}, {512, 512}, {256, 256}, {512, 512}, {96, 96},   {8, 8},     {64, 80},
        {4, 4},     {32, 40},   {256, 256}, {8, 10},    {8, 8},     {2, 2},     {24, 13},   {12, 7}};
    std::map<const Texture*, std::vector<PixelRect>> taken;
    for (const auto& [width, height] : sizes) {
        const auto region = Atlas::add(Bitmap(width, height, Color::red), false);
        ASSERT_TRUE(Atlas::isPage(region.texture.get())) << width << "x" << height;
        const auto side = region.texture->width();
        ASSERT_EQ(side, Atlas::firstPage()->width());
        auto& onPage = taken[region.texture.get()];
        if (onPage.empty()) onPage.push_back(whitePixels());
        const auto framed = framedOnPage(region, width, height);
        EXPECT_TRUE(framed.x >= 0 && framed.y >= 0 && framed.x + framed.width <= side &&
                    framed.y + framed.height <= side);
        for (const auto& other : onPage) ASSERT_TRUE(framed.intersection(other).isEmpty()) << width << "x" << height;
        onPage.push_back(framed);
    }
    // Fewer pixels than the page of 2,048 a side that they kept, 16 MB.
    const int64_t side = Atlas::firstPage()->width();
    EXPECT_LT(static_cast<int64_t>(taken.size()) * side * side, int64_t{2048} * 2048) << taken.size() << " pages";
}

// A picture that reaches just to a page's right edge fits there, so that four of 512 pixels share one page of 4 MB.
TEST_F(RenderTest, FourPicturesOf512PixelsFillOnePageToItsRightEdge) {
    std::set<const Texture*> pages;
    int right = 0;
    for (int i = 0; i < 4; ++i) {
        const auto region = Atlas::add(Bitmap(512, 512, Color::red), false);
        pages.insert(region.texture.get());
        const auto framed = framedOnPage(region, 512, 512);
        right = std::max(right, framed.x + framed.width);
    }
    EXPECT_EQ(pages.size(), 1u);
    EXPECT_EQ(right, Atlas::firstPage()->width());
}

// A few pictures of hidden screens that the first page lacked room for, 2 MB of them at the menu, kept a second page of
// 16 MB there.
TEST_F(RenderTest, PicturesTheFirstPageLacksRoomForTakeAnotherPageWithoutTouchingAndLookTheSame) {
    // Turned and filtered, and a plain one drawn after it that takes the white pixels of its page in the same call.
    spawn("{rotation: [0, 0, 30], scale: 1.3, SpriteRenderer: {sprite: art/flag}}");
    box("color: white", "position: [5, 0, -1]");
    const auto fromFirstPage = drawFrame();
    auto& flag = *Resources::require<Sprite>("art/flag");
    ASSERT_EQ(flag.region(0.13f, false).texture.get(), Atlas::firstPage());

    // Pictures of the size that both are made at fill the first page.
    Atlas::clear();
    SpriteRegion region;
    do {
        region = Atlas::add(Bitmap(25, 25, Color::red), false);
    } while (region.texture.get() == Atlas::firstPage());
    std::map<const Texture*, std::vector<PixelRect>> taken;
    const auto isTaken = [&](const SpriteRegion& region, int width, int height) {
        ASSERT_TRUE(Atlas::isPage(region.texture.get())) << width << "x" << height;
        ASSERT_NE(region.texture.get(), Atlas::firstPage()) << width << "x" << height;
        const int side = region.texture->width();
        EXPECT_EQ(side, Atlas::firstPage()->width()) << width << "x" << height;
        auto& onPage = taken[region.texture.get()];
        if (onPage.empty()) onPage.push_back(whitePixels());
        const auto framed = framedOnPage(region, width, height);
        EXPECT_TRUE(framed.x >= 0 && framed.y >= 0 && framed.x + framed.width <= side &&
                    framed.y + framed.height <= side)
            << width << "x" << height;
        for (const auto& other : onPage) EXPECT_TRUE(framed.intersection(other).isEmpty()) << width << "x" << height;
        onPage.push_back(framed);
    };
    isTaken(region, 25, 25);
    // The largest packed, twice, which one smaller page cannot take.
    for (const auto& [width, height] : {std::pair{640, 640}, {640, 640}, {300, 200}, {100, 500}, {25, 25}})
        isTaken(Atlas::add(Bitmap(width, height, Color::red), false), width, height);
    EXPECT_GE(taken.size(), 2u);

    const auto fromLaterPage = drawFrame();
    EXPECT_EQ(Graphics::stats().drawCalls, 1);
    const auto page = flag.region(0.13f, false).texture;
    EXPECT_TRUE(Atlas::isPage(page.get()));
    EXPECT_NE(page.get(), Atlas::firstPage());
    EXPECT_EQ(fromLaterPage.pixels, fromFirstPage.pixels);
}

// A match's pictures, packed among the menu's, kept the menu's page at the menu once the match went, where they filled
// it, so that its next screens opened another.
TEST_F(RenderTest, PicturesPackedApartGoOnPagesOfTheirOwnWhichGoWholeWithTheirScene) {
    addGreenAndWide();
    spawn("SpriteRenderer: {sprite: art/green}");
    EXPECT_THAT(center(), LooksLike(Color::green));
    const auto menuPage = Resources::require<Sprite>("art/green")->region(0.1f, false).texture;
    ASSERT_TRUE(Atlas::isPage(menuPage.get()));

    Atlas::setApart(true);
    const auto flag = spawn("{position: [0, 0, -1], scale: 1.3, SpriteRenderer: {sprite: art/flag}}");
    drawFrame();
    const auto fightPage = Resources::require<Sprite>("art/flag")->region(0.13f, false).texture;
    ASSERT_TRUE(Atlas::isPage(fightPage.get()));
    EXPECT_NE(fightPage, menuPage) << "the menu's page had room";
    const auto red = Bitmap(25, 25, Color::red);
    EXPECT_EQ(Atlas::add(red, false).texture, fightPage);
    Atlas::setApart(false);
    EXPECT_EQ(Atlas::add(red, false).texture, menuPage);
    // The next match's go on pages of its own too.
    Atlas::setApart(true);
    const auto nextFightPage = Atlas::add(red, false).texture;
    EXPECT_NE(nextFightPage, fightPage);
    EXPECT_NE(nextFightPage, menuPage);
    Atlas::setApart(false);
    drawFrame();

    destroy(flag);
    SceneManager::unloadSceneAsync(SceneManager::createScene("Gone"));
    for (int frame = 0; frame < 3; ++frame) EXPECT_THAT(center(), LooksLike(Color::green));
    EXPECT_FALSE(fightPage);
    EXPECT_FALSE(nextFightPage);
    EXPECT_EQ(Resources::require<Sprite>("art/green")->region(0.1f, false).texture, menuPage);
    EXPECT_EQ(Atlas::add(red, false).texture, menuPage) << "it kept its room";
}

TEST_F(RenderTest, AGoneSceneTakesAlongWhatOnlyItDrewAndLeavesWhatStaysWhereItIs) {
    addGreenAndWide();
    spawn("SpriteRenderer: {sprite: art/green}");
    auto gone = spawn("{position: [0, -8, -1], scale: 10, SpriteRenderer: {sprite: art/wide}}");
    EXPECT_THAT(center(), LooksLike(Color::green));
    const auto page = Resources::require<Sprite>("art/green")->region(0.1f, false).texture;
    auto& wide = *Resources::require<Sprite>("art/wide");
    const auto wideTexture = wide.region(1, false).texture;
    const auto glyphs = GlyphAtlas::texture();
    ASSERT_TRUE(page);
    ASSERT_TRUE(wideTexture);
    ASSERT_NE(wideTexture, page);

    destroy(gone);
    SceneManager::unloadSceneAsync(SceneManager::createScene("Gone"));
    EXPECT_THAT(center(), LooksLike(Color::green));
    // The frame after the one that the staying scene drew lets go of the rest.
    EXPECT_THAT(center(), LooksLike(Color::green));
    EXPECT_THAT(center(), LooksLike(Color::green));
    EXPECT_TRUE(page);
    EXPECT_EQ(Resources::require<Sprite>("art/green")->region(0.1f, false).texture, page);
    EXPECT_FALSE(wideTexture);
    EXPECT_NE(GlyphAtlas::texture(), glyphs);
    // What went comes back when it is drawn again.
    EXPECT_TRUE(wide.region(1, false).texture);
}

// A match's texts grew the glyphs' texture to 2,048 pixels a side, and the menu, which drew its own few, kept it.
TEST_F(RenderTest, AGlyphTextureGrownForAGoneSceneStartsOverAtItsFirstSideAndWhatStaysShowsAsBefore) {
    spawn("Canvas:\nchildren: {It: {scale: 30, Text: {text: I, size: 20}}}");
    const auto shown = drawFrame();
    std::string many;
    for (char32_t code = 0x100; code < 0x250; ++code) utf8::append(many, code);
    const auto gone = spawn("Canvas:\nchildren: {It: {size: [100, 50], Text: {text: '" + many + "', size: 20}}}");
    drawFrame();
    ASSERT_GT(GlyphAtlas::texture()->width(), GlyphAtlas::firstSide);

    destroy(gone);
    const auto sceneGoes = [] {
        SceneManager::unloadSceneAsync(SceneManager::createScene("Gone"));
        for (int frame = 0; frame < 3; ++frame) drawFrame();
    };
    // Not as a fight starts, whose loading put its texts' glyphs there.
    Atlas::setRenewing(true);
    sceneGoes();
    EXPECT_GT(GlyphAtlas::texture()->width(), GlyphAtlas::firstSide);
    Atlas::setRenewing(false);
    sceneGoes();
    EXPECT_EQ(GlyphAtlas::texture()->width(), GlyphAtlas::firstSide);
    EXPECT_EQ(drawFrame().pixels, shown.pixels);
}

// Drawn mostly with no texture, a white panel too large for a page kept its 800 by 800 pixels at the menu.
TEST_F(RenderTest, APlainWhitePictureOfItsOwnTakesAFewPixelsAndDrawsAsAllOfThem) {
    Resources::addFile("art/panel.svg", R"(<svg width="800" height="800" data-pixels-per-unit="10">
        <rect x="-1" y="-1" width="802" height="802" fill="#fff"/></svg>)");
    // With a material, the device reads the texture.
    for (const char* fields : {"color: red", "color: red, material: {blend: Normal}"}) {
        const auto panel = spawn(format("SpriteRenderer: {{sprite: art/panel, {0}}}", fields));
        const auto picture = drawFrame();
        for (const auto& [x, y] : {std::pair{100, 100}, {0, 0}, {199, 199}})
            EXPECT_THAT(picture.at(x, y), LooksLike(Color::red)) << fields << " at " << x << ", " << y;
        destroy(panel);
    }
    const auto region = Resources::require<Sprite>("art/panel")->region(1, false);
    ASSERT_TRUE(region.texture);
    EXPECT_TRUE(region.isPlainWhite);
    EXPECT_LE(region.texture->width() * region.texture->height(), 16);
}

// The pictures of a screen shown for a while, such as the rewards after a match, kept a page of 16 MB each at the menu
// until the next scene went.
TEST_F(RenderTest, OutsideAFightATextureUndrawnForSomeSecondsGoesAndComesBackWhenDrawnAgain) {
    addGreenAndWide();
    spawn("SpriteRenderer: {sprite: art/green}");
    const std::string wideNode = "{position: [0, -8, -1], scale: 10, SpriteRenderer: {sprite: art/wide}}";
    auto shown = spawn(wideNode);
    EXPECT_THAT(center(), LooksLike(Color::green));
    const auto page = Resources::require<Sprite>("art/green")->region(0.1f, false).texture;
    auto& wide = *Resources::require<Sprite>("art/wide");
    const auto wideTexture = wide.region(1, false).texture;
    ASSERT_TRUE(page);
    ASSERT_TRUE(wideTexture);

    destroy(shown);
    // In a fight it stays, where making it again would cost a frame.
    Atlas::setRenewing(true);
    step(400);
    EXPECT_TRUE(wideTexture);
    Atlas::setRenewing(false);
    step();
    EXPECT_FALSE(wideTexture);
    EXPECT_EQ(Resources::require<Sprite>("art/green")->region(0.1f, false).texture, page);

    // Outside one, some seconds undrawn.
    shown = spawn(wideNode);
    step();
    const auto again = wide.region(1, false).texture;
    ASSERT_TRUE(again);
    destroy(shown);
    step(200);
    EXPECT_TRUE(again) << "went after 200 frames";
    step(200);
    EXPECT_FALSE(again);
    EXPECT_TRUE(page);
    EXPECT_THAT(center(), LooksLike(Color::green));
}

TEST_F(RenderTest, AGoneSceneTakesTheProgramsOnlyItDrewWithAlong) {
    constexpr std::string_view shaded =
        "SpriteRenderer: {{sprite: art/box, material: {{floats: {{g: {0}}}, shader: "
        "'uniform float g; vec4 shade(vec2 a, vec2 b, vec4 c) {{ return vec4(0, g, 0, "
        "1); }}'}}}}";
    const auto goes = [] {
        SceneManager::unloadSceneAsync(SceneManager::createScene("Gone"));
        drawFrame();
        drawFrame();
    };
    // The device makes a program of its own as it first lets go.
    goes();
    auto& device = *GraphicsDevice::current();
    box("color: red", "position: [5, 5, 0]");
    auto own = spawn(format(shaded, 0.5f));
    EXPECT_THAT(center(), LooksLike(Color(0, 0.5f, 0)));
    const size_t withOwn = device.programCount();

    destroy(own);
    goes();
    EXPECT_EQ(device.programCount(), withOwn - 1);
    // Drawn again, it is compiled again and draws as it did.
    own = spawn(format(shaded, 0.25f));
    EXPECT_THAT(center(), LooksLike(Color(0, 0.25f, 0)));
    EXPECT_EQ(device.programCount(), withOwn);
    // What the scene after goes on drawing with stays.
    goes();
    EXPECT_EQ(device.programCount(), withOwn);
}

TEST_F(RenderTest, AnAlphaTextureDrawsAsBlackOfItsAlphaWhateverItsColours) {
    // An odd width, whose rows of single bytes are not a multiple of four, and a piece pasted after the first upload.
    Bitmap picture(13, 7);
    for (int y = 0; y < picture.height; ++y) {
        for (int x = 0; x < picture.width; ++x)
            picture.at(x, y) = Color32(200, 90, 30, static_cast<uint8_t>((x * 37 + y * 101) % 256));
    }
    Bitmap piece(5, 3, Color32(10, 250, 70, 160));
    const auto black = [](Bitmap pixels) {
        for (auto& pixel : pixels.pixels) pixel = Color32(0, 0, 0, pixel.a);
        return pixels;
    };
    const auto alpha = create<Texture>(13, 7, TextureFormat::Alpha8);
    alpha->setBitmap(picture);
    const auto full = create<Texture>(black(picture));
    // Held on the device only, it starts clear.
    const auto pasted = create<Texture>(13, 7, TextureFormat::Alpha8);
    pasted->keepPixelsOnDeviceOnly();
    const auto pastedFull = create<Texture>(13, 7);
    pastedFull->keepPixelsOnDeviceOnly();
    // At the texture's size and stretched, so that filtering mixes neighbours.
    for (const auto& [width, height] : {std::pair{13, 7}, std::pair{40, 23}}) {
        const auto read = [&](Texture& texture) {
            const auto target = create<RenderTexture>(width, height);
            Graphics::blit(texture, target);
            return Graphics::readPixels(target);
        };
        EXPECT_EQ(read(*alpha).pixels, read(*full).pixels) << width;
        for (const auto& texture : {pasted, pastedFull}) read(*texture);
        pasted->paste(piece, 4, 2);
        pastedFull->paste(black(piece), 4, 2);
        EXPECT_EQ(read(*pasted).pixels, read(*pastedFull).pixels) << width;
    }
}

TEST_F(RenderTest, LargePicturesGoToTheDeviceInBandsAndLetTheirPixelsGo) {
    // Too large for a page at its own size, and taller than one band of an upload: red above, blue below.
    Resources::addFile("art/wall.svg", R"(<svg width="800" height="800" data-pixels-per-unit="10">
        <path d="M0 0H800V400H0z" fill="#f00"/><path d="M0 400H800V800H0z" fill="#00f"/></svg>)");
    // A material keeps flat parts from being drawn as plain patches, so that the texture is read.
    spawn("SpriteRenderer: {sprite: art/wall, material: {blend: Normal}}");
    const auto picture = drawFrame();
    // Either side of the middle, where the second band of rows meets the first.
    EXPECT_THAT(picture.at(100, 110), LooksLike(Color::red));
    EXPECT_THAT(picture.at(100, 90), LooksLike(Color::blue));
    const auto texture = Resources::require<Sprite>("art/wall")->region(1, false).texture;
    ASSERT_TRUE(texture);
    EXPECT_EQ(texture->width(), 800);
    EXPECT_FALSE(texture->holdsPixels());
}

TEST_F(RenderTest, PicturesGoToPngAndBackPixelForPixel) {
    // Noise does not compress, so the encoder writes many pieces and more bytes than the pixels.
    Bitmap noise(301, 7);
    uint32_t seed = 1;
    for (auto& pixel : noise.pixels) {
        seed = seed * 1664525u + 1013904223u;
        pixel = {static_cast<uint8_t>(seed >> 24), static_cast<uint8_t>(seed >> 16), static_cast<uint8_t>(seed >> 8),
                 static_cast<uint8_t>(seed | 1)};
    }
    const auto sameAsNoise = [&](const Bitmap& decoded) {
        return decoded.width == noise.width && decoded.height == noise.height && decoded.pixels == noise.pixels;
    };
    const auto bytes = noise.encodePng();
    EXPECT_GT(bytes.size(), noise.pixels.size() * 4);
    EXPECT_TRUE(sameAsNoise(Bitmap::decode(bytes)));

    const auto file = std::filesystem::path(testing::TempDir()) / "noise.png";
    noise.savePng(file.string());
    std::ifstream saved(file, std::ios::binary);
    EXPECT_TRUE(sameAsNoise(Bitmap::decode(std::string(std::istreambuf_iterator<char>(saved), {}))));

    const auto empty = std::filesystem::path(testing::TempDir()) / "empty.png";
    EXPECT_THROW(Bitmap().encodePng(), InvalidOperationException);
    EXPECT_THROW(Bitmap().savePng(empty.string()), InvalidOperationException);
    EXPECT_FALSE(std::filesystem::exists(empty));
    EXPECT_THAT([&] { noise.savePng((file / "inside.png").string()); },
                testing::ThrowsMessage<Exception>(testing::HasSubstr("Can't write")));
}

TEST_F(RenderTest, BrokenPicturesNameFileAndLine) {
    for (const char* svg :
         {"\n<svg/>", "<svg width='2' height='2'>\n<g></svg>", "<svg width='2' height='2'>\n<text/></svg>"}) {
        Resources::addFile("art/broken.svg", svg);
        EXPECT_THAT([] { Resources::load<Sprite>("art/broken"); },
                    testing::ThrowsMessage<AssetException>(testing::HasSubstr("art/broken.svg:2")));
    }
}

} // namespace
} // namespace kestrum
