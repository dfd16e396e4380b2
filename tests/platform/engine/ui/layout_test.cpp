/*
 * Checks where layout puts rectangles by spawning small trees from YAML, running a frame and
 * comparing positions in the root's own coordinates. The fixture keeps the tree loaded last, and
 * its lookups take paths below that root. Anchors, margins and setters come first, then row, grid
 * and fitter components, and at the end canvases sized from the window through static calls on
 * Screen. Plain rectangles answer a change at once, while the tests step or rebuild explicitly
 * before they read what a layout component has redone.
 */
#include "platform/engine/support/engine_test.h"
#include "platform/engine/text/text.h"
#include "platform/engine/ui/graphics/canvas.h"
#include "platform/engine/ui/layout/rect_utility.h"
#include "platform/engine/window/screen.h"

namespace kestrum {
namespace {

class LayoutTest : public EngineTest {
protected:
    void load(std::string yaml) {
        // With the pivot at the lower left, the root's local origin is that corner, so expected
        // rectangles read as distances from it.
        root = spawn("pivot: BottomLeft\n" + yaml);
        step();
    }
    RectTransform& rect(std::string_view path) const { return *root->find(path)->getComponent<RectTransform>(); }
    /// From the root's lower left corner.
    Rect place(std::string_view path) const { return RectUtility::boundsIn(rect(path), root->transform()); }

