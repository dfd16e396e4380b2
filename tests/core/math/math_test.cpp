/*
 * Checks the maths types by worked values: scalars, vectors, rotations, matrices, colours, curves
 * and rectangles. Comparison comes in two strengths, as == on vectors forgives tiny differences
 * while Equals does not, so the choice in a check says how exact the result must be. Rotations go
 * through expectNear, which allows for larger rounding.
 */
#include <gtest/gtest.h>

#include "core/equality.h"
#include "core/math/color_exts.h"
#include "core/math/curve.h"
#include "core/math/key_code.h"
#include "core/math/matrix.h"
#include "core/math/rect.h"
#include "core/math/vector_exts.h"

namespace qel::lib {
namespace {

// Takes the distance between the two points, so the tolerance covers all three components
// together.
void expectNear(Vector3 actual, Vector3 expected) {
    EXPECT_LT(Vector3::distance(actual, expected), 1e-3f) << actual.ToString() << " is not " << expected.ToString();
}

// Halves round to the even neighbour, and lerp holds its factor to 1. lerpAngle takes the short
// way from 350 to 10, 20 degrees up, and half of it gives 360, which is not wrapped to 0.
// pingPong(4, 3) climbs to 3 and comes back by 1.
TEST(Math, ScalarsAtTheirEdges) {
    EXPECT_EQ(math::roundToInt(2.5f), 2);
    EXPECT_EQ(math::roundToInt(3.5f), 4);
    EXPECT_EQ(math::lerp(1, 3, 7), 3);
    EXPECT_EQ(math::inverseLerp(2, 2, 5), 0);
    EXPECT_EQ(math::lerpAngle(350, 10, 0.5f), 360);
    EXPECT_EQ(math::repeat(-1, 3), 2);
    EXPECT_EQ(math::pingPong(4, 3), 2);
    EXPECT_TRUE(math::approximately(0, 0));
    EXPECT_FALSE(math::approximately(0, 1e-20f));
}

TEST(Math, SmoothDampArrivesWithoutOvershooting) {
    // At 200 a second the first step alone could cover 3.3 of the 10, so the starting speed would
    // carry the value past the target if nothing held it.
    float value = 0, velocity = 200;
    // 120 steps of a sixtieth make two seconds, ten times the smoothing time.
    for (int i = 0; i < 120; ++i) {
        value = math::smoothDamp(value, 10, velocity, 0.2f, math::infinity, 1 / 60.f);
        ASSERT_LE(value, 10);
    }
    EXPECT_NEAR(value, 10, 1e-3);
}

TEST(Math, VectorEqualityIsApproximateButEqualsIsExact) {
    EXPECT_TRUE(Vector2(0, 0) == Vector2(0.000001f, 0));
    EXPECT_FALSE(Vector2(0, 0) == Vector2(0.00002f, 0));
    EXPECT_FALSE(equals(Vector2(0, 0), Vector2(0.000001f, 0)));
    // 0 and -0 are equal numbers, so vectors that differ only in that sign must share a hash.
    EXPECT_EQ(hashOf(Vector2(0.f, 1)), hashOf(Vector2(-0.f, 1)));
}

TEST(Math, RotationsRoundTripAndCompose) {
    // The last one looks straight along the y axis, where turns about y and z can't be told apart;
    // the y turn must come back as 30 with z at 0.
    for (const auto angles : {Vector3(0, 0, 270), Vector3(20, 130, 45), Vector3(0, 180, 0), Vector3(90, 30, 0)}) {
        expectNear(Quaternion::euler(angles).eulerAngles(), angles);
    }
    expectNear(Quaternion::euler(0, 0, 90) * Vector3::right, Vector3::up);
    // The direction is halfway between the axes and the length halfway between 2 and 4, hence 3.
    expectNear(Vector3::slerp({2, 0}, {0, 4}, 0.5f), Vector3(1, 1).normalized() * 3);
    // Opposite directions leave the axis open, as their cross product is zero; the turn must be
    // about z.
    expectNear(Quaternion::fromToRotation(Vector3::up, Vector3::down).eulerAngles(), {0, 0, 180});

    const auto turn = Quaternion::euler(10, 20, 30);
    const auto matrix = Matrix::trs({1, 2, 3}, turn, {-2, 1, 4});
    // The point is scaled first, then turned, then moved: (1, 1, 1) becomes (-2, 1, 4) before the
    // rotation sees it.
    expectNear(matrix.multiplyPoint({1, 1, 1}), turn * Vector3(-2, 1, 4) + Vector3(1, 2, 3));
    expectNear(matrix.inverse().multiplyPoint(matrix.multiplyPoint({5, 6, 7})), {5, 6, 7});
}

TEST(Math, VectorExts) {
    constexpr float largest = std::numeric_limits<float>::max();
    // Division by zero gives the largest float with the sign of the dividend, and zero by zero
    // counts as positive, so no infinity or NaN comes out.
    EXPECT_TRUE(VectorExts::divide(Vector2(0, -1), Vector2::zero).Equals({largest, -largest}));
    EXPECT_FLOAT_EQ(VectorExts::signedAngle({1, 0}, {0, -1}), -90);
    EXPECT_FLOAT_EQ(VectorExts::signedAngle({1, 0}, {-1, 0}), 180);
    EXPECT_EQ(VectorExts::logFormat(Vector2(1, 2)), "(     1.000,     2.000)");
    EXPECT_TRUE(VectorExts::divide(Vector2::zero, Vector2::zero).Equals({largest, largest}));
    EXPECT_EQ(VectorExts::with2({1, 2}, None, some(5.f)), Vector2(1, 5));
    EXPECT_EQ(VectorExts::with3({1, 2, 3}, None, some(7.f)), Vector3(1, 7, 3));
    // Quarter turns only swap and negate components and so must be exact, while rotate by 90
    // degrees is compared with the tolerant ==.
    EXPECT_TRUE(VectorExts::rotate90({1, 0}).Equals({0, 1}));
    EXPECT_TRUE(VectorExts::rotate270({1, 0}).Equals({0, -1}));
    EXPECT_EQ(VectorExts::rotate({1, 0}, 90), Vector2(0, 1));
    EXPECT_EQ(VectorExts::rotate({0, 1}, 90), Vector2(-1, 0));
    // The z difference of 5 is left out: in the plane the step is (0, 2), straight up.
    EXPECT_FLOAT_EQ(VectorExts::segmentAngle(Vector3(1, 1, 0), Vector3(1, 3, 5)), math::pi / 2);
    EXPECT_EQ(VectorExts::distanceSquared({1, 1}, {4, 5}), 25);
    EXPECT_FLOAT_EQ(QuaternionExts::toRotation2D(Quaternion::euler(0, 0, 90)), math::pi / 2);
}

TEST(Math, ColorEditsKeepOnlyTheChannelsLeftOut) {
    const Color color(.2f, .4f, .6f, .8f);
    EXPECT_EQ(ColorExts::mult(Color::white, .5f, .5f, .5f, .5f), Color(.5f, .5f, .5f, .5f));
    // A negative channel means "leave as it is", while 0 is a value to set: red becomes 0 and
    // green stays .4.
    EXPECT_EQ(ColorExts::with(color, 0, -.5f), Color(0, .4f, .6f, .8f));
    EXPECT_EQ(ColorExts::withAlpha(color, -1), color);
    EXPECT_EQ(ColorExts::withAlpha(color, 0), Color(.2f, .4f, .6f, 0));
    const Color32 bytes(1, 2, 3, 4);
    // Bytes have no negative values to mark a channel as left out, so options do it here.
    EXPECT_EQ(ColorExts::with32(bytes, None, some<uint8_t>(9)), Color32(1, 9, 3, 4));
    EXPECT_EQ(ColorExts::with32Alpha(bytes, 9), Color32(1, 2, 3, 9));
}

TEST(Math, HsvRoundTrips) {
    EXPECT_EQ(ColorExts::RGBToHSV(Color::magenta), Color(5 / 6.f, 1, 1, 0));
    // A value above 1 is not cut off, so colours brighter than white survive.
    EXPECT_EQ(ColorExts::HSVToRGB({0, 0, 2}), Color(2, 2, 2));
    // Hue, saturation and value, whatever the alpha was.
    EXPECT_EQ(ColorExts::RGBToHSV(Color(1, 0, 0, .5f)), Color(0, 1, 1, 0));
    EXPECT_EQ(ColorExts::RGBToHSV(Color::green), Color(1 / 3.f, 1, 1, 0));
    EXPECT_EQ(ColorExts::RGBToHSV(Color::blue), Color(2 / 3.f, 1, 1, 0));
    // A grey has no hue of its own; hue and saturation both come out as 0.
    EXPECT_EQ(ColorExts::RGBToHSV(Color(.5f, .5f, .5f, .7f)), Color(0, 0, .5f, 0));
    EXPECT_EQ(ColorExts::RGBToHSV(Color::black), Color(0, 0, 0, 0));
    EXPECT_EQ(ColorExts::HSVToRGB(Color(1, 1, 1, 0)), Color::red);
    EXPECT_EQ(ColorExts::modifyBrightness(Color(1, 0, 0, .5f), [](float v) { return v / 2; }), Color(.5f, 0, 0));
    EXPECT_EQ(ColorExts::modifySaturation(Color::red, [](float) { return 0.f; }), Color::white);
    // The six colours have their channels in the six possible orders of size, so each falls into
    // another sixth of the hue circle.
    for (const auto color : {Color(.9f, .5f, .1f), Color(.5f, .9f, .1f), Color(.1f, .9f, .5f), Color(.1f, .5f, .9f),
                             Color(.5f, .1f, .9f), Color(.9f, .1f, .5f)}) {
        EXPECT_EQ(ColorExts::HSVToRGB(ColorExts::RGBToHSV(color)), color);
    }
    // Alpha is not written, and 10 is padded to "0A".
    EXPECT_EQ(ColorExts::toHex({255, 10, 0, 7}), "FF0A00");
}

TEST(Math, HtmlColors) {
    Color color;
    for (const auto* text : {"#f00", "#F00F", "#ff0000", "#FF0000ff", "Red"}) {
        // Cleared before each text, or the red left by the one before could hide a parse that sets
        // nothing.
        color = {};
        EXPECT_TRUE(tryParseHtmlColor(text, color) && color == Color::red) << text;
    }
    // "#-1-1-1" has the length of a six-digit colour, and a number parser that accepts signs would
    // take its pairs.
    for (const auto* text : {"", "#", "#12345", "#ggg", "ff0000", "#-1-1-1"}) {
        EXPECT_FALSE(tryParseHtmlColor(text, color)) << text;
    }
}

TEST(Math, CurvesGradientsAndRects) {
    const auto line = AnimationCurve::polyline({{0, 0}, {2, 4}, {3, 0}});
    EXPECT_FLOAT_EQ(line.evaluate(0.5f), 1);
    // On the way down from 4 to 0 three quarters are done: 4 - 4 * 0.75 = 1.
    EXPECT_FLOAT_EQ(line.evaluate(2.75f), 1);
    EXPECT_EQ(line.evaluate(9), 0);
    EXPECT_EQ(Gradient::between(Color::black, Color::white).evaluate(0.5f), Color::gray);
    // A negative size reaches back from the corner, so this one covers 0 to 2 on both axes. The
    // pair below only shares an edge, which is no overlap.
    EXPECT_TRUE(Rect(2, 2, -2, -2).overlaps({1, 1, 5, 5}));
    EXPECT_FALSE(Rect(0, 0, 1, 1).overlaps({1, 0, 1, 1}));
    EXPECT_EQ(toText(static_cast<KeyCode>(359)), "Joystick1Button9");
}

} // namespace
} // namespace qel::lib
