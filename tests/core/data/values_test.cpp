/*
 * Pins down the edge behaviour of small value types: ordering, arithmetic, references, durations,
 * ranges, versions, URIs, geometry, identifiers and memoised functions. Many expectations sit on a
 * boundary, such as a 32-bit limit, a NaN, a tie or a leap day. Values are built directly, from
 * JSON through a type's own parser, or from YAML through one shared helper. Tests of random ranges
 * draw a hundred times from a range of two values, so that both ends turn up.
 */
#include <set>

#include <gmock/gmock.h>

#include "core/binary/serializer.h"
#include "core/collections/immutable_dictionary.h"
#include "core/data/duration.h"
#include "core/data/key_code_with_modifiers.h"
#include "core/data/markov.h"
#include "core/data/memo.h"
#include "core/data/numeric.h"
#include "core/data/point2d.h"
#include "core/data/range.h"
#include "core/data/ref.h"
#include "core/data/rng_seeder.h"
#include "core/data/serializable_guid.h"
#include "core/data/shapes.h"
#include "core/data/url.h"
#include "core/data/version_number.h"
#include "core/fields/codecs.h"
#include "core/json/config.h"
#include "core/json/json.h"
#include "core/support/thrown.h"
#include "core/time/date_time.h"
#include "core/time/time_span.h"

