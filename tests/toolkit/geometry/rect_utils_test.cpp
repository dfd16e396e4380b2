/*
 * Checks rectangle arithmetic, conversion between pixels and fractions of the screen, and
 * conversion between the spaces of two nodes. Rectangles are written as x, y, width and height,
 * with y growing upwards. The pure cases share one table, while the others use the toolkit fixture
 * for a window or scene nodes.
 */
#include "toolkit/geometry/rect_utils.h"

#include "platform/engine/window/screen.h"
#include "toolkit/support/toolkit_test.h"

namespace vrk {
namespace {

using namespace RectUtils;
using Rects = ToolkitTest;

TEST(RectUtils, ReshapeARectangle) {
    // Scaling keeps the centre: {2, 4, 10, 20} is centred on (7, 14), so half the size starts at
    // (4.5, 9). A margin is added on both sides, so a width of 10 with margin 1 becomes 12.
    const struct {
        const char* what;
        Rect got, expected;
    } cases[] = {
        {"scale", scale({0, 0, 10, 10}, 2), {-5, -5, 20, 20}},
        {"scale down", scale({2, 4, 10, 20}, 0.5f), {4.5f, 9, 5, 10}},
        {"withMargin", withMargin({0, 0, 10, 10}, {1, 2}), {-1, -2, 12, 14}},
        {"encapsulate", encapsulate({0, 0, 2, 2}, {5, -1, 1, 1}), {0, -1, 6, 3}},
        {"encapsulate inside", encapsulate({0, 0, 8, 8}, {1, 1, 2, 2}), {0, 0, 8, 8}},
        {"fromCenter", fromCenter({3, 4}, {2, 1}), {2, 3.5f, 2, 1}},
        {"with", with({1, 2, 3, 4}, None, some(7.f), None, some(9.f)), {1, 7, 3, 9}},
        {"with nothing", with({1, 2, 3, 4}), {1, 2, 3, 4}},
    };
    for (const auto& c : cases) EXPECT_EQ(c.got, c.expected) << c.what;
    EXPECT_EQ(aspectRatio({0, 0, 4, 2}), 2);
    // The top is y plus height, 2 + 4 = 6.
    EXPECT_EQ(topLeft({1, 2, 3, 4}), Vector2(1, 6));
    EXPECT_EQ(bottomRight({1, 2, 3, 4}), Vector2(4, 2));
}

TEST_F(Rects, TakeFractionsOfTheScreen) {
    Screen::setWindowSize(800, 400);
    ASSERT_EQ(Screen::size(), Vector2(800, 400));
    EXPECT_EQ(percent(0.25f, 0.5f, 0.5f, 0.25f), Rect(200, 200, 400, 100));
    // relPercent takes edges in the order left, right, bottom, top, so the width is (0.75 - 0.25)
    // * 800 = 400, where percent takes the width itself.
    EXPECT_EQ(relPercent(0.25f, 0.75f, 0.5f, 0.75f), Rect(200, 200, 400, 100));
    EXPECT_EQ(absoluteToPercentage({200, 200, 400, 100}), Rect(0.25f, 0.5f, 0.5f, 0.25f));
}

TEST_F(Rects, MoveBetweenSpaces) {
    const auto from = SceneNode::create("From"), to = SceneNode::create("To");
    from->transform().setLocalPosition({10, 0, 0});
    from->transform().setLocalScale({2, 2, 1});
    to->transform().setLocalPosition({0, 5, 0});
    const Handle<Transform> fromSpace(&from->transform());
    // The point goes through world space: 1 * 2 + 10 = 12 and 1 * 2 = 2, then 2 - 5 = -3 in the
    // target. A null source means that the point is already in world space.
    EXPECT_EQ(convertPoint({1, 1, 0}, fromSpace, to->transform()), Vector3(12, -3, 0));
    EXPECT_EQ(convertPoint({1, 1, 0}, nullptr, to->transform()), Vector3(1, -4, 0));
    EXPECT_EQ(convertCoordinateSystem({0, 0, 2, 1}, fromSpace, to->transform()), Rect(10, -5, 4, 2));
    // The corners are not put back in order.
    to->transform().setLocalScale({-1, 1, 1});
    // Mirroring sends the corner at x = 2 to -2, so the width comes out negative.
    EXPECT_EQ(convertCoordinateSystem({0, 0, 2, 1}, nullptr, to->transform()), Rect(0, -5, -2, 1));
}

} // namespace
} // namespace vrk
