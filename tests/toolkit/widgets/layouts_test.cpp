/*
 * Spawns small node trees from text and checks where layout, scaling, skewing and safe area
 * components put their rectangles or mesh corners. Some components are driven by direct calls such
 * as recalculateLayout(), others react to a changed parent size or to frames advanced with step().
 * The safe area is global state of Screen, so the tests that set it do so before spawning and
 * clear it again for the tests that follow.
 */
#include "toolkit/widgets/layouts.h"

#include "platform/engine/ui/graphics/image.h"
#include "platform/engine/window/screen.h"
#include "toolkit/support/toolkit_test.h"

namespace vrk {
namespace {

using Layouts = ToolkitTest;

TEST_F(Layouts, ASimpleLayoutSkipsInactiveChildrenAndSizesItsNode) {
    const auto node = spawn(R"(
SimpleLayout: {_axis: Vertical, _marginFront: 5, _marginBack: 5, _resizeParent: true}
size: [100, 100]
children: {A: {size: 10}, Off: {size: 10, active: false, position: [7, 7]}, B: {size: 10}, C: {size: 10}})");
    const auto layout = node->getComponent<SimpleLayout>();
    layout->recalculateLayout();
    std::vector<float> ys;
    for (const char* name : {"A", "B", "C"}) ys.push_back(RectTransform::of(*node->find(name))->anchoredPosition().y);
    // Positions are one spacing apart, here the default of 10, starting after the front margin and
    // going down. The inactive node between A and B takes no place.
    EXPECT_THAT(ys, testing::ElementsAre(-5, -15, -25));
    EXPECT_EQ(RectTransform::of(*node->find("Off"))->anchoredPosition(), Vector2(7, 7));
    // Margins plus the steps between three children: 5 + 2 * 10 + 5 = 30. The size of the last
    // child isn't added.
    EXPECT_EQ(layout->rectTransform().rect().height, 30);

    for (const char* name : {"A", "B", "C"}) node->find(name)->setActive(false);
    // Changing the spacing lays out again by itself. With no active child just the two margins
    // remain, 5 + 5.
    layout->setSpacing(20);
    EXPECT_EQ(layout->rectTransform().rect().height, 10);

    const auto row = spawn("SimpleLayout: {_axis: Horizontal, _marginFront: 5, _spacing: 20}\nchildren: {A: , B: }");
    row->getComponent<SimpleLayout>()->recalculateLayout();
    EXPECT_EQ(RectTransform::of(*row->find("A"))->anchoredPosition(), Vector2(5, 0));
    // The spacing of 20 is the distance from A's position to B's, not a gap after A's width: 5 +
    // 20 = 25.
    EXPECT_EQ(RectTransform::of(*row->find("B"))->anchoredPosition(), Vector2(25, 0));
}

TEST_F(Layouts, TheExpanderFitsTheRatioIntoANarrowerParent) {
    const auto parent = spawn("size: [1024, 768]\nchildren: {Inner: {CanvasAspectRatioExpander: }}");
    auto& inner = *RectTransform::of(*parent->find("Inner"));
    // At 16:9 a height of 768 needs a width of 1365.33, which is 341.33 more than the parent has.
    // Scaled by 1024 / 1365.33 = 0.75 it fits the width, and the height must grow to 768 / 0.75 =
    // 1024, 256 more, to fill the parent again.
    EXPECT_NEAR(inner.sizeDelta().x, 341.33f, 0.01f);
    EXPECT_NEAR(inner.sizeDelta().y, 256, 0.01f);
    EXPECT_NEAR(inner.localScale().x, 0.75f, 1e-5f);
    // 2:1 is wider than 16:9, so no correction is needed. The inner rectangle follows the new size
    // without a call.
    RectTransform::of(*parent)->setSizeDelta({1600, 800});
    EXPECT_EQ(inner.sizeDelta(), Vector2(0, 0));
    EXPECT_EQ(inner.localScale(), Vector3::one);
    EXPECT_EQ(parent->find("Inner")->getComponent<CanvasAspectRatioExpander>()->humanReadable(), "16:9");
}

TEST_F(Layouts, TheScreenScalerOnlyShrinks) {
    // (1024 / 768) / (16 / 9) = 0.75. The second screen would give 2 / 1.78 = 1.125, which is held
    // at 1.
    EXPECT_FLOAT_EQ(ScreenAspectRatioScaler::calculateLocalScale({16, 9}, {1024, 768}), 0.75f);
    EXPECT_FLOAT_EQ(ScreenAspectRatioScaler::calculateLocalScale({16, 9}, {2000, 1000}), 1);
}

TEST_F(Layouts, TheAspectScalerFitsTheDesignSizeAndStretches) {
    const auto node = spawn(R"(
size: [400, 300]
CanvasAspectRatioScaler: {target: Content, originalWidth: 800, originalHeight: 300, stretchMode: Vertical}
children: {Content: {size: [800, 300]}})");
    auto& content = *RectTransform::of(*node->find("Content"));
    // The smaller of 400 / 800 and 300 / 300 is used, so that the whole design size fits.
    EXPECT_FLOAT_EQ(content.localScale().x, 0.5f);
    // Stretching makes up for the scale: 600 * 0.5 fills the height of 300.
    EXPECT_FLOAT_EQ(content.rect().height, 600);

    const auto down = spawn(R"(
size: [400, 300]
CanvasAspectRatioScalerDown: {target: Content, originalWidth: 800, originalHeight: 300}
children: {Content: {size: [800, 300]}})");
    // This variant takes a further tenth off the fitted scale: 0.5 * 0.9 = 0.45.
    EXPECT_FLOAT_EQ(RectTransform::of(*down->find("Content"))->localScale().x, 0.5f * 0.9f);
}

TEST_F(Layouts, ASecondPressChangesNothingAndTheReleaseRestoresTheFirst) {
    const auto node = spawn("{scale: 2, UIDownScale: {scale: 1.5}}");
    const auto down = node->getComponent<UIDownScale>();
    PointerEventData first, second, right;
    right.button = PointerButton::Secondary;
    down->handlePointerDown(first);
    down->handlePointerDown(second);
    down->handlePointerDown(right);
    // 2 * 1.5 = 3, applied once. Had the second press counted, the scale would be 4.5, and the
    // release would have the wrong one to restore.
    EXPECT_EQ(node->transform().localScale().xy(), Vector2(3, 3));
    // Releasing a button other than the primary one must not end the press.
    down->handlePointerUp(right);
    EXPECT_TRUE(down->isDown());
    down->handlePointerUp(first);
    EXPECT_EQ(node->transform().localScale().xy(), Vector2(2, 2));
}

TEST_F(Layouts, SkewShearsTheMesh) {
    const auto node = spawn(
                          "{Canvas: , children: {Box: {anchor: BottomLeft, size: [10, 20], Image: , Skew: "
                          "{xSkew: 0.5}}}}")
                          ->find("Box");
    const auto& mesh = node->getComponent<Image>()->mesh();
    ASSERT_EQ(mesh.vertexCount(), 6);
    // Vertex 1 is the upper left corner, (0, 20). It moves right by half its height, to x = 10.
    EXPECT_EQ(mesh.vertices[1].position, Vector3(10, 20, 0));

    // Corners (0, 0), (0, 20), (10, 0) and (10, 20) go up by half their x.
    const auto& sheared =
        spawn("{Canvas: , children: {Box: {anchor: BottomLeft, size: [10, 20], Image: , Skew: {ySkew: 0.5}}}}")
            ->find("Box")
            ->getComponent<Image>()
            ->mesh();
    std::vector<Vector3> corners;
    for (int i = 0; i < sheared.vertexCount(); ++i) corners.push_back(sheared.vertices[i].position);
    // Two triangles repeat two of the corners, so the check asks for the four distinct positions
    // and ignores order and repeats.
    EXPECT_THAT(corners,
                testing::IsSupersetOf({Vector3(0, 0, 0), Vector3(0, 20, 0), Vector3(10, 5, 0), Vector3(10, 25, 0)}));
}

TEST_F(Layouts, SafeAreaOffsetsApplyAgainAfterARectangleIsAdded) {
    Screen::setSafeArea(some(Rect(100, 0, 1080, 720)));
    const auto node = spawn(R"(
size: [1280, 720]
children:
  Inset: {ResizeToSafeAreaOffsets: {_rt: .}, children: {Back: , Side: , Right: }})");
    const auto fitter = node->find("Inset")->getComponent<ResizeToSafeAreaOffsets>();
    auto& inset = *RectTransform::of(*node->find("Inset"));
    // On a screen of 1280 by 720 the safe area leaves 100 free on the left and 1280 - 1180 = 100
    // on the right. The offsets are in place right after spawning, before any step.
    EXPECT_EQ(inset.offsetMin(), Vector2(100, 0));
    EXPECT_EQ(inset.offsetMax(), Vector2(-100, 0));
    // Negative offsets cancel the inset, so that this child spans the full screen again while its
    // parent stays inside the safe area.
    fitter->addToNegativeOffsetAll(RectTransform::of(*node->find("Inset/Back")));
    // An added rectangle is fitted when the next frame runs, not within the call.
    step();
    EXPECT_EQ(RectTransform::of(*node->find("Inset/Back"))->offsetMin(), Vector2(-100, 0));
    EXPECT_EQ(RectTransform::of(*node->find("Inset/Back"))->offsetMax(), Vector2(100, 0));
    fitter->addToNegativeOffsetLeft(RectTransform::of(*node->find("Inset/Side")));
    fitter->addToNegativeOffsetRight(RectTransform::of(*node->find("Inset/Right")));
    step();
    EXPECT_EQ(RectTransform::of(*node->find("Inset/Side"))->offsetMin(), Vector2(-100, 0));
    EXPECT_EQ(RectTransform::of(*node->find("Inset/Side"))->offsetMax(), Vector2(0, 0));
    EXPECT_EQ(RectTransform::of(*node->find("Inset/Right"))->offsetMax(), Vector2(100, 0));
    EXPECT_EQ(RectTransform::of(*node->find("Inset/Right"))->offsetMin(), Vector2(0, 0));
    // The safe area outlives the test. EXPECT carries on after a failure, so this reset is still
    // reached.
    Screen::setSafeArea(None);
}

TEST_F(Layouts, SafeAreaAnchorsFollowTheScreen) {
    Screen::setSafeArea(some(Rect(128, 72, 1024, 576)));
    const auto node = spawn("ResizeToSafeAreaAnchors: {_rt: .}");
    // 128 / 1280 and 72 / 720 give 0.1; the far edges, 1152 / 1280 and 648 / 720, give 0.9.
    EXPECT_EQ(RectTransform::of(*node)->anchorMin(), Vector2(0.1f, 0.1f));
    EXPECT_EQ(RectTransform::of(*node)->anchorMax(), Vector2(0.9f, 0.9f));
    Screen::setSafeArea(None);

    spawn("ResizeToSafeAreaAnchors: ");
    // Three frames but one message: the missing rectangle is reported once and not again each
    // frame.
    step(3);
    EXPECT_THAT(takeErrors(), testing::ElementsAre(testing::HasSubstr("has no rectangle to fit to the safe area.")));
}

} // namespace
} // namespace vrk
