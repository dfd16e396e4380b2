/*
 * Checks the texts of countdown timers, a live count of enabled flags, and the tests for points
 * outside a shape. The values sit on or just beside the limits, where a wrong comparison would
 * show.
 */
#include "game/utils/game_utils.h"

#include "game/support/game_test.h"
#include "game/utils/math_utils.h"

namespace game {
namespace {

TEST_F(GameTest, TimersAndCountsFollowTheirSources) {
    // The two largest units are shown and the rest is dropped: 25.5 hours read "1d 1h". The unit
    // changes exactly at 3600 seconds, and a negative time has a text of its own.
    const std::pair<double, const char*> cases[] = {{-1, "last chance"}, {0, "0m 0s"},           {3599, "59m 59s"},
                                                    {3600, "1h 0m"},     {25.5 * 3600, "1d 1h"}, {125, "2m 5s"},
                                                    {72 * 3600, "3d 0h"}};
    for (const auto& [seconds, text] : cases) EXPECT_EQ(GameUtils::timerText(TimeSpan::fromSeconds(seconds)), text);

    const RxRef<bool> on(true), off(false);
    // The count follows its sources after it is made: one flag is on at first, then two, then one
    // again.
    const auto count = GameUtils::enabledCount(std::vector<RxVal<bool>>{on, off}, tracker);
    off.setValue(true);
    EXPECT_EQ(count.value(), 2);
    on.setValue(false);
    EXPECT_EQ(count.value(), 1);
}

TEST(MathUtilsTest, APointOnAShapesEdgeIsInside) {
    const auto fp = [](float v) { return FP::fromFloatUnsafe(v); };
    // Extents are half sizes, so the box reaches from -1 to 1 and from -2 to 2, and its corner
    // (-1, 2) is still inside.
    const FPVector2 extents(fp(1), fp(2));
    struct Case {
        FPVector2 point;
        bool outside;
    };
    for (const auto& c : {Case{{fp(1), fp(0)}, false}, Case{{fp(1.01f), fp(0)}, true}, Case{{fp(0), fp(1.5f)}, false},
                          Case{{fp(0), fp(-2.01f)}, true}, Case{{fp(-1), fp(2)}, false}})
        EXPECT_EQ(MathUtils::pointOutsideBox(extents, c.point), c.outside)
            << c.point.x.asFloat() << c.point.y.asFloat();
    EXPECT_FALSE(MathUtils::pointOutsideCircle(fp(1), {fp(1), fp(0)}));
    // Each coordinate is within the radius, but the squared distance is 0.64 + 0.64 = 1.28, more
    // than 1.
    EXPECT_TRUE(MathUtils::pointOutsideCircle(fp(1), {fp(0.8f), fp(0.8f)}));

    DynamicShapeConfig shape;
    shape.type = DynamicShapeType::None;
    // A shape of type None contains no point, not even its own centre.
    EXPECT_TRUE(MathUtils::pointOutside(shape, {}));
    shape.type = DynamicShapeType::Box;
    shape.extents = extents;
    EXPECT_FALSE(MathUtils::pointOutside(shape, {fp(0), fp(1.5f)}));
    shape.type = DynamicShapeType::Polygon;
    EXPECT_THROW(MathUtils::pointOutside(shape, {}), NotSupportedException);
}

} // namespace
} // namespace game
