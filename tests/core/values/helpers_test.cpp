/*
 * Checks the random generator, clamped conversions, decimal comparison, checked casts and
 * canonical texts. The generator is compared with exact numbers, so any change to its sequence
 * fails here, not only a value out of range. The other tests feed boundary values, where a plain
 * cast or comparison would overflow, round differently or accept the wrong type.
 */
#include <cmath>

#include <gmock/gmock.h>

#include "core/support/thrown.h"
#include "core/text/str.h"
#include "core/values/cast.h"
#include "core/values/clamp.h"
#include "core/values/decimal.h"
#include "core/values/rng.h"

namespace qel::lib {
namespace {

using namespace exts;

TEST(Rng, DrawsThePinnedNumbers) {
    // `one` is const and each draw hands the following generator out separately, so the draws from
    // `one` below all start at seed 1.
    const Rng one(Rng::Seed(1));
    Rng next = one;
    // The generator is its own output here, so writing the next state must not disturb the draw.
    EXPECT_EQ(next.nextULong(next), 0x47E4CE4B896CDD1Du);
    EXPECT_EQ(toText(next), "Rng(Seed(33554433))");
    // The lower half of the output above, 0x896CDD1D, read as a signed number; unsigned it is
    // 2305613085.
    EXPECT_EQ(one.nextInt(next), -1989354211);
    EXPECT_FLOAT_EQ(one.nextFloat(next), 0.28083506f);
    // Both ends are included: 10 + 2305613085 % 10 is 15.
    EXPECT_EQ(one.nextIntInRangeT(10, 19), std::pair(next, 15));
    // The range holds 2^32 numbers, a count that does not fit 32 bits: INT32_MIN + 2305613085 is
    // 158129437.
    EXPECT_EQ(one.nextIntInRange(INT32_MIN, INT32_MAX, next), 158129437);
    EXPECT_EQ(one.nextUIntInRangeT(0, UINT32_MAX).second, 2305613085u);
    EXPECT_EQ(one.nextUIntInRangeT(1, 7).second, 1 + 2305613085u % 7);
    EXPECT_EQ(THROWN(ArgumentOutOfRangeException, Rng().nextULongT()), "seed: seed can't be 0!");
    EXPECT_EQ(THROWN(ArgumentOutOfRangeException, Rng::seedFrom(DateTime())), "seed: seed can't be 0!");
}

// The output is rounded to a double and then to a float: from 0xFFFFFF7FFFFFFC00 up that gives exactly 1.
TEST(Rng, AFloatReachesOneFromItsStatedOutputUp) {
    // Halfway between the last float below 1 and 1 lies 0xFFFFFF8000000000. The first output is
    // half a double step below that, rounds up to it and then on to 1; the second, one less, does
    // not. A drawn float can therefore equal 1.
    const struct {
        std::uint64_t seed, output;
        float drawn;
    } cases[] = {{7828545420115243791u, 0xFFFFFF7FFFFFFC00u, 1.f},
                 {5496796808998871100u, 0xFFFFFF7FFFFFFBFFu, 1.f - 0x1p-24f}};
    for (const auto& c : cases) {
        const Rng rng(Rng::Seed(c.seed));
        Rng next;
        ASSERT_EQ(rng.nextULong(next), c.output);
        EXPECT_EQ(rng.nextFloat(next), c.drawn) << c.seed;
    }
}

TEST(Rng, WideRangesStayWithinTheirEnds) {
    Rng rng(Rng::Seed(1));
    EXPECT_EQ(rng.nextIntInRangeT(0, INT32_MAX).second, 158129437);
    EXPECT_EQ(rng.nextIntInRangeT(1, 0).second, -1989354210);
    // Ends in the wrong order are not refused: this is 5 - 1989354211.
    EXPECT_EQ(rng.nextIntInRangeT(5, 0).second, -1989354206);
    // The range holds 2,400,000,001 numbers, more than an int can count.
    for (int i = 0; i < 100; ++i)
        EXPECT_LE(std::abs(rng.nextIntInRange(-1'200'000'000, 1'200'000'000, rng)), 1'200'000'000);
}

TEST(Clamping, TakesTheNearestEnd) {
    EXPECT_EQ(Int32Exts::toShortClamped(-40000), -32768);
    EXPECT_EQ(UIntExts::toIntClamped(UINT32_MAX), INT32_MAX);
    EXPECT_EQ(Int32Exts::toUShortClamped(70000), 65535);
    EXPECT_EQ(Int32Exts::toUShortClamped(-1), 0);
    EXPECT_EQ(Int32Exts::toUIntClamped(-1), 0u);
    EXPECT_EQ(UShortExts::toByteClamped(256), 255);
    EXPECT_TRUE(Int32Exts::isValidIndex(4, 5));
    EXPECT_FALSE(Int32Exts::isValidIndex(5, 5) || Int32Exts::isValidIndex(0, 0) || Int32Exts::isValidIndex(-1, 5));
    EXPECT_EQ(FloatExts::toByteClamped(254.9f), 254);
    // Ties go to the even neighbour, and 2^31 is the first float too large for an int.
    const std::pair<float, int> rounded[] = {
        {2.5f, 2}, {-1.5f, -2}, {0x1p31f, INT32_MAX}, {-3e9f, INT32_MIN}, {NAN, 0}};
    for (const auto& [number, expected] : rounded) EXPECT_EQ(FloatExts::roundToIntClamped(number), expected);
    // Nothing is clamped: 15 lies 1.5 times along 0 to 10, hence 100 + 1.5 * 100.
    EXPECT_EQ(FloatExts::remap(15, 0, 10, 100, 200), 250);
    // 0 / -1 would give a negative zero.
    EXPECT_FALSE(std::signbit(FloatExts::remap01(1, 1, 0)));
}

TEST(Decimal, ComparesByValue) {
    EXPECT_EQ(Decimal(150, 2), Decimal(15, 1));
    EXPECT_EQ(hashOf(Decimal(150, 2)), hashOf(Decimal(15, 1)));
    EXPECT_EQ(Decimal(-2).CompareTo(Decimal(-15, 1)), -1);
    // The largest 96-bit number with 28 decimals is about 7.92. Written with as many decimals, 8
    // no longer fits 96 bits.
    EXPECT_EQ(Decimal(UINT64_MAX, UINT32_MAX, false, 28).CompareTo(Decimal(8)), -1);
    EXPECT_EQ(toText(Decimal(-5, 2)), "-0.05");
}

// The virtual destructor makes the type polymorphic, so that a cast can ask for the real type.
struct Shape {
    virtual ~Shape() = default;
    std::string asString() const { return "shape"; }
};
struct Circle : Shape {};

TEST(Cast, PassesOnlyTheRightType) {
    const std::shared_ptr<Shape> circle = std::make_shared<Circle>();
    EXPECT_EQ(AnyExts::cast(circle).to<std::shared_ptr<Circle>>(), circle);
    Shape plain;
    EXPECT_THROW(AnyExts::cast(&plain).to<Circle*>(), InvalidCastException);
    const auto number = AnyExts::cast(std::any(std::uint64_t{5}));
    EXPECT_EQ(number.toE<std::uint64_t>().rightOrThrow(), 5u);
    // The held type must match exactly: 5 would fit the signed type, yet the cast is refused.
    EXPECT_EQ(number.toE<std::int64_t>().leftOrThrow(),
              format("Can't cast {0} (value='5') to {1}", typeid(std::any), typeid(std::int64_t)));
    EXPECT_THAT(AnyExts::cast(std::any()).toE<int>().leftOrThrow(), testing::HasSubstr("(value='<null>')"));
    EXPECT_EQ(NullableExts::toOption(NullableExts::map(std::optional(5), 2, std::minus<int>())), some(3));
    int value = 7;
    EXPECT_FALSE(NullableExts::valueOut(std::optional<int>(), value));
    EXPECT_EQ(value, 0);
    EXPECT_TRUE(NullableExts::valueOut(std::optional(4), value));
    EXPECT_EQ(value, 4);
}

TEST(Str, GivesCanonicalTexts) {
    // A bool is written in lower case here, unlike the "True" of toText.
    EXPECT_EQ(Str<>::s(true) + Str<>::s("x") + Str<>::s(std::uint8_t{65}) + Str<>::s(Shape()), "truex65shape");
    EXPECT_EQ(Str<>::s(-5) + " " + Str<>::s(UINT32_MAX) + " " + Str<>::s(INT64_MIN),
              "-5 4294967295 -9223372036854775808");
    const Str<>::LambdaStr<Shape> outside([](const Shape&) { return "outside"; });
    // A text function given for the base also takes a Circle and goes before its own asString.
    EXPECT_EQ(Str<>::s(Circle(), outside), "outside");
}

} // namespace
} // namespace qel::lib