    Handle<SceneNode> root;
};

TEST_F(LayoutTest, PlacementKeys) {
    // Margins run left, bottom, right, top: [1, 2, 3, 4] leaves 200 - 1 - 3 = 196 by 100 - 2 - 4 =
    // 94. A size without an anchor is centred, so x is 100 + 5 - 10 = 95. A centre pivot on the
    // left edge puts half the rectangle outside, at -10.
    const std::pair<std::string, Rect> cases[] = {
        {"{}", {0, 0, 200, 100}},
        {"{margin: [1, 2, 3, 4]}", {1, 2, 196, 94}},
        {"{size: [20, 10], position: [5, 0]}", {95, 45, 20, 10}},
        {"{anchor: TopRight, size: 20, margin: 5}", {175, 75, 20, 20}},
        {"{anchor: BottomEdge, size: [0, 30], margin: [10, 4]}", {10, 4, 180, 30}},
        {"{anchor: [0.5, 0, 1, 0.5]}", {100, 0, 100, 50}},
        {"{anchor: Left, pivot: Center, size: 20}", {-10, 40, 20, 20}},
    };
    for (const auto& [keys, expected] : cases) {
        load("size: [200, 100]\nchildren: {A: " + keys + "}");
        EXPECT_EQ(place("A"), expected) << keys;
    }
    EXPECT_THROW(load("anchor: Sideways"), Exception);
}

TEST_F(LayoutTest, RectanglesFollowTheirParentAtOnce) {
    load("size: [200, 100]\nchildren: {A: {margin: 10, children: {B: {anchor: Right, size: 20}}}}");
    rect(".").setSizeDelta({400, 100});
    // No frame runs in between: A now ends at 390, so B, 20 wide at A's right edge, starts at 370.
    EXPECT_EQ(place("A/B"), Rect(370, 40, 20, 20));
    rect("A").setSizeWithCurrentAnchors(Axis::Horizontal, 100);
    EXPECT_EQ(rect("A").offsetMin(), Vector2(150, 10));
    rect("A").setInsetAndSizeFromParentEdge(Edge::Top, 5, 30);
    EXPECT_EQ(place("A"), Rect(150, 65, 100, 30));
    rect("A/B").setPosition({60, 30});
    // The anchored position counts from the middle of A's right side, now (250, 80): 60 - 250 =
    // -190 and 30 - 80 = -50.
    EXPECT_EQ(rect("A/B").anchoredPosition(), Vector2(-190, -50));
}

TEST_F(LayoutTest, RowSharesSpareRoomAndSkipsInactiveChildren) {
    load(R"(size: [220, 50]
HorizontalLayout: {padding: 5, spacing: 10, childWidth: Preferred, childHeight: Expand}
children:
  A: {LayoutElement: {preferred: [40, -1]}}
  B: {LayoutElement: {flexible: [1, -1]}}
  C: {LayoutElement: {flexible: [2, -1]}}
  Badge: {size: 8, LayoutElement: {ignoreLayout: true}})");
    // Padding and two gaps leave 220 - 10 - 20 = 190. A takes 40, and the other 150 is split 1 to
    // 2 into 50 and 100.
    EXPECT_EQ(place("B"), Rect(55, 5, 50, 40));
    EXPECT_EQ(place("C"), Rect(115, 5, 100, 40));
    EXPECT_EQ(place("Badge"), Rect(106, 21, 8, 8));
    root->find("B")->setActive(false);
    step();
    // Without B its gap goes too, so C gets 210 - 10 - 40 = 160.
    EXPECT_EQ(place("C"), Rect(55, 5, 160, 40));
}

TEST_F(LayoutTest, GridWrapsAndFitsItsRows) {
    load(
        "size: [110, 0]\nGridLayout: {cellSize: 50, spacing: 10}\nSizeFitter: {height: true}\nchildren: {A: , B: , C: "
        "}");
    // Two cells and a gap fill the width of 110, so C wraps; the fitted height is also 110, which
    // puts the first row at y 60.
    EXPECT_EQ(place("B"), Rect(60, 60, 50, 50));
    EXPECT_EQ(place("C"), Rect(0, 0, 50, 50));
}

// With its rows set a grid fills column by column, and is as wide as the columns that its cells need, a column for
// the cells that a full one leaves over too.
TEST_F(LayoutTest, AGridOfSetRowsIsAsWideAsItsColumns) {
    const struct {
        int rows;
        std::string children;
        float width;
    } cases[] = {
        {2, "A: , B: , C: ", 110}, {2, "A: , B: , C: , D: ", 110}, {2, "A: , B: , C: , D: , E: ", 170},
        {3, "A: , B: , C: ", 50},  {3, "A: , B: , C: , D: ", 110}, {1, "A: , B: ", 110},
    };
    for (const auto& [rows, children, width] : cases) {
        load(
            format("size: [0, 200]\nGridLayout: {{cellSize: 50, spacing: 10, rows: {0}}}\nSizeFitter: {{width: "
                   "true}}\nchildren: {{{1}}}",
                   rows, children));
        // Columns are cells divided by rows, rounded up: five cells in two rows need 3, which is 3
        // * 50 + 2 * 10 = 170.
        EXPECT_EQ(rect(".").rect().width, width) << rows << " rows of " << children;
        EXPECT_EQ(place("B").x, rows == 1 ? 60 : 0) << rows << " rows of " << children;
    }
}

TEST_F(LayoutTest, WrappedTextGrowsNestedFittersInOnePassAndThenRests) {
    load(R"(size: [100, 0]
VerticalLayout: {childWidth: Expand}
SizeFitter: {height: true}
children:
  Label: {Text: {text: one, size: 20}, SizeFitter: {height: true}})");
    EXPECT_FLOAT_EQ(rect(".").rect().height, 24);
    root->getComponentInChildren<Text>()->setText("several several several");
    Layout::rebuildNow(rect("."));
    // Each word needs a line of its own at this width, so 3 * 24 = 72. The single rebuild must
    // size the label before the root that fits around it.
    EXPECT_FLOAT_EQ(rect(".").rect().height, 72);
    step();
    const auto rebuilds = Layout::rebuildCount();
    step(3);
    EXPECT_EQ(Layout::rebuildCount(), rebuilds);
}

TEST_F(LayoutTest, CanvasFollowsTheScreenInEveryMode) {
    const auto scene = spawn(R"(children:
  Eye: {position: [30, 4, -10], Camera: }
  Flat: {Canvas: , CanvasScaler: {referenceResolution: [400, 400]}}
  Seen: {Canvas: {mode: Camera, worldCamera: Eye}, CanvasScaler: {referenceResolution: [400, 400], match: 0}})");
    Screen::setWindowSize(1600, 800);
    step();
    // Flat scales by height, 800 / 400 = 2, and is 800 by 400 units; Seen has match 0 and scales
    // by width, 1600 / 400 = 4, which gives 400 by 200.
    for (const auto& [name, size] : {std::pair("Flat", Vector2(800, 400)), std::pair("Seen", Vector2(400, 200))}) {
        const auto canvas = scene->find(name)->getComponent<Canvas>();
        const auto& area = canvas->rectTransform();
        EXPECT_EQ(area.rect().size(), size);
        const auto corner = RectUtility::screenToLocal(area, {1600, 800}, canvas->eventCamera());
        EXPECT_LT(Vector2::distance(corner.get(), size / 2), 0.01f) << name;
    }
}

TEST_F(LayoutTest, TallWindowShowsALandscapePictureBetweenBars) {
    const auto scene =
        spawn("children: {Menu: {Canvas: , CanvasScaler: {referenceResolution: [1920, 1080], match: 1}}}");
    Screen::setNarrowestShape(some(4.f / 3));
    struct Case {
        int width, height;
        Rect shown;
    };
    for (const auto& [width, height, shown] :
         {Case{720, 1280, {0, 370, 720, 540}}, Case{1024, 768, {0, 0, 1024, 768}}, Case{2340, 1080, {0, 0, 2340, 1080}},
          Case{1000, 1000, {0, 125, 1000, 750}}}) {
        Screen::setWindowSize(width, height);
        step();
        // At 720 by 1280 the picture is 720 / (4 / 3) = 540 high, with bars of (1280 - 540) / 2 =
        // 370. Windows of the narrowest shape or wider are filled.
        EXPECT_EQ(Screen::pictureInWindow(), shown) << width << "x" << height;
        EXPECT_EQ(Screen::size(), shown.size()) << width << "x" << height;
        // The menus' canvas keeps its designed height, so it is never narrower than the landscape shape.
        const auto canvas = scene->find("Menu")->getComponent<Canvas>()->rectTransform().rect().size();
        EXPECT_EQ(canvas.y, 1080) << width << "x" << height;
        EXPECT_GE(canvas.x / canvas.y, 4.f / 3 - 0.01f) << width << "x" << height;
    }
    Screen::setNarrowestShape({});
    EXPECT_EQ(Screen::pictureInWindow(), Rect(0, 0, 1000, 1000)) << "without a shape, the whole window";
}

} // namespace
} // namespace kestrum
