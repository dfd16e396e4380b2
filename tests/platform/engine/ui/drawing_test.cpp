/*
 * Draws small canvases and reads single pixels back to check fills, clips, masks, opacity, text
 * edges and the sizes at which pictures are made. Most tests spawn a canvas, draw one frame and
 * compare points that should be lit with points that should stay black. The last test draws no
 * picture: it steps a settled scene and counts layout rebuilds and allocations.
 */
#include "platform/engine/support/drawing_test.h"

#include "platform/engine/render/assets/sprite.h"
#include "platform/engine/ui/graphics/canvas.h"
#include "platform/engine/ui/graphics/image.h"
#include "support/allocations.h"

namespace kestrum {
namespace {

class UiDrawingTest : public DrawingTest {
protected:
    UiDrawingTest() { Resources::mount(Resources::findAssetsFolder() + "/../tests/platform/engine/ui/sample"); }
};

TEST_F(UiDrawingTest, GraphicsShowWhereTheyShould) {
    struct Case {
        std::string node;
        Vector2 shown, hidden;
        Color color = Color::white;
    };
    // The picture is 200 pixels wide with y upwards, and the points lie close to the expected
    // edge. A quarter from the left ends at x 50, between 45 and 55. Clockwise 0.3 is 108 degrees
    // from the top: (195, 90) is at about 96, (150, 20) at about 148. The mask's disc has radius
    // 100: (40, 40) is 85 from the centre, (20, 20) is 113. Nested opacities multiply, 0.5 * 0.5 =
    // 0.25.
    const Case cases[] = {
        {"Image: {fillAmount: 0.25}", {45, 100}, {55, 100}},
        {"Image: {fill: Top, fillAmount: 0.25}", {100, 155}, {100, 145}},
        {"Image: {fill: Clockwise, fillAmount: 0.3}", {195, 90}, {150, 20}},
        {"Image: {fill: CounterClockwise, fillAmount: 0.2}", {5, 195}, {5, 105}},
        {"size: 100, RectClip: , children: {A: {size: 200, Image: }}", {52, 100}, {48, 100}},
        {"Image: {sprite: art/disc}, ImageMask: , children: {A: {Image: {color: red}}}",
         {40, 40},
         {20, 20},
         Color::red},
        {"CanvasGroup: {alpha: 0.5}, children: {A: {size: 50, CanvasGroup: {alpha: 0.5}, Image: }}",
         {100, 100},
         {5, 5},
         {0.25f, 0.25f, 0.25f}},
        {"size: 100, RectClip: , EmbeddedRenderers: , children: {A: {scale: 900, SpriteRenderer: {sprite: art/disc}}}",
         {52, 100},
         {48, 100}},
        {"Text: {text: <color=red>■, size: 150}", {100, 90}, {5, 5}, Color::red},
    };
    for (const auto& [node, shown, hidden, color] : cases) {
        const auto root = spawn("Canvas:\nchildren: {It: {" + node + "}}");
        const auto picture = drawFrame();
        EXPECT_THAT(picture.at(shown.x, shown.y), LooksLike(color)) << node;
        EXPECT_THAT(picture.at(hidden.x, hidden.y), LooksLike(Color::black)) << node;
        // Otherwise this canvas would still be drawn in the next case's picture.
        destroyImmediate(root);
    }
}

TEST_F(UiDrawingTest, AFillAmountThatIsNoNumberShowsNothing) {
    const auto image = spawn("Canvas:\nImage:")->getComponent<Image>();
    image->setFillAmount(std::nanf(""));
    // A plain image fills from the left, so column 1 would be among the first to show any amount.
    EXPECT_THAT(drawFrame().at(1, 100), LooksLike(Color::black));
}

TEST_F(UiDrawingTest, MagnifiedTextHasAnEdgeOfAPixelOrTwo) {
    spawn("Canvas:\nchildren: {It: {scale: 30, Text: {text: I, size: 20}}}");
    const auto picture = drawFrame();
    int solid = 0, blurred = 0;
    for (int x = 0; x < picture.width; ++x) {
        // The row through the middle crosses the stem of the letter, so it meets two edges, with
        // at most four blurred pixels between them.
        const int level = picture.at(x, 100).r;
        solid += level >= 250;
        blurred += level > 5 && level < 250;
    }
    // Without this, a picture with no letter in it would pass the check on blur.
    EXPECT_GT(solid, 30);
    EXPECT_LE(blurred, 4);
}

TEST_F(UiDrawingTest, AHiddenCanvasMakesItsPicturesAtTheSizeThatItShowsThemAndStaysHidden) {
    Resources::addFile("art/square.svg", R"(<svg width="50" height="50"><path d="M0 0H50V50H0z" fill="#f00"/></svg>)");
    // Shown over 200 pixels, four times the picture's own size.
    const auto root = spawn("Canvas:\nchildren: {It: {size: 200, Image: {sprite: art/square}}}");
    root->setActive(false);
    root->getComponent<Canvas>()->preparePictures();
    EXPECT_FALSE(root->activeSelf());
    EXPECT_THAT(drawFrame().at(100, 100), LooksLike(Color::black));
    // The size made stands in for the nominal one, which would be made at once were there none.
    auto& sprite = *Resources::require<Sprite>("art/square");
    // Read before the waiting level is made, since the same call then answers with the nominal
    // size. The 200 pixel picture takes four times the width and height of the 50 pixel one.
    const Vector2 shown = sprite.region(1, false).uv.size();
    Sprite::makeWaitingLevels(1);
    EXPECT_EQ(shown, sprite.region(1, false).uv.size() * 4);
    root->setActive(true);
    EXPECT_THAT(drawFrame().at(100, 100), LooksLike(Color::red));
}

TEST_F(EngineTest, TheSampleUiAtRestDoesNoLayoutAndNoAllocation) {
    Resources::mount(Resources::findAssetsFolder() + "/../tests/platform/engine/ui/sample");
    SceneManager::loadSceneNow("ui_sample");
    // The first frames may still lay out and allocate. Both baselines are taken after them, so
    // only the ten frames at rest count.
    step(3);
    const auto rebuilds = Layout::rebuildCount();
    const support::AllocationCounter allocations;
    step(10);
    EXPECT_EQ(allocations.count(), 0);
    EXPECT_EQ(Layout::rebuildCount(), rebuilds);
}

} // namespace
} // namespace kestrum
