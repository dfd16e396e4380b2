/*
 * Checks plane and space geometry, the positive modulus, spline interpolation and the screen size
 * helpers against values that can be worked out by hand. The geometry and curve tests are pure
 * calls, while the screen test needs the toolkit fixture because it resizes the window and steps a
 * frame. Several cases sit on the degenerate edge: parallel lines, a segment of no length, a zero
 * modulus and spline indexes past the end.
 */
#include "toolkit/geometry/math_utils.h"

#include "platform/engine/window/screen.h"
#include "toolkit/geometry/screen_utils.h"
#include "toolkit/support/toolkit_test.h"

namespace vrk {
namespace {

using namespace Utilities::MathUtils;
using namespace InterpolationUtils;
using testing::ElementsAre;
using ScreenValues = ToolkitTest;

TEST(MathUtils, LinesAndSegments) {
    EXPECT_EQ(LineIntersectionPoint({0, 0}, {1, 1}, {0, 1}, {1, 0}), some(Vector2(0.5f, 0.5f)));
    EXPECT_TRUE(LineIntersectionPoint({0, 0}, {1, 1}, {0, 1}, {1, 2}).isNone());
    // The segments lie at depths 0 and 5 and still count as crossing, so z is ignored. In the next
    // case the lines would meet at x = 3, but the first segment ends at x = 2.
    EXPECT_TRUE(AreLineSegmentsCrossing({0, 0, 0}, {2, 2, 0}, {0, 2, 5}, {2, 0, 5}));
    EXPECT_FALSE(AreLineSegmentsCrossing({0, 0, 0}, {2, 0, 0}, {3, -1, 0}, {3, 1, 0}));
    EXPECT_EQ(PointDistanceToLine({9, 3, 7}, {0, 0, 0}, {2, 0, 0}), 3);

    Vector2 closest;
    // The nearest point is clamped to the end (2, 0), which leaves a 3-4-5 triangle. A segment of
    // no length is treated as a point, so the last case gives 4 - 1 = 3.
    EXPECT_EQ(PointDistanceToLineSegment({5, 4}, {0, 0}, {2, 0}, closest), 5);
    EXPECT_EQ(closest, Vector2(2, 0));
    EXPECT_EQ(PointDistanceToLineSegment({1, 4}, {1, 1}, {1, 1}, closest), 3);

    Vector3 onFirst, onSecond;
    // Each line is given as a point and a direction. For parallel directions the call returns
    // false and overwrites both results with zero, so values from an earlier call do not linger.
    EXPECT_TRUE(ClosestPointsOnTwoLines(onFirst, onSecond, {0, 0, 0}, {1, 0, 0}, {2, 5, 1}, {0, 1, 0}));
    EXPECT_EQ(std::pair(onFirst, onSecond), std::pair(Vector3(2, 0, 0), Vector3(2, 0, 1)));
    EXPECT_FALSE(ClosestPointsOnTwoLines(onFirst, onSecond, {0, 0, 0}, {1, 0, 0}, {2, 5, 1}, {2, 0, 0}));
    EXPECT_EQ(std::pair(onFirst, onSecond), std::pair(Vector3(), Vector3()));
    // Behind the first point, alongside, beyond the second.
    const Vector3 start(1, 1, 0), end(3, 1, 0);
    // The start point itself counts as behind, while the end point still counts as alongside.
    EXPECT_EQ(PointOnWhichSideOfLineSegment(start, end, start), 1);
    EXPECT_EQ(PointOnWhichSideOfLineSegment(start, end, end), 0);
    EXPECT_EQ(PointOnWhichSideOfLineSegment(start, end, {3.5f, 2, 0}), 2);
}

TEST(MathUtils, ModPositiveNeitherOverflowsNorFaults) {
    EXPECT_EQ(modPositive(-1, 5), 4);
    // Adding the modulus to the remainder before reducing again would overflow an int here.
    EXPECT_EQ(modPositive(INT_MAX - 1, INT_MAX), INT_MAX - 1);
    EXPECT_EQ(modPositive(3, 0), 0);
}

TEST(InterpolationUtils, CurvesBetweenTheInnerPoints) {
    // The four points are the squares of 0 to 3, so halfway between 1 and 4 the true curve gives
    // 1.5 * 1.5 = 2.25. The cubic form bends differently and gives 2.
    EXPECT_FLOAT_EQ(catmullRom(0, 1, 4, 9, 0.5f), 2.25f);
    EXPECT_FLOAT_EQ(hermite(0, 1, 4, 9, 0.5f, 0, 0), 2.25f);
    EXPECT_FLOAT_EQ(cubic(0, 1, 4, 9, 0.5f), 2);
    EXPECT_FLOAT_EQ(hermite(0, 1, 4, 9, 0.25f, 0.5f, 0.5f), 1.4921875f);
}

TEST(InterpolationUtils, ClosedSplinesWrapEachInTheirOwnWay) {
    std::vector<int> read;
    // The points are all zero because the order in which indexes are asked for is what counts.
    // Where the fourth index would be 4, catmullRom goes back to 0 and hermite reads 4; cubic,
    // running past the end of three points, repeats index 2.
    const GetPoint get = [&](int index) { return read.push_back(index), Vector3(); };
    catmullRomGetPt(get, 5, 2, 0, true);
    EXPECT_THAT(std::exchange(read, {}), ElementsAre(1, 2, 3, 0));
    hermiteGetPt(get, 5, 2, 0, true, 0, 0);
    EXPECT_THAT(std::exchange(read, {}), ElementsAre(1, 2, 3, 4));
    cubicGetPt(get, 3, 1, 0, true);
    EXPECT_THAT(read, ElementsAre(0, 1, 2, 2));
}

TEST_F(ScreenValues, FollowAResize) {
    // Both values are taken before the resize, so they have to update themselves.
    const auto size = Utilities::ScreenUtils::screenSizeVal();
    const auto safeArea = Utilities::ScreenUtils::screenSafeArea();
    Screen::setWindowSize(800, 600);
    step();
    EXPECT_EQ(size.value(), (Size{800, 600}));
    EXPECT_EQ(safeArea.value(), Screen::safeArea());
    EXPECT_EQ(Utilities::ScreenUtils::pWidthToAbs(0.5f), 400);
    EXPECT_EQ(Utilities::ScreenUtils::pHeightToAbs(0.5f), 300);
    EXPECT_EQ(Utilities::ScreenUtils::aWidthToPerc(200), 0.25f);
    EXPECT_EQ(Utilities::ScreenUtils::aHeightToPerc(150), 0.25f);
}

} // namespace
} // namespace vrk
