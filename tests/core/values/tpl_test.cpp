/*
 * Pins down how tuples print, hash, compare and reshape, and how These holds one or both of two
 * values. Many expected results are written as text through toText or format, so a change in
 * printing breaks checks that are about something else. Counted carries a static counter across
 * comparisons, so a test has to reset it before relying on it.
 */
#include "core/values/tpl.h"

#include <gmock/gmock.h>

#include "core/functional/f.h"

namespace qel::lib {
namespace {

using namespace TupleExts;
using namespace TupleGeneratedExts;

TEST(Tpl, PrintsHashesAndOrdersByElement) {
    EXPECT_EQ(toText(F::t(std::shared_ptr<int>(), 5, "a")), "(,5,a)");
    EXPECT_EQ(toText(F::t(1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22)),
              "(1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16,17,18,19,20,21,22)");
    // Both numbers fit a hash that starts at 17 and takes hash * 29 + element: 17 * 29 + 7 = 500.
    // With INT32_MAX the sum leaves the 32-bit range and has to wrap, landing 493 * 29 - 29 =
    // 14268 above INT32_MIN.
    EXPECT_EQ(hashOf(F::t(7)), 500);
    EXPECT_EQ(hashOf(F::t(INT32_MAX, 0)), INT32_MIN + 14268);
    // A plain NAN == NAN is false, yet tuples holding it must compare equal.
    EXPECT_EQ(F::t(NAN, "a"), F::t(NAN, "a"));
    EXPECT_NE(F::t(1, "a"), F::t(1, "b"));
    EXPECT_LT(F::t(0, "z"), F::t(1, "a"));
    // The result is the difference of the first unequal elements, 97 - 99, and not just its sign.
    EXPECT_EQ(F::t(1, 'a').CompareTo(F::t(1, 'c')), -2);
}

/// Equal and ordered by value, and counts how often it was asked.
struct Counted {
    int value = 0;
    static inline int asked = 0;
    // The comma operator counts the call first and then yields the comparison.
    bool Equals(const Counted& other) const { return ++asked, value == other.value; }
    int CompareTo(const Counted& other) const { return ++asked, value - other.value; }
    int GetHashCode() const { return value; }
};

TEST(Tpl, AsksALaterElementOnlyWhenTheEarlierOnesAreEqual) {
    Counted::asked = 0;
    EXPECT_NE(F::t(0, Counted{1}), F::t(1, Counted{1}));
    EXPECT_LT(F::t(0, Counted{2}), F::t(1, Counted{1}));
    EXPECT_EQ(Counted::asked, 0);
    EXPECT_EQ(F::t(1, Counted{1}), F::t(1, Counted{1}));
    EXPECT_GT(F::t(1, Counted{2}), F::t(1, Counted{1}));
    // One Equals from the equality check and one CompareTo from the ordering check; the pairs
    // starting with 0 and 1 added nothing.
    EXPECT_EQ(Counted::asked, 2);
}

TEST(Tpl, Reshapes) {
    EXPECT_EQ(unshift(add(F::t(1), 2), 0), F::t(0, 1, 2));
    EXPECT_EQ(toText(unflatten(F::t(1, 2, 3, 4))), "(((1,2),3),4)");
    EXPECT_EQ(toText(unflatten(F::t(1, 2, 3))), "((1,2),3)");
    EXPECT_EQ(flatten(unflatten(F::t(1, 2, 3))), F::t(1, 2, 3));
    EXPECT_EQ(flatten(F::t(F::t(unflatten(F::t(1, 2, 3, 4)), 5), 6)), F::t(1, 2, 3, 4, 5, 6));
    EXPECT_EQ(map1(toTpl(std::pair(1, 2)), [](int a) { return -a; }), F::t(-1, 2));
    // map1 also accepts a callable over all elements: 1 - 2 replaces the first one.
    EXPECT_EQ(map1(F::t(1, 2), std::minus<int>()), F::t(-1, 2));
    EXPECT_EQ(map2(F::t(1, 2), std::minus<int>()), F::t(1, -1));
}

TEST(These, TransformsOnlyTheSidesPresent) {
    using T = These<int, std::string>;
    const auto describe = [](const T& t) {
        return format("{0} {1} {2} {3} {4}", t, t.withThis(9), t.mapThat([](auto& s) { return s.size(); }),
                      t.flatMapThis([](int a) { return T::This(-a); }), t.getOrElse([](int a) { return toText(a); }));
    };
    EXPECT_EQ(describe(T()), "This(0) This(9) This(0) This(0) 0");
    EXPECT_EQ(describe(F::that<int, std::string>("b")), "That(b) That(b) That(1) That(b) b");
    // flatMapThis returns the lambda's This(-1) and drops b. getOrElse converts the int even
    // though a string is present, hence 1 and not b.
    EXPECT_EQ(describe(F::these(1, "b")), "Both(1, b) Both(9, b) Both(1, 1) This(-1) 1");

    const auto sides = [](const T& t) {
        return format("{0} {1} {2} {3} {4} {5}", t.thisValue(), t.thatValue(), t.bothValue(),
                      t.withThat(std::string("x")),
                      t.flatMapThat([](const std::string& s) { return T::That(s + "!"); }),
                      t.fold([](int) { return "this"; }, [](const std::string&) { return "that"; },
                             [](int, const std::string&) { return "both"; }));
    };
    EXPECT_EQ(sides(T::This(1)), "Some(1) None None This(1) This(1) this");
    EXPECT_EQ(sides(T::That("b")), "None Some(b) None That(x) That(b!) that");
    EXPECT_EQ(sides(F::these(1, "b")), "Some(1) Some(b) Some((1,b)) Both(1, x) That(b!) both");
}

TEST(These, CombinesOptions) {
    const Option<int> none;
    EXPECT_TRUE(These<>::a(none, none).isNone());
    bool mapped = false;
    EXPECT_TRUE(These<>::a(none, none, [&](const These<int, int>&) { return mapped = true; }).isNone());
    EXPECT_FALSE(mapped);
    // asTuple puts a lone value first whichever side it was on, so the result no longer tells This
    // from That.
    EXPECT_EQ(These<>::a(none, some(2), &These<>::asTuple<int>), some(F::t(2, none)));
    EXPECT_EQ(These<>::a(some(1), some(2)).get().bothValue(), some(F::t(1, 2)));
    EXPECT_EQ(These<>::asTuple(F::these(1, 2)), F::t(1, some(2)));
    std::string seen;
    // Both sides are int, so only the stored side can pick the branch, not the argument type.
    TheseBuilderExts::that(3).t<int>().voidFold([&](int) { seen = "this"; }, [&](int) { seen = "that"; },
                                                [&](int, int) { seen = "both"; });
    EXPECT_EQ(seen, "that");
}

} // namespace
} // namespace qel::lib
