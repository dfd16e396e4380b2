/*
 * Exercises the steps that prepare a scene for drawing: giving renderers a fill or a sprite
 * material, baking the map's background into one texture, filling a second texture coordinate,
 * reading the display's density and making a blurred copy of a picture. The tests build small
 * scenes in code or from text, run the step and read the result back from the components. Display,
 * quality and platform settings are reached through static calls, not through the scene.
 */
#include "game/match/world/baked_entities.h"
#include "game/rendering/blurred_image.h"
#include "game/rendering/render_background_to_texture.h"
#include "game/rendering/rendering_optimization.h"
#include "game/rendering/screen_utils.h"
#include "game/support/game_test.h"
#include "platform/engine/render/components/sprite_renderer.h"
#include "platform/engine/system/application.h"
#include "platform/engine/text/world_text.h"
#include "platform/engine/ui/graphics/canvas.h"
#include "platform/engine/window/screen.h"

namespace game {
namespace {

using testing::ElementsAre;

class SceneRenderingTest : public GameTest {
protected:
    // Adds `edges` slots with no sprite in them and one spline point for each index; an index
    // names the edge slot its point asks for, and may lie outside the slots.
    static Handle<SpriteShapeRenderer> shape(int edges, std::vector<int> indices) {
        const auto node = SceneNode::create("Shape");
        const auto renderer = node->addComponent<SpriteShapeRenderer>();
        for (int i = 0; i < edges; ++i) renderer->edgeSprites.push_back(Handle<Sprite>());
        for (const int index : indices) renderer->spline.push_back({{}, index});
        return renderer;
    }
};

TEST_F(SceneRenderingTest, AShapeIsFillOnlyWhenNoPointPicksAnEdgeSprite) {
    EXPECT_TRUE(RenderingOptimization::isFillOnly(*shape(0, {0, 1})));
    // Edges that are empty pick nothing.
    EXPECT_TRUE(RenderingOptimization::isFillOnly(*shape(2, {0, 5})));
    auto withEdge = shape(2, {7});
    withEdge->edgeSprites[0] = Resources::require<Sprite>("art/icons/ranks/frame_none");
    // Index 7 is out of range and reads as 0, which has a sprite.
    EXPECT_FALSE(RenderingOptimization::isFillOnly(*withEdge));
    withEdge->spline.clear();
    EXPECT_TRUE(RenderingOptimization::isFillOnly(*withEdge));
    // Each point picks its own edge.
    auto secondEdge = shape(2, {1});
    secondEdge->edgeSprites[1] = Resources::require<Sprite>("art/icons/ranks/frame_none");
    EXPECT_FALSE(RenderingOptimization::isFillOnly(*secondEdge));
}

TEST_F(SceneRenderingTest, DepthOffsetsFallFromTheFirstRunsToTheLast) {
    const auto scene = SceneManager::activeScene();
    const auto back = shape(0, {});
    back->sortingOrder = 0;
    const auto middle = SceneNode::create("Middle")->addComponent<SpriteRenderer>();
    middle->sortingOrder = 1;
    const auto front = shape(0, {});
    front->sortingOrder = 2;
    auto edged = shape(1, {0});
    edged->edgeSprites[0] = Resources::require<Sprite>("art/icons/ranks/frame_none");
    edged->sortingOrder = 2;
    const auto fill = create<Material>(), sprites = create<Material>();
    // The value marks the fill material: a copy carries it along, so it shows below where back's
    // material came from.
    fill->setFloat("_Fill", 1);
    RenderingOptimization::optimizeScene(*scene, fill, sprites);
    EXPECT_EQ(back->material()->getFloat("_Fill"), 1) << "drawn with a copy of the fill material";
    EXPECT_EQ(edged->sharedMaterial, sprites) << "a shape with edges draws as the sprites do";
    // A fill-only shape draws with its own copy of the fill material, which carries its queue.
    EXPECT_NE(back->sharedMaterial, sprites);
    EXPECT_EQ(middle->sharedMaterial, sprites);
    // Offsets sit in the property block of each renderer, so middle can have its own value while
    // it shares the sprites material with edged.
    EXPECT_FLOAT_EQ(back->propertyBlock.getFloat("_ZOffset"), 0.05f);
    EXPECT_FLOAT_EQ(middle->propertyBlock.getFloat("_ZOffset"), 0.05f);
    EXPECT_FLOAT_EQ(front->propertyBlock.getFloat("_ZOffset"), 0.f);
    EXPECT_EQ(back->material()->getFloat("_RenderQueue"), 1999);
}

TEST_F(SceneRenderingTest, TheTextureKeepsTheMapsShapeWithinItsCaps) {
    EXPECT_EQ(RenderBackgroundToTexture::textureSize(4096, 0.5f), (std::pair{4096, 2048}));
    EXPECT_EQ(RenderBackgroundToTexture::textureSize(2048, 1), (std::pair{2048, 2048}));
    // The second argument is height over width and the first caps the longer side: at 3 the height
    // takes all 1000 and the width is 1000 / 3 = 333.
    EXPECT_EQ(RenderBackgroundToTexture::textureSize(1000, 3), (std::pair{333, 1000}));
    const auto [width, height] = RenderBackgroundToTexture::textureSize(4096, 1);
    // A square of 4096 would exceed the pixel cap, so both sides shrink. The 8192 leaves room for
    // rounding: one pixel more on both sides of 3238 adds 2 * 3238 + 1 = 6477.
    EXPECT_LE(static_cast<std::int64_t>(width) * height, RenderBackgroundToTexture::maxPixels + 8192);
    EXPECT_EQ(width, 3238);
}

TEST_F(SceneRenderingTest, TheBackgroundLeavesOutBakedEntitiesAndParticles) {
    const auto root = spawn(R"(
children:
  Optimizer:
    RenderBackgroundToTexture: {camera: Camera, renderer: Quad, padding: 1, sortingLayers: [Default]}
    children:
      Camera: {Camera: {orthographic: true, clearFlags: SolidColor}}
      Quad: {SpriteRenderer: {}}
  Hill: {SpriteRenderer: {}}
  Sparks: {ParticleSystem: {}}
  Hud: {Canvas: {}, children: {Sign: {WorldText: {text: hi}}}}
)");
    const auto hill = root->find("Hill")->getComponent<SpriteRenderer>();
    const auto sparks = root->find("Sparks")->getComponent<ParticleSystem>();
    const auto optimizer = root->find("Optimizer")->getComponent<RenderBackgroundToTexture>();
    MapSize size;
    size.extents = {FP(20), FP(9)};
    optimizer->run(some(size));
    // Padding widens the extents of 20 by 9 to 21 by 10, and an orthographic size is half the
    // visible height. The same 10 / 21 sets the texture's shape below.
    EXPECT_EQ(optimizer->camera->orthographicSize, 10);
    const auto first = optimizer->texture();
    ASSERT_TRUE(first);
    EXPECT_EQ(first->width(), 4096);
    EXPECT_EQ(first->height(), static_cast<int>(std::floor(10.f / 21 * 4096)));
    // The hill is now part of the texture, so drawing it as well would be double work; the quad is
    // a sprite too but has to stay on, since it shows the texture.
    EXPECT_FALSE(hill->enabled());
    EXPECT_TRUE(sparks->enabled());
    EXPECT_TRUE(root->find("Hud")->getComponent<Canvas>()->enabled()) << "the HUD stays";
    EXPECT_TRUE(root->find("Hud/Sign")->getComponent<WorldText>()->enabled());
    EXPECT_TRUE(optimizer->renderer->enabled());
    EXPECT_NEAR(optimizer->renderer->transform().localScale().x, 42, 1e-3f);

    // A run without a size renders again into a new texture; the old one is gone after a step, so
    // repeated runs do not pile up textures.
    optimizer->run();
    step();
    EXPECT_FALSE(first);
    EXPECT_TRUE(optimizer->texture());
}

TEST_F(SceneRenderingTest, HalfResolutionTexturesHalveTheBackground) {
    const auto root = spawn(R"(
RenderBackgroundToTexture: {camera: Camera, renderer: Quad}
children:
  Camera: {Camera: {orthographic: true, clearFlags: SolidColor}}
  Quad: {SpriteRenderer: {}}
)");
    const auto optimizer = root->getComponent<RenderBackgroundToTexture>();
    auto& quality = Screen::quality();
    const int before = quality.masterTextureLimit;
    // A limit of 1 halves the width from 4096 to 2048; the extents of 20 by 10 then give 2048 * 10
    // / 20 = 1024 rows.
    quality.masterTextureLimit = 1;
    MapSize size;
    size.extents = {FP(20), FP(10)};
    optimizer->run(some(size));
    // Put back before the assertion, which returns from the test when it fails and would leave the
    // limit set.
    quality.masterTextureLimit = before;
    ASSERT_TRUE(optimizer->texture());
    EXPECT_EQ(optimizer->texture()->width(), 2048);
    EXPECT_EQ(optimizer->texture()->height(), 1024);
}

TEST_F(SceneRenderingTest, TheSecondCoordinateSpansTheGraphicsBounds) {
    std::vector<Vertex> vertices(3);
    // All x are equal, so the bounds have no width: the first coordinate must come out as 0
    // instead of a division by zero. Only the height counts, 5 / 10 = 0.5.
    vertices[0].position = {2, 0, 0};
    vertices[1].position = {2, 5, 0};
    vertices[2].position = {2, 10, 0};
    SetUV1FullRect::ModifyVertices(vertices);
    EXPECT_EQ(vertices[0].uv1, Vector2(0, 0));
    EXPECT_EQ(vertices[1].uv1, Vector2(0, 0.5f));
    EXPECT_EQ(vertices[2].uv1, Vector2(0, 1));
    std::vector<Vertex> none;
    SetUV1FullRect::ModifyVertices(none);
}

TEST_F(SceneRenderingTest, ALowDpiOffAndroidGivesNoPhysicalSize) {
    Application::flags().platform = RuntimePlatform::LinuxPlayer;
    Screen::setDisplay({1920, 1080}, 5);
    EXPECT_TRUE(utils::ScreenUtils::getDPI().isNone());
    Screen::setDisplay({1920, 1080}, 254);
    EXPECT_EQ(utils::ScreenUtils::getDPI(), some(254.f));
    // At 254 dpi ten pixels of the screen make a millimetre.
    const auto& size = utils::ScreenUtils::physicalScreenSizeMM();
    ASSERT_TRUE(size);
    // With equal sides the two checks below could not tell swapped axes apart.
    ASSERT_NE(Screen::width(), Screen::height());
    EXPECT_NEAR(size.get().value().x, Screen::width() / 10.f, 1e-3);
    EXPECT_NEAR(size.get().value().y, Screen::height() / 10.f, 1e-3);
}

TEST_F(SceneRenderingTest, ABlurredImageShowsAShrunkSoftenedCopy) {
    const auto node = spawn("RawImage: {}\nBlurredImage: {source: art/characters/portraits/gantry, halvings: 1}");
    step();
    const auto blurred = node->getComponent<BlurredImage>();
    const auto source = blurred->source->texture();
    ASSERT_TRUE(blurred->texture());
    EXPECT_EQ(blurred->texture()->width(), source->width() / 2);
    EXPECT_EQ(node->getComponent<RawImage>()->texture(), blurred->texture());
    // A hard edge becomes a ramp: neighbours across the middle row differ less than in the picture.
    const auto& picture = blurred->texture()->bitmap();
    int steps = 0;
    for (int x = 1; x < picture.width; ++x) {
        const auto a = picture.at(x - 1, picture.height / 2), b = picture.at(x, picture.height / 2);
        // Keeps the steepest jump in the row, with red, green and blue added up, so a single hard
        // edge left over fails the limit.
        steps = std::max(steps, std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b));
    }
    EXPECT_LT(steps, 120);
}

} // namespace
} // namespace game
