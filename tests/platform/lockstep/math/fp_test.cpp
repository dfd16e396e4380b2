/*
 * Checks the arithmetic of FP and the maths built on it, from rounding and text to roots, angles,
 * vectors, curves and random draws. An FP is an integer count of raw units, 65536 to one, so a
 * test either demands an exact result or bounds its distance from the double result through
 * rawError. Several sweeps take steps that grow with the value, to reach large numbers in few
 * rounds. The tests share no state.
 */
#include "platform/lockstep/math/fp.h"

#include <cmath>

#include <gmock/gmock.h>

#include "core/fields/codecs.h"
#include "platform/lockstep/math/fp_curve.h"
#include "platform/lockstep/math/geometry.h"
#include "platform/lockstep/math/rng_session.h"

namespace lockstep {
namespace {

// Measures the error in raw units, so a limit of 2 means 2 / 65536, about 0.00003, whatever the
// size of the value.
double rawError(FP value, double exact) { return std::abs(value.asDouble() - exact) * FP::rawOne; }

TEST(FixedPoint, RoundsEachOperationItsOwnWay) {
    // Multiplication rounds down: -1 raw times 0.5 is -0.5 raw and becomes -1. Division cuts
    // toward zero, so the same half becomes 0 on the next line, and 65536 / 5 = 13107.2 becomes
    // 13107.
    EXPECT_EQ((-FP::epsilon * 0.5_fp).raw, -1);
    EXPECT_EQ((-FP::epsilon / FP(2)).raw, 0);
    EXPECT_EQ((FP(1) / 5).raw, 13107);
    // A half rounds upward rather than away from zero: -1.5 gives -1 and 2.5 gives 3. asInt
    // floors, which takes -1.5 to -2.
    EXPECT_EQ(FPMath::roundToInt(-1.5_fp), -1);
    EXPECT_EQ(FPMath::roundToInt(2.5_fp), 3);
    EXPECT_EQ((-1.5_fp).asInt(), -2);
    EXPECT_EQ(FPMath::ceilToInt(-1.5_fp), -1);
    EXPECT_EQ(FPMath::ceilToInt(2), 2);
    // The factor 3 is clamped to 1, so lerp stops at its far end. smoothStep weighs by t * t * (3
    // - 2t), here 0.0625 * 2.5 * 32 = 5.
    EXPECT_EQ(FPMath::lerp(2, 4, 3), 4);
    EXPECT_EQ(FPMath::smoothStep(0, 32, 0.25_fp), 5);
}

TEST(FixedPoint, NeverTraps) {
    EXPECT_EQ(FP(3) / FP(0), 0);
    EXPECT_EQ(FP(3) / 0, 0);
    EXPECT_EQ(FP(3) % FP(0), 3);
    // The true quotient lies one raw unit above maxValue, so it wraps round to minValue, as the
    // sum on the next line does.
    EXPECT_EQ(FP::minValue / -1, FP::minValue);
    EXPECT_EQ(FP::maxValue + FP::epsilon, FP::minValue);
    EXPECT_EQ(FPMath::sqrt(-4), 0);
    for (const FP extreme : {FP::minValue, FP::maxValue}) {
        EXPECT_LE(FPMath::abs(FPMath::sin(extreme)), 1);
        EXPECT_LE(FPMath::abs(FPMath::atan2(extreme, FP::epsilon)), FP::pi);
    }
    const FP far = FP(10'000) - FP::usableMin;
    EXPECT_GT(far * far, 0);
}

TEST(FixedPoint, ReadsDecimalText) {
    // Surplus digits are cut toward zero: 0.1 is 6553.6 raw and becomes 6553, and -0.1 becomes
    // -6553. The long run of nines must neither overflow nor round up to 65536.
    const std::pair<const char*, int64_t> good[] = {{"0.01", 655},   {"0.1", 6553},
                                                    {"-0.1", -6553}, {"+2", 131072},
                                                    {".5", 32768},   {"0.99999999999999999999999", 65535}};
    for (const auto& [text, raw] : good) EXPECT_EQ(FP::parse(text).raw, raw) << text;
    // The last text is 2^47, which would need a raw value of 2^63, one more than int64_t can hold.
    for (const char* text : {"", "-", ".", "1e3", "1.2.3", " 1", "--1", "140737488355328"}) {
        EXPECT_THROW(FP::parse(text), FormatException) << text;
    }
}

TEST(FixedPoint, WritesTheShortestTextThatReadsBack) {
    EXPECT_EQ(toText(0.25_fp), "0.25");
    EXPECT_EQ(toText(-0.01_fp), "-0.01");
    EXPECT_EQ(toText(FPVector2(3, -1.1_fp)), "(3, -1.1)");
    for (int64_t raw = -70'000; raw < 70'000; ++raw) ASSERT_EQ(FP::parse(FP::fromRaw(raw).ToString()).raw, raw);
}

TEST(FPMath, RootsAreExact) {
    for (uint64_t root = 1; root <= UINT32_MAX; root += root / 997 + 1) {
        ASSERT_EQ(FPMath::integerSqrt(root * root), root);
        // One below a perfect square must give the next lower root, which a root estimated in
        // floating point can miss by rounding up.
        ASSERT_EQ(FPMath::integerSqrt(root * root - 1), root - 1);
    }
    EXPECT_EQ(FPMath::integerSqrt(UINT64_MAX), UINT32_MAX);
    for (int64_t raw = 1; raw < int64_t{1} << 50; raw += raw / 100 + 1) {
        const FP value = FP::fromRaw(raw);
        ASSERT_LE(rawError(FPMath::sqrt(value), std::sqrt(value.asDouble())), 2) << raw;
    }
}

TEST(FPMath, AnglesAreWithinAFewRawUnits) {
    // Steps of 3 raw units cover more than a full turn on either side of zero; beyond that, the
    // coarse step checks that large angles are still reduced accurately.
    for (FP angle = -2000; angle < 2000; angle += FPMath::abs(angle) < 8 ? FP::fromRaw(3) : 0.37_fp) {
        const auto [sin, cos] = FPMath::sinCos(angle);
        ASSERT_LE(rawError(sin, std::sin(angle.asDouble())), 3) << angle.raw;
        ASSERT_LE(rawError(cos, std::cos(angle.asDouble())), 3) << angle.raw;
        // A step of 3 flips the parity of raw, so short and long vectors alternate in the fine
        // range. At a length of 0.01 the components have at most about 655 raw units, so atan2 is
        // held to the angle of the rounded vector, not to the loop's angle.
        const FP scale = angle.raw % 2 ? 0.01_fp : 90'000;
        const FPVector2 v = FPVector2(cos, sin) * scale;
        ASSERT_LE(rawError(FPMath::atan2(v.y, v.x), std::atan2(v.y.asDouble(), v.x.asDouble())), 2) << angle.raw;
    }
}

TEST(FPMath, OddFunctionsGiveTheOppositeValueForTheOppositeArgumentEvenAtHalvesOfARawUnit) {
    // Results are summed finer than a raw unit and rounded once; some land on exactly half of one, which must round
    // away from zero on both sides.
    for (int64_t raw = 1; raw < 300'000; raw += 1 + raw / 50'000) {
        const FP x = FP::fromRaw(raw);
        ASSERT_EQ(FPMath::sin(-x), -FPMath::sin(x)) << raw;
        ASSERT_EQ(FPMath::cos(-x), FPMath::cos(x)) << raw;
    }
    // Angles that lie exactly half a raw unit between two, in each octant's way of computing them, then a sweep.
    const std::pair<int64_t, int64_t> halves[] = {{206, 3'000'017}, {1'861, 65'536}, {8'133, -40'503}, {29'680, 1}};
    for (const auto& [y, x] : halves) {
        const FP rise = FP::fromRaw(y), run = FP::fromRaw(x);
        EXPECT_EQ(FPMath::atan2(-rise, run), -FPMath::atan2(rise, run)) << y << ", " << x;
    }
    for (int64_t y = 1; y < 40'000; ++y) {
        for (const int64_t x : {int64_t{1}, int64_t{65'536}, int64_t{-40'503}, int64_t{123'457}, int64_t{3'000'017}}) {
            const FP rise = FP::fromRaw(y), run = FP::fromRaw(x);
            ASSERT_EQ(FPMath::atan2(-rise, run), -FPMath::atan2(rise, run)) << y << ", " << x;
        }
    }
}

TEST(FPMath, AxesAreExact) {
    const std::pair<FP, FPVector2> axes[] = {{0, FPVector2::right},
                                             {FP::piOver2, FPVector2::up},
                                             {FP::pi, FPVector2::left},
                                             {-FP::piOver2, FPVector2::down}};
    for (const auto& [angle, axis] : axes) {
        EXPECT_EQ(rotate(FPVector2::right, angle), axis);
        EXPECT_EQ(FPMath::atan2(axis.y, axis.x), angle);
    }
    EXPECT_EQ(rotate(FPVector2::right, FP::piOver2 * 3), FPVector2::down);
    EXPECT_EQ(FPMath::atan2(0, 0), 0);
}

TEST(FPVector2, LengthsHoldAtEveryScale) {
    // At epsilon the squares 9 and 16 would vanish in FP's own multiplication, and at a million
    // the raw squares exceed 64 bits, so a plain sum of squares would fail at both ends.
    for (const FP unit : {FP::epsilon, FP(1), FP(1'000'000)}) {
        const FPVector2 v(unit * 3, unit * -4);
        EXPECT_EQ(v.magnitude(), unit * 5);
        EXPECT_EQ(v.normalized(), FPVector2(0.6_fp, -0.8_fp));
        // The second vector is v turned a quarter clockwise, as (3, -4) becomes (-4, -3), hence
        // the negative angle.
        EXPECT_EQ(signedRadiansBetween(v, {v.y, -v.x}), -FP::piOver2);
    }
    EXPECT_EQ(FPVector2::zero.normalized(), FPVector2::zero);
    EXPECT_EQ(radiansBetween(FPVector2::up, FPVector2::right), FP::piOver2);
    EXPECT_EQ(reflect({2, -3}, FPVector2::up), FPVector2(2, 3));
    EXPECT_EQ(moveTowards({1, 1}, {1, 9}, 2), FPVector2(1, 3));
    EXPECT_EQ(moveTowards({1, 1}, {2, 2}, 2), FPVector2(2, 2));
}

TEST(FPVector2, LengthTestsAgreeWithTheMagnitude) {
    // Both sides of each root and square, narrow and wide components, and lengths of every sign.
    RNGSession rng(7);
    std::vector<FPVector2> vectors{FPVector2::zero,
                                   {FP::epsilon, 0},
                                   {3, -4},
                                   {FP::fromRaw((1 << 30) - 1), 0},
                                   {FP::fromRaw(1 << 30), FP::fromRaw(-1)},
                                   {FP(1'000'000), 5}};
    for (int i = 0; i < 300; ++i) {
        const FP range = FP::fromRaw(i < 150 ? 1 << 20 : int64_t{1} << 40);
        vectors.emplace_back(rng.next(-range, range), rng.next(-range, range));
    }
    for (const FPVector2& v : vectors) {
        const int64_t length = v.magnitude().raw;
        // The magnitude is held in whole raw units, so exact squares could disagree with it: raw
        // (1, 1) is 1.41 units long. A negative bound must fail although its square is positive.
        for (const int64_t raw : {length - 1, length, length + 1, int64_t{0}, int64_t{-1}, int64_t{1} << 31,
                                  (int64_t{1} << 31) + 1, INT64_MAX}) {
            const FP bound = FP::fromRaw(raw);
            EXPECT_EQ(v.magnitudeBelow(bound), v.magnitude() < bound) << v.ToString() << ' ' << raw;
            EXPECT_EQ(v.magnitudeAtMost(bound), v.magnitude() <= bound) << v.ToString() << ' ' << raw;
        }
    }
}

TEST(Geometry, SegmentsAndAreas) {
    EXPECT_EQ(segmentIntersection({0, 0}, {5, 0}, {1, 1}, {1, -1}), some(FPVector2(1, 0)));
    // Meeting at an end point counts, but segments that overlap along one line, two lines below,
    // give no intersection.
    EXPECT_EQ(segmentIntersection({0, 0}, {1, 0}, {1, 0}, {1, 1}), some(FPVector2(1, 0)));
    EXPECT_FALSE(segmentIntersection({0, 0}, {5, 0}, {6, 1}, {6, -1}).isSome());
    EXPECT_FALSE(segmentIntersection({0, 0}, {5, 0}, {1, 0}, {2, 0}).isSome());
    const FPVector2 clockwise[] = {{1, 1}, {1, 3}, {4, 3}, {4, 1}};
    EXPECT_EQ(polygonArea(clockwise), 6);
}

TEST(FPCurve, JoinsItsKeysAndIsLevelOutside) {
    const auto curve = readAsset<FPCurve>(AssetNode::parse("keys: [[0, 1], [0.5, 3], [1, 0]]"), FieldContext());
    const std::pair<FP, FP> points[] = {{-1, 1}, {0.25_fp, 2}, {0.5_fp, 3}, {0.75_fp, 1.5_fp}, {2, 0}};
    for (const auto& [time, value] : points) EXPECT_EQ(curve.evaluate(time), value);
    EXPECT_EQ(FPCurve().evaluate(1), 0);
}

TEST(RNGSession, IsEvenFromTheZeroState) {
    RNGSession session;
    std::array<int, 6> counts{};
    // The bounds come in the wrong order and the upper one is excluded, so draws run from -2 to 3
    // and land in slots 0 to 5. A draw of 4 would make at() throw.
    for (int i = 0; i < 6000; ++i) ++counts.at(session.next(4, -2) + 2);
    EXPECT_THAT(counts, testing::Each(testing::AllOf(testing::Gt(900), testing::Lt(1100))));
    for (int i = 0; i < 1000; ++i) {
        const FP drawn = session.next(FP(3), FP(-1));
        ASSERT_TRUE(drawn >= -1 && drawn < 3);
    }
}

TEST(RNGSession, EveryKindOfDrawAdvancesOnce) {
    RNGSession fraction(7), whole(7), range(7);
    fraction.next();
    // An empty range leaves nothing to choose but must still advance the state, or later draws
    // would depend on the arguments of earlier ones.
    EXPECT_EQ(whole.next(0, 0), 0);
    EXPECT_EQ(range.next(FP(0), FP(0)), 0);
    // Without this, three sessions that never advanced would pass the comparisons below.
    EXPECT_NE(fraction.seed, 7);
    EXPECT_EQ(whole, fraction);
    EXPECT_EQ(range, fraction);
}

} // namespace
} // namespace lockstep
