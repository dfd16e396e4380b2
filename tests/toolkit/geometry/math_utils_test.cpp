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
    EXPECT_TRUE(AreLineSegmentsCrossing({0, 0, 0}, {2, 2, 0}, {0, 2, 5}, {2, 0, 5}));
    EXPECT_FALSE(AreLineSegmentsCrossing({0, 0, 0}, {2, 0, 0}, {3, -1, 0}, {3, 1, 0}));
    EXPECT_EQ(PointDistanceToLine({9, 3, 7}, {0, 0, 0}, {2, 0, 0}), 3);

    Vector2 closest;
    EXPECT_EQ(PointDistanceToLineSegment({5, 4}, {0, 0}, {2, 0}, closest), 5);
    EXPECT_EQ(closest, Vector2(2, 0));
    EXPECT_EQ(PointDistanceToLineSegment({1, 4}, {1, 1}, {1, 1}, closest), 3);
}

TEST(MathUtils, ModPositiveNeitherOverflowsNorFaults) {
    EXPECT_EQ(modPositive(-1, 5), 4);
    EXPECT_EQ(modPositive(INT_MAX - 1, INT_MAX), INT_MAX - 1);
    EXPECT_EQ(modPositive(3, 0), 0);
}

TEST(InterpolationUtils, CurvesBetweenTheInnerPoints) {
    EXPECT_FLOAT_EQ(catmullRom(0, 1, 4, 9, 0.5f), 2.25f);
    EXPECT_FLOAT_EQ(hermite(0, 1, 4, 9, 0.5f, 0, 0), 2.25f);
    EXPECT_FLOAT_EQ(cubic(0, 1, 4, 9, 0.5f), 2);
}

TEST(InterpolationUtils, ClosedSplinesWrapEachInTheirOwnWay) {
    std::vector<int> read;
    const GetPoint get = [&](int index) { return read.push_back(index), Vector3(); };
    catmullRomGetPt(get, 5, 2, 0, true);
    EXPECT_THAT(std::exchange(read, {}), ElementsAre(1, 2, 3, 0));
    hermiteGetPt(get, 5, 2, 0, true, 0, 0);
    EXPECT_THAT(std::exchange(read, {}), ElementsAre(1, 2, 3, 4));
    cubicGetPt(get, 3, 1, 0, true);
    EXPECT_THAT(read, ElementsAre(0, 1, 2, 2));
}

TEST_F(ScreenValues, FollowAResize) {
    const auto size = Utilities::ScreenUtils::screenSizeVal();
    Screen::setWindowSize(800, 600);
    step();
    EXPECT_EQ(size.value(), (Size{800, 600}));
}

} // namespace
} // namespace vrk