namespace qel::lib {
namespace {

using support::items;
using testing::ElementsAre;
using testing::HasSubstr;
using enum CompareResult;

// Goes through the asset reader, not the JSON parsers, so it accepts forms such as "250ms" and
// reports bad input by throwing.
template <class T>
T fromYaml(std::string_view yaml) {
    return readAsset<T>(AssetNode::parse(yaml));
}

TEST(Comparable, OrdersAndPicks) {
    using Pair = Tpl<int, std::string>;
    // NaN gets a fixed place below numbers; with the plain < operator both directions would be
    // false and a sort would have no order.
    EXPECT_EQ(Comparable<>::float_().compare(NAN, 1), LT);
    // Order follows UTF-16 units: the emoji starts with the surrogate D83D, below FFFD. Comparing
    // UTF-8 bytes would give the opposite, F0 against EF.
    EXPECT_EQ(Comparable<>::string_().compare("\U0001F600", "\uFFFD"), LT);
    const auto byNumber = Comparable<Pair>::by([](const Pair& pair) { return pair._1; }, Comparable<>::integer());
    const auto both = Comparable<>::tpl(Comparable<>::integer(), Comparable<>::string_());
    const std::vector<Pair> pairs{{3, "a"}, {1, "b"}, {1, "c"}, {3, "d"}};
    // Both pairs have the number 1. On such a tie the two-argument min returns its second
    // argument, while min over a list, below, keeps the first one it met, "b".
    EXPECT_EQ(byNumber.min(pairs[1], pairs[2])._2, "c");
    // The numbers tie, so the second ordering decides: (1, b) is below (1, c), and the inverse
    // turns that into GT.
    EXPECT_EQ(byNumber.and_(both.inverse()).compare(pairs[1], pairs[2]), GT);
    EXPECT_EQ(ComparableOps::min(pairs, byNumber).get()._2, "b");
    EXPECT_EQ(ComparableOps::maxBy(pairs, Comparable<>::integer(), [](const Pair& pair) { return pair._1; }).get()._2,
              "a");
    // each operator against a smaller, an equal and a larger right side
    const std::pair<Operator, std::array<bool, 3>> operators[] = {
        {Operator::Less, {false, false, true}},    {Operator::LessOrEqual, {false, true, true}},
        {Operator::Equals, {false, true, false}},  {Operator::GreaterOrEqual, {true, true, false}},
        {Operator::Greater, {true, false, false}},
    };
    for (const auto& [op, expected] : operators) {
        for (int right = 1; right <= 3; ++right) {
            EXPECT_EQ(OperatorUtils::compare(op, 2, right), expected[right - 1]) << toText(op) << " " << right;
        }
    }
    // A value outside the enum throws instead of falling through to some default answer.
    EXPECT_THROW(OperatorUtils::compare(Operator(9), 2, 2), ArgumentOutOfRangeException);
}

TEST(Numeric, NeverFails) {
    EXPECT_EQ(Numeric<>::integer().div(5, 0), 0);
    // The true quotient, 2147483648, doesn't fit an int, and the built-in division would be
    // undefined here; the result wraps back to INT32_MIN.
    EXPECT_EQ(Numeric<>::integer().div(INT32_MIN, -1), INT32_MIN);
    EXPECT_EQ(NumericOps::subtrAction(Numeric<>::uInteger(), 0, 1), UINT32_MAX);
    EXPECT_EQ(NumericOps::add(Numeric<>::integer(), 5, 3), 8);
    EXPECT_EQ(Numeric<>::integer().add(INT32_MAX, 1), INT32_MIN);
    EXPECT_EQ(Numeric<>::integer().div(-7, 2), -3);
    // Wraps modulo 65536: 70000 - 65536 = 4464.
    EXPECT_EQ(Numeric<>::ushort_().fromInt(70'000), 4'464);
    EXPECT_EQ(Numeric<>::flt().div(1, 0), INFINITY);
    EXPECT_EQ(Numeric<>::dbl().div(3, 4), 0.75);
    // Both factors promote to int, where 65535 * 65535 overflows, so the product has to be formed
    // in an unsigned type before it is cut to 16 bits.
    EXPECT_EQ(Numeric<>::ushort_().mult(65535, 65535), 1);
    // Compare returns the difference, not just a sign, so callers may test it against 0 but not
    // against -1 or 1.
    EXPECT_EQ(Numeric<>::ushort_().Compare(0, 65535), -65535);
    EXPECT_FALSE(Numeric<>::flt().eql(NAN, NAN));
    // Ordering and equality disagree about NaN: compare calls two NaNs level although eql denies
    // that they are equal.
    EXPECT_EQ(Numeric<>::flt().compare(NAN, NAN), EQ);
    EXPECT_EQ(Price::numeric().div({7}, {0}).cents, 0);
    // Dividing a duration by zero saturates, unlike the integer and price divisions, which give 0.
    EXPECT_EQ(Duration::numeric().div(Duration(7), Duration()).millis(), INT32_MAX);
}

TEST(Ref, ViewsReachTheSameCell) {
    int built = 0;
    const auto cell = Ref<>::a(1);
    const auto lazy = Ref<>::lazy([&] { return ++built, cell; });
    // The way back returns an option, and none means the write is dropped. Setting 8 stores 4 in
    // the cell; setting 7 is odd, so the cell keeps 4.
    const auto doubled = lazy.map([](int n) { return n * 2; }, [](int n) { return some(n / 2).filter(n % 2 == 0); });
    EXPECT_EQ(built, 0);
    doubled.setValue(8);
    doubled.setValue(7);
    EXPECT_EQ(cell.mapVal([](int n) { return -n; }).value(), -4);
    EXPECT_EQ(format("{0} {1}", lazy, doubled), "SimpleRef(4) λRef(8)");
    // Two writes and the formatting all went through the lazy view, yet its builder ran once.
    EXPECT_EQ(built, 1);
    const auto tenths = cell.map([](int n) { return n * 10; }, [](int n) { return n / 10; });
    tenths.setValue(50);
    EXPECT_EQ(cell.value(), 5);

    KestrumRef held(&built);
    held.Dispose();
    EXPECT_EQ(held.ToString(), "KestrumRef()");
}

TEST(Duration, RoundsWrapsAndSaturates) {
    // Halves go to the even second: 2.5 gives 2 and -1.5 gives -2.
    EXPECT_EQ(Duration(2500).secondsInt(), 2);
    EXPECT_EQ(Duration(-1500).secondsInt(), -2);
    // Scaling cuts 1.5 down to 1, whereas fromSeconds with a float, further down, rounds 1.9 up to
    // 2.
    EXPECT_EQ((Duration(3) * 0.5f).millis(), 1);
    // Whole seconds wrap: 2147484000 - 4294967296 = -2147483296. The float route in the next check
    // saturates instead.
    EXPECT_EQ(Duration::fromSeconds(2'147'484).millis(), -2'147'483'296);
    EXPECT_EQ(DurationExts::days(1e9f).millis(), INT32_MAX);
    EXPECT_EQ(Duration(TimeSpan(19'999)).millis(), 1);
    // Minutes don't roll over into hours: 3725 s is 62 min 5 s.
    EXPECT_EQ(Duration(3'725'000).toMinSecString(), "62:05");
    EXPECT_EQ(Duration(59'999).toMinSecString(), "0:59");
    EXPECT_EQ(Duration::fromSeconds(0.0019f).millis(), 2);
    EXPECT_EQ(Duration(1).toTimeSpan().ticks(), 10'000);
    Rng rng(Rng::Seed(7));
    std::set<int> drawn;
    for (int i = 0; i < 100; ++i) drawn.insert(DurationRange(Duration(500), Duration(501)).random(rng).millis());
    EXPECT_THAT(drawn, ElementsAre(500, 501));
    // A reversed range is parsed as it stands, with its ends neither swapped nor refused.
    EXPECT_EQ(DurationRange::parser()({}, Json::Deserialize("[300, 100]")).rightOrThrow(),
              DurationRange(Duration(300), Duration(100)));
    EXPECT_EQ(TimeoutException(Duration(1500)).message(), "Timed out: Duration(1500ms)");
    // Little-endian, four bytes: 258 is 1 * 256 + 2, so the 2 comes first.
    EXPECT_THAT(Duration::serializedRW().toBytes(Duration(258)), ElementsAre(2, 1, 0, 0));
    EXPECT_EQ(fromYaml<DurationRange>("[250ms, 1.5min]").asString(), "[Duration(250ms)..Duration(90000ms)]");
    // A bare number has no unit, and the asset reader refuses to assume one.
    EXPECT_THROW(fromYaml<Duration>("5"), AssetException);
    EXPECT_THAT(DurationRange::parser()({}, Json::Deserialize("[1]")).leftOrThrow().ToString(),
                HasSubstr("but it had 1"));
}

TEST(Range, IncludesBothEnds) {
    // The upper end is the largest int, so the walk must stop before stepping past it; a plain
    // loop on i <= to would overflow and not end.
    EXPECT_THAT(items(Range(INT32_MAX - 1, INT32_MAX)), ElementsAre(INT32_MAX - 1, INT32_MAX));
    EXPECT_THAT(items(URange(UINT32_MAX, UINT32_MAX)), ElementsAre(UINT32_MAX));
    EXPECT_THAT(items(Range(9, 5)), ElementsAre());
    EXPECT_THAT(items(FRange(1, 2).by(0.5f)), ElementsAre(1, 1.5f, 2));
    // 55% of the way from 0 to 10 is 5.5, cut to 5.
    EXPECT_EQ(Range(0, 10)[Percentage(0.55f)], 5);
    EXPECT_EQ(URange(3, 10)[Percentage(-1)], 3u);
    // Reading a reversed range succeeds; the complaint comes from validation, which is a separate
    // step.
    EXPECT_THAT(fromYaml<Range>("[5, 3]").onObjectValidate(), ElementsAre("Expected from (5) to be <= to (3)"));
    EXPECT_THAT(Range(5, 5).onObjectValidate(), ElementsAre());
    // Sharing the single value 20 is enough to overlap, since both ends belong to the range.
    EXPECT_TRUE(URange(10, 20).overlaps(URange(20, 30)));
    EXPECT_TRUE(URange(10, 20).overlaps(URange(0, 10)));
    EXPECT_FALSE(URange(10, 20).overlaps(URange(21, 30)));
    EXPECT_EQ(URange::parser()({}, Json::Deserialize("[1, 2]")).rightOrThrow(), URange(1, 2));
    std::set<int> drawn;
    // Counting the values as to + 1 - from would overflow at this upper end, so the draw has to
    // avoid that sum.
    for (int i = 0; i < 100; ++i) drawn.insert(Range(INT32_MAX - 1, INT32_MAX).random());
    EXPECT_THAT(drawn, ElementsAre(INT32_MAX - 1, INT32_MAX));
}

TEST(Quantities, HaveTheirTexts) {
    EXPECT_EQ(format("{0} {1} {2} {3}", Price{199}, Price{-150}, Size{3, 4}, KestrumMeters{2} * 3 + KestrumMeters{1}),
              "Price(1.99) Price(-1.5) Size[3x4] KestrumMeters(meters: 7)");
    EXPECT_EQ(Percentage(NAN), Percentage(NAN));
    // The two zeros are equal, so they must also hash alike, although their bits differ; otherwise
    // hashed lookups would miss.
    EXPECT_EQ(Percentage(0), Percentage(-0.0f));
    EXPECT_EQ(hashOf(Percentage(0)), hashOf(Percentage(-0.0f)));
    EXPECT_NE(hashOf(Size{3, 4}), hashOf(Size{4, 3}));
    EXPECT_EQ(Price::numeric().mult({3}, {4}).cents, 12);
    const DateTime birth(2000, 2, 29);
    // Someone born on 29 February hasn't yet turned 18 on 28 February 2018. One day before the
    // birth, in the last case, counts as -1 rather than 0.
    EXPECT_EQ(Age::calculate(birth, DateTime(2018, 2, 28)).ToString(), "Right(Age(17))");
    EXPECT_EQ(Age::calculate(birth, DateTime(2004, 2, 29)).ToString(), "Right(Age(4))");
    EXPECT_EQ(Age::calculate(birth, DateTime(2000, 2, 28)).ToString(), "Left(Player age is negative: -1)");
}

TEST(VersionNumber, ParsesAndOrders) {
    // A lone "7" gets minor 0 and its separator spelt out, while a missing third part is left out.
    // With two bad parts the minor one is reported.
    const std::pair<const char*, const char*> cases[] = {
        {"7", "Right(VersionNumber[7.0,sep=.])"},
        {" 1.2.3", "Right(VersionNumber[1.2.3])"},
        {"1.2", "Right(VersionNumber[1.2])"},
        {"1.x.y", "Left(Can't parse '1.x.y' as version number with separator '.' (minor): cannot parse as uint: 'x')"},
        {"1.2.3.4", "Left(Can't parse '1.2.3.4' as version number with separator '.': too many parts!)"},
    };
    for (const auto& [text, expected] : cases) EXPECT_EQ(VersionNumber::parseString(text).ToString(), expected);
    const VersionNumber version{1, 10, 0};
    EXPECT_EQ(version.CompareTo({1, 9, 5}), 1);
    // Comparison ignores the separator, but addition insists that both sides have the same one.
    EXPECT_EQ(version.CompareTo(version.withSeparator('-')), 0);
    EXPECT_THROW(version + version.withSeparator('-'), ArgumentException);
    EXPECT_EQ((VersionNumber{1, 2, 3} + VersionNumber{1, 1, 1}).asString(), "2.3.4");
}

TEST(Url, JoinsAndNormalises) {
    // Joining avoids doubling a slash that ends the left side, but leaves one that starts the
    // right side, hence "//c".
    EXPECT_EQ((Url("a/") / "b" / "/c").url(), "a/b//c");
    EXPECT_EQ((Url("a") + Url("b")).url(), "ab");
    // The leading blank and the default port go, scheme and host become lower case, and the empty
    // path becomes "/". User name, query and fragment keep their case.
    EXPECT_EQ(Uri(" HTTPS://Me@Example.COM:443?Q#F").ToString(), "https://Me@example.com/?Q#F");
    EXPECT_EQ(Uri("http://[::1]:81/x").port(), 81);
    // In order: empty, no scheme, scheme starting with a digit, no host, port not a number, port
    // above 65535, unclosed bracket, line break in the path.
    for (const auto* bad :
         {"", "a/b", "1a:b", "http://", "http://a:x", "http://a:65536", "http://[a", "http://a/\r\nb"}) {
        EXPECT_THROW(Uri{bad}, UriFormatException) << bad;
    }
}

TEST(Geometry, ListsPointsAndMeasuresZones) {
    // y runs fastest. The list takes in 9 and 10 on both axes but not 11.
    EXPECT_EQ(exts::IEnumerableExts::mkString(PointBounds{{10, 10}, {1, 1}}, ""), "(9,9)(9,10)(10,9)(10,10)");
    EXPECT_TRUE(items(PointBounds{{}, {2, 0}}).empty());
    EXPECT_EQ(items(Point2D().around(1)).size(), 9u);
    EXPECT_TRUE(Circle::unitPoints(4)[1] == Vector2(0, 1));
    // Width 2, from the origin, turned by 90 degrees and 10 long: it points straight up, with x
    // from -1 to 1 and y from 0 to 10.
    const Zone zone(2, {}, 90, 10);
    EXPECT_TRUE(zone.rect.lowerLeft == Vector2(-1, 0));
    EXPECT_TRUE(zone.rect.lowerRight == Vector2(1, 0));
    EXPECT_TRUE(zone.rect.upperLeft == Vector2(-1, 10));
    EXPECT_TRUE(zone.rect.upperRight == Vector2(1, 10));
    EXPECT_NE(zone.rect, (Rect_Vector2{zone.rect.lowerLeft, zone.rect.lowerRight, zone.rect.upperLeft, {}}));
    const Point2D point(3, -1);
    EXPECT_EQ(format("{0} {1} {2} {3}", point.up(), point.down(), point.left(), point.right()),
              "(3,0) (3,-2) (2,-1) (4,-1)");
    EXPECT_EQ(Rect_Vector2(Rect_Vector3(zone.rect)), zone.rect);
    EXPECT_FLOAT_EQ(zone.percentage({0, 5}), 0.5f);
    // Halfway up but beyond x = 1, so it is outside the zone and gets 0, not 0.5.
    EXPECT_EQ(zone.percentage({2, 5}), 0);
}

TEST(SerializableGUID, SplitsIntoHalves) {
    const auto guid = fromYaml<SerializableGUID>("a0b1c2d3-e4f5-a6b7-c8d9-eafbfcfdfeff");
    // The first three groups are read as numbers and stacked from the lowest bits up, so a0b1c2d3
    // ends the first half. The last eight bytes are little-endian, so c8 ends the second.
    EXPECT_EQ(guid, fromYaml<SerializableGUID>("{_long1: 0xa6b7e4f5a0b1c2d3, _long2: 0xfffefdfcfbead9c8}"));
    EXPECT_EQ(guid.GUID(), "a0b1c2d3-e4f5-a6b7-c8d9-eafbfcfdfeff");
}

TEST(KeyCodeWithModifiers, NeedsOnlyItsOwnModifiers) {
    struct Keys {
        std::set<KeyCode> held;
        bool getKey(KeyCode key) const { return held.contains(key); }
    };
    // The last flag asks for control, and either side's key will do. The extra shift that is held
    // doesn't spoil the match.
    const KeyCodeWithModifiers shortcut(KeyCode::A, false, false, true);
    EXPECT_TRUE(shortcut.getKey(Keys{{KeyCode::A, KeyCode::RightControl, KeyCode::LeftShift}}));
    EXPECT_FALSE(shortcut.getKey(Keys{{KeyCode::A, KeyCode::LeftShift}}));
    const KeyCodeWithModifiers shifted(KeyCode::A, true);
    EXPECT_TRUE(shifted.getKey(Keys{{KeyCode::A, KeyCode::RightShift}}));
    EXPECT_FALSE(shifted.getKey(Keys{{KeyCode::A, KeyCode::RightControl}}));
}

TEST(RngSeeder, StartsWithItsOwnSeed) {
    RngSeeder seeder(Rng::Seed(7));
    Rng rng(Rng::Seed(7));
    EXPECT_EQ(seeder.nextSeed(), Rng::Seed(7));
    // The first seed is the seeder's own; later ones are drawn from a generator started with it.
    // The argument receives the advanced state.
    EXPECT_EQ(seeder.nextSeed(), Rng::Seed(rng.nextULong(rng)));
}

TEST(Memo, RunsOnceForEachKeyAndMayRecurse) {
    int calls = 0;
    // The function refers to the memo being constructed, which works because it first runs on a
    // lookup. Inner lookups add entries while an outer one is still being computed.
    Memo<int, std::int64_t> fibonacci(
        [&](int n) -> std::int64_t { return ++calls, n < 2 ? n : fibonacci[n - 1] + fibonacci[n - 2]; });
    EXPECT_EQ(fibonacci[50], 12'586'269'025);
    // One call for each n from 0 to 50; plain recursion would need billions.
    EXPECT_EQ(calls, 51);
    auto once = Once<>::from<int>().to([&](int) { return ++calls; });
    EXPECT_EQ(once.run(1), once.run(1));
}

TEST(MarkovState, StepsByWeight) {
    using State = MarkovState<int>;
    const auto last = State::a(2, Lazy::a([] { return State::Transitions(); }));
    // The weight of 0 keeps the null state from being drawn, so the step must lead to last.
    // Transitions are lazy, so a state can be built before they are.
    const auto first = State::a(1, Lazy::a([&] { return State::Transitions{{last, 1}, {nullptr, 0}}; }));
    EXPECT_EQ(first->next(), last);
    EXPECT_EQ(THROWN(Exception, last->next()), "#get on None!");
}

TEST(FieldCodec, ReadsTheLibrarysCollections) {
    const auto map = fromYaml<ImmutableDictionary<std::string, ImmutableList<int>>>("{b: [1, 2], a: []}");
    std::decay_t<decltype(map)> copy;
    copyFields(map, copy);
    // Keys keep the order of the text, b before a; they aren't sorted.
    EXPECT_THAT(copy.keys(), ElementsAre("b", "a"));
    EXPECT_THAT(copy.at("b").items(), ElementsAre(1, 2));
}

} // namespace
} // namespace qel::lib
