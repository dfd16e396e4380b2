/*
 * Pins the text layer: placeholder formatting, number patterns, names of types and enumerations,
 * and the equality, hash and text that a record takes from its fields. Region and Ping, declared
 * first, serve several of the tests as subjects. The remaining tests fix how exceptions are
 * written and what the arithmetic helpers return where plain C++ operators would be undefined.
 */
#include "core/text/format.h"

#include <optional>

#include <gmock/gmock.h>

#include "core/base.h"

namespace qel::lib {
namespace {

// The gap before 4 leaves numbers without a name, and `default_` is written without its
// underscore, since `default` is a keyword.
enum class Region { eu, us = 4, default_ };
QEL_ENUM_NAMES(Region, eu, us, default_)

struct Ping {
    enum class Kind : std::uint8_t { Udp, Tcp };
    QEL_NESTED_ENUM_NAMES(Kind, Udp, Tcp)

    Region code{};
    float ms = 0;
    QEL_RECORD(Ping, code, ms)
};

TEST(Format, FillsPlaceholdersWithoutReadingWhatItInserts) {
    // The inserted "{0}" is not expanded again. Doubled braces give one brace, a width of 4 aligns
    // right and -4 left, and the spare argument is ignored.
    EXPECT_EQ(format("{1}{{{0}}} {0,4}|{0,-4}|", 7, "{0}", "unused"), "{0}{7}    7|7   |");
    // A byte prints as a number but a char as a character; an empty pointer or optional prints
    // nothing.
    EXPECT_EQ(format("{0} {1} {2} [{3}{4}] {5}", true, std::uint8_t{65}, 'x', std::shared_ptr<int>(),
                     std::optional<int>(), Ping::Kind::Tcp),
              "True 65 x [] Tcp");
    for (const char* bad : {"{", "}", "{1}", "{-1}", "{x}", "{0,y}", "{0:Q}"}) {
        EXPECT_THROW(format(bad, 1), FormatException) << bad;
    }
}

TEST(Format, WritesNumbersByPattern) {
    // Halves round away from zero on the decimal digits: 2.675 gives 2.68, although the stored
    // double lies slightly below it. A negative number that rounds to zero loses its sign, and
    // 9.996 carries into a new digit.
    const struct {
        double value;
        const char* pattern;
        const char* text;
    } cases[] = {
        {0.5, "", "0.5"},
        {100, "", "100"},
        {1e20, "", "1E+20"},
        {1e-5, "", "1E-05"},
        {0, "", "0"},
        {2.675, "F2", "2.68"},
        {-0.004, "F2", "0.00"},
        {9.996, "F2", "10.00"},
        {0.5, "F0", "1"},
        {0.04, "0", "0"},
        {-1234567, "n0", "-1,234,567"},
        {7, "00", "07"},
        {1.50, "0.##", "1.5"},
        {0.256, "0.#%", "25.6%"},
        {1234.5, "G3", "1.23E+03"},
        {NAN, "F2", "NaN"},
        {-INFINITY, "", "-Infinity"},
        {5, "  ", "  "},
        {0, "P0", "0 %"},
    };
    for (const auto& [value, pattern, text] : cases) {
        EXPECT_EQ(toText(value, pattern), text) << value << " " << pattern;
    }
    // D3 counts digits without the sign, and negative numbers show their two's complement bits in
    // hexadecimal.
    EXPECT_EQ(format("{0} {1:X4} {2:x} {3:D3} {4:00}", 0.1f, 255, -1, -5, 0), "0.1 00FF ffffffff -005 00");
}

TEST(Format, NamesTypesAndEnumerations) {
    EXPECT_EQ((typeName<Either<Unit, Unit>>()),
              "qel.lib.functional.Either`2[qel.lib.functional.Unit,qel.lib.functional.Unit]");
    EXPECT_EQ(typeName<Option<Option<std::string>>>(),
              "qel.lib.functional.Option`1[qel.lib.functional.Option`1[string]]");
    EXPECT_EQ(typeName<Ping::Kind>(), "qel.lib.Ping+Kind");
    EXPECT_EQ(shortTypeName<Option<Ping::Kind>>(), "Option");
    // No enumerator has the value 9, so the number itself is printed.
    EXPECT_EQ(format("{0} {1}", Region::default_, Region{9}), "default 9");
    EXPECT_EQ(parseEnum<Region>("us"), some(Region::us));
    EXPECT_EQ(parseEnum<Region>("US"), None);
}

TEST(Record, TakesEqualityHashAndTextFromItsFields) {
    EXPECT_EQ(toText(some(Ping{Region::eu, 48})), "Some(Ping(code: eu, ms: 48))");
    // Field equality takes NaN as equal to itself, unlike the == of floats.
    EXPECT_EQ((Ping{Region::us, NAN}), (Ping{Region::us, NAN}));
    EXPECT_NE((Ping{Region::us, 1}), (Ping{Region::us, 2}));
    // `us` is 4, and -0.0f adds nothing although its bits are not all zero.
    EXPECT_EQ(hashOf(Ping{Region::us, -0.0f}), 4 * 397);
}

TEST(Exception, TextNamesTheTypeAndTheInnerError) {
    const InvalidOperationException error("outer", std::make_exception_ptr(std::runtime_error("inner")));
    EXPECT_EQ(toText(std::make_exception_ptr(error)),
              "qel.lib.InvalidOperationException: outer ---> std.runtime_error: inner");
    EXPECT_THROW(checkIndex(-1, 3), IndexOutOfRangeException);
    EXPECT_THROW(checkIndex(3, 3), IndexOutOfRangeException);
}

TEST(Numbers, EdgesAreDefined) {
    // The true quotient, 2147483648, does not fit an int.
    EXPECT_EQ(safeDivide(INT32_MIN, -1), INT32_MIN);
    EXPECT_EQ(safeRemainder(INT32_MIN, -1), 0);
    EXPECT_EQ(safeRemainder(7, 0), 7);
    EXPECT_EQ(saturatingCast<int>(NAN), 0);
    EXPECT_EQ(saturatingCast<std::int64_t>(1e30), INT64_MAX);
    // A tie goes to the even neighbour, 2 rather than 3.
    EXPECT_EQ(roundHalfEven(2.5), 2);
}

} // namespace
} // namespace qel::lib
