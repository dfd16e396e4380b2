/*
 * Exercises helpers over sequences, lists, arrays, dictionaries, sets, options and enums, on
 * ordinary input and on empty or failing input. Three promises recur: lazy sequences do no work
 * until walked, callbacks run only where their result is needed, and random helpers use up a fixed
 * number of draws. Callbacks that count or fail when called check the first two. For the third, a
 * second generator is kept in step with the first and the two are compared, so changing the number
 * of draws breaks a test even if the results still look random.
 */
#include "core/exts/collection_exts.h"

#include <gmock/gmock.h>

#include "core/data/comparable.h"
#include "core/exts/dictionary_exts.h"
#include "core/exts/enum_utils.h"
#include "core/exts/value_exts.h"
#include "core/record.h"
#include "core/support/thrown.h"

namespace qel::lib {
namespace {

using namespace Extensions;
using support::items;
using testing::ElementsAre;
using testing::UnorderedElementsAre;
using Ints = std::vector<int>;

constexpr auto isEven = [](int n) { return n % 2 == 0; };
constexpr auto negated = [](int n) { return -n; };

// Returns the same starting state at each call, so two generators made here give the same draws
// until one is used more than the other.
Rng seeded() { return Rng(Rng::Seed(5)); }

TEST(SequenceExts, SearchesAndGathers) {
    using namespace IEnumerableExts;
    const Ints numbers{1, 2, 3, 4};
    int read = 0;
    // The mapping counts what is pulled through it: the search must stop at 2, after two reads.
    EXPECT_EQ(find(lazily(numbers).map([&](int n) { return ++read, n; }), isEven), some(2));
    EXPECT_EQ(read, 2);
    // find hands back the element that matched, 3, while collectFirst hands back what the function
    // made of it, -3.
    EXPECT_EQ(find(numbers, negated, -3), some(3));
    EXPECT_EQ(collectFirst(numbers, negated, -3), some(-3));
    EXPECT_FALSE(findOut(numbers, 9, std::equal_to(), read));
    // The counter held 2 before the failed search, so 0 shows that the output is overwritten even
    // when nothing is found.
    EXPECT_EQ(read, 0);
    // The callback takes element, sum, index: 1*0 + 2*1 + 3*2 + 4*3 = 20.
    EXPECT_EQ(Aggregate(numbers, 0, [](int n, int sum, int index) { return sum + n * index; }), 20);
    EXPECT_EQ(partition(numbers, isEven), (Partitioned<int>{{2, 4}, {1, 3}}));
    EXPECT_EQ(toHashSet(Ints{1, 1}).size(), 1u);
    EXPECT_EQ(headOption(numbers), some(1));
    EXPECT_TRUE(headOption(Ints{}).isNone());
    EXPECT_EQ(GenerationAttributes::Helpers::enumerableToString(numbers), "1, 2, 3, 4");
    auto rng = seeded();
    EXPECT_EQ(takeRandomly(numbers, 1, rng).size(), 1u);
    EXPECT_EQ(takeRandomly(numbers, 0, rng).size(), 0u);
}

TEST(SequenceExts, LazySequencesStartOverAtEveryWalk) {
    using namespace IEnumerableExts;
    int calls = 0;
    // The function runs once per distinct element, yet duplicates stay in the output. Its results
    // are remembered within one walk: two walks over two distinct values make the 4 calls counted
    // below.
    const auto distinct = mapDistinct(Ints{1, 2, 1}, [&](int n) { return ++calls, -n; });
    EXPECT_EQ(calls, 0);
    EXPECT_THAT(items(distinct), ElementsAre(-1, -2, -1));
    EXPECT_THAT(items(zipWithIndex(distinct)).back(), (Tpl<int, int>{-1, 2}));
    EXPECT_EQ(calls, 4);

    EXPECT_THAT(items(Concat(Except(Ints{1, 2, 1}, 1), some(7))), ElementsAre(2, 7));
    EXPECT_THAT(items(Concat3(std::vector{0.5}, Ints{1})), ElementsAre(0.5, 1));
    EXPECT_THAT(items(flatten(std::vector<Ints>{{1, 2}, {}, {3}})), ElementsAre(1, 2, 3));
    EXPECT_THAT(items(flatten(std::vector<Option<int>>{None, some(2)})), ElementsAre(2));
    EXPECT_EQ(items(zip(Ints{1, 2, 3}, Ints{1, 2})).size(), 2u);
    // 10 - 1 = 9 for the pair; the leftover 2 on the right, at index 1, goes to the second
    // function: 2 * 100 + 1 = 201.
    EXPECT_THAT(items(zipRight(Ints{10}, Ints{1, 2}, std::minus(), [](int b, int index) { return b * 100 + index; })),
                ElementsAre(9, 201));
    EXPECT_THAT(items(slidingWindow(Ints{1, 2, 3}, 2)), ElementsAre(Ints{1, 2}, Ints{2, 3}));
    EXPECT_TRUE(isEmptyAllocating(slidingWindow(Ints{1}, 2)));
    // A window of 0 is an error even when there is nothing to walk.
    EXPECT_EQ(THROWN(ArgumentException, items(slidingWindow(Ints{}, 0))), "windowSize: Window size can't be 0!");
    // Odd numbers sort first because false is below true, and ties keep their input order: 3
    // before 1, 4 before 2.
    EXPECT_THAT(items(OrderBySafe(Ints{4, 3, 2, 1}, Comparable<int>::by(isEven, Comparable<>::bool_()))),
                ElementsAre(3, 1, 4, 2));
}

TEST(ListExts, DrawsInTheFixedOrder) {
    auto rng = seeded();
    auto expectedRng = seeded();
    Ints list{0, 1, 2, 3, 4};
    auto expected = list;
    // Both calls must leave the caller's generator alone: the shuffle below is expected to start
    // from the same state as expectedRng.
    EXPECT_EQ(items(IListExts::randomized(list, rng)), items(ICollectionExts::shuffleRepeatedly(list, rng).take(5)));
    // Spells out the shuffle: positions from the last down to 1, each swapped with a partner drawn
    // from the whole 0 to 4. Another direction or range would change the order that a given seed
    // yields.
    for (int i = 4; i > 0; --i) std::swap(expected[expectedRng.nextIntInRange(0, 4, expectedRng)], expected[i]);
    IListExts::shuffle(list, rng);
    EXPECT_EQ(list, expected);

    EXPECT_EQ(IEnumerableExts::takeRandomly(list, 2, rng).size(), 2u);
    EXPECT_TRUE(IListExts::random(Ints{}, rng).isNone());
    // The two calls above use five draws together, as many as the list has elements.
    for (int i = 0; i < 5; ++i) (void)expectedRng.nextInt(expectedRng);
    EXPECT_EQ(rng, expectedRng);

    // Only the 5 has any weight, so the result doesn't depend on the draw.
    EXPECT_EQ(IListExts::randomElementByWeight(Ints{0, 0, 5, 0}, std::identity(), rng), some(5));
    EXPECT_EQ(THROWN(IllegalStateException, IListExts::randomElementByWeight(Ints{-1}, std::identity(), rng)),
              "How did I get here?");
    EXPECT_EQ(IListExts::randomT(Ints{8}, rng).get()._2, 8);
    // An endless sequence over nothing ends at once; otherwise walking it would hang.
    EXPECT_TRUE(items(ICollectionExts::shuffleRepeatedly(Ints{}, rng)).empty());
    // Each number splits into tens and units. The tens stay in place, the units are dealt out in
    // random order, and the last function joins them again.
    const auto dealt = ICollectionExts::shuffleTuplePairs(
        Ints{11, 22, 33}, rng, [](int n) { return n / 10; }, [](int n) { return n % 10; },
        [](int a, int b) { return a * 10 + b; });
    EXPECT_THAT(ICollectionExts::ToArray(dealt, [](int n) { return n / 10; }), ElementsAre(1, 2, 3));
    EXPECT_THAT(ICollectionExts::ToArray(dealt, [](int n) { return n % 10; }), UnorderedElementsAre(1, 2, 3));
}

TEST(ListExts, SearchesAndEdits) {
    using namespace IListExts;
    Ints list{1, 2, 3, 4};
    int index = 0;
    EXPECT_TRUE(last(Ints{}).isNone());
    EXPECT_EQ(getOrElse(list, 4, 9), 9);
    EXPECT_EQ(indexWhereReverse(list, isEven), some(3));
    EXPECT_EQ(indexOf(list, 3), some(2));
    // Searches two places from index 1, so the 4 at index 3 isn't reached. On failure the index is
    // left just past that stretch: 1 + 2 = 3.
    EXPECT_FALSE(indexOfOut(list, 4, index, 1, some(2)));
    EXPECT_EQ(index, 3);
    EXPECT_THAT(items(dropRight(list, 3)), ElementsAre(1));
    EXPECT_EQ(updateOrAdd(
                  list, isEven, [] { return 0; }, negated),
              -2);
    // The update above left 1, -2, 3, 4. Shifting gives -2, 3, 4, 4, with the last slot untouched;
    // removing index 1 and filling the end with 7 gives -2, 4, 4, 7.
    ArrayExts::shiftLeft(list, 1);
    ArrayExts::removeAt(list, 1, 7);
    EXPECT_THAT(list, ElementsAre(-2, 4, 4, 7));
    EXPECT_EQ(THROWN(ArgumentException, ArrayExts::removeAt(list, 4)), "index: index out of range, length = 4");
    // Ranges include both ends, so an empty one has to end below its start.
    EXPECT_EQ(ICollectionExts::indexRange(Ints{}), Range(0, -1));

    LinkedList<int> linked{1, 2, 3};
    EXPECT_EQ(LinkedListExts::nextOrFirst(linked.Last()), linked.First());
    EXPECT_EQ(LinkedListExts::pop(linked), some(3));
    EXPECT_EQ(LinkedListExts::shift(linked), some(1));
}

TEST(ListExts, ReadsAndFoldsFromEitherEnd) {
    using namespace IListExts;
    const Ints list{1, 2, 3};
    EXPECT_EQ(headOption(list), some(1));
    EXPECT_EQ(last(list), some(3));
    EXPECT_EQ(indexWhereReverse(Ints{2, 1}, isEven), some(0));
    EXPECT_TRUE(anyGCFree(Ints{2, 1}, isEven));
    EXPECT_FALSE(anyGCFree(Ints{1, 3}, isEven));
    float avg = -1;
    EXPECT_TRUE(average(std::vector<float>{1, 2}, avg));
    EXPECT_EQ(avg, 1.5f);
    EXPECT_FALSE(average(std::vector<float>{}, avg));
    // The output still held 1.5, so the failing call must have reset it.
    EXPECT_EQ(avg, 0.f);
    EXPECT_THAT(items(dropRight(list, 0)), ElementsAre(1, 2, 3));
    // A negative count drops nothing, and one beyond the length drops everything; neither is an
    // error.
    EXPECT_THAT(items(dropRight(list, -1)), ElementsAre(1, 2, 3));
    EXPECT_TRUE(items(dropRight(list, 4)).empty());
}

TEST(ListExts, UpdatesTheFirstMatchOrAppends) {
    using namespace IListExts;
    const auto above9 = [](int n) { return n > 9; };
    Ints list{1, 2, 4};
    updateWhere(list, isEven, negated);
    // No element is above 9, so the list stays as it is; the updateOrAdd below appends in the same
    // situation.
    updateWhere(list, above9, negated);
    EXPECT_THAT(list, ElementsAre(1, -2, 4));
    // The appended value goes in as built, 10, without passing through the update function.
    EXPECT_EQ(updateOrAdd(
                  list, above9, [] { return 10; }, negated),
              10);
    EXPECT_THAT(list, ElementsAre(1, -2, 4, 10));
}

TEST(ListExts, RandomFormsHandBackTheAdvancedGeneratorAndWalkOneOrder) {
    const auto rng = seeded();
    auto advanced = rng;
    // Draws from the old state and then overwrites it with the new one, the same generator being
    // both source and output.
    const int index = advanced.nextIntInRange(0, 2, advanced);
    const auto drawn = IListExts::randomIndexT(Ints{5, 6, 7}, rng).get();
    // The source generator is const, so the advanced state can only come back as part of the
    // result.
    EXPECT_EQ(drawn._1, advanced);
    EXPECT_EQ(drawn._2, index);
    const auto order = IListExts::randomized(Ints{1, 2, 3, 4, 5, 6, 7, 8}, rng);
    // The random order belongs to the sequence; walking it twice doesn't shuffle twice.
    EXPECT_EQ(items(order), items(order));
    for (int i = 0; i < 50; ++i) EXPECT_EQ(IListExts::random(Ints{7}), some(7));
}

// Weights 1 and 3: the first is drawn while the draw's share of the sum, 4 r, is at most 1.
TEST(ListExts, AWeightedDrawTakesTheFirstWhoseRunningTotalReachesTheDrawnShare) {
    auto rng = seeded();
    // With all weights 0 the drawn share is 0 too, and the first running total, 0, already reaches
    // it.
    EXPECT_EQ(IListExts::randomElementByWeight(
                  Ints{10, 20, 30}, [](int) { return 0; }, rng),
              some(10));
    int firsts = 0;
    for (int seed = 1; seed <= 24; ++seed) {
        rng = Rng(Rng::Seed(seed));
        auto copy = rng;
        // A draw of 0.2 gives 0.8 and picks 1; a draw of 0.5 gives 2 and picks 3.
        const int expected = 4 * copy.nextFloat(copy) <= 1 ? 1 : 3;
        firsts += expected == 1;
        EXPECT_EQ(IListExts::randomElementByWeight(Ints{1, 3}, std::identity(), rng), some(expected)) << seed;
        // Exactly one float is drawn per pick.
        EXPECT_EQ(rng, copy);
    }
    // Both outcomes must turn up among the seeds, or the loop would have tested one branch alone.
    EXPECT_GT(firsts, 0);
    EXPECT_LT(firsts, 24);
}

TEST(ArrayExts, CopiesAndEditsInPlace) {
    using namespace ArrayExts;
    EXPECT_THAT(concat(Ints{1}, Ints{2, 3}, Ints{4}), ElementsAre(1, 2, 3, 4));
    EXPECT_TRUE(contains(Ints{1, 2}, 1));
    EXPECT_FALSE(contains(Ints{1, 2}, 3));
    EXPECT_THAT(removeAt(Ints{1, 2, 3}, 1), ElementsAre(1, 3));
    Ints target{1, 2};
    EXPECT_EQ(THROWN(ArgumentException, setValues(target, Ints{1, 2, 3})),
              "target size 2 does not match source size 3");
    Ints shifted{1, 2, 3, 4};
    // The largest shift allowed is one less than the length; shifting by 3 moves the 4 to the
    // front and leaves the other slots as they were.
    EXPECT_EQ(THROWN(ArgumentException, shiftLeft(shifted, 4)),
              "shiftBy: Can't shift array elements by 4 when array size is 4!");
    shiftLeft(shifted, 3);
    EXPECT_THAT(shifted, ElementsAre(4, 2, 3, 4));
}

TEST(ImmutableArrayBuilderExts, MovesOnlyAFullBuilder) {
    using ImmutableArrayBuilderExts::MoveToImmutableSafe;
    Ints roomy;
    roomy.reserve(4);
    ImmutableArrayBuilderExts::addAnd(roomy, 1).push_back(2);
    ImmutableArrayBuilderExts::addOptAnd(roomy, some(3));
    // Three elements in room for four: the builder isn't full, so its contents are copied and it
    // keeps them.
    EXPECT_THAT(items(MoveToImmutableSafe(roomy)), ElementsAre(1, 2, 3));
    EXPECT_THAT(roomy, ElementsAre(1, 2, 3));
    roomy.shrink_to_fit();
    const int* storage = roomy.data();
    const auto moved = MoveToImmutableSafe(roomy);
    // Now size and capacity match, so the storage itself changes hands. The same address proves
    // that nothing was copied, and the builder is left empty.
    EXPECT_EQ(ImmutableArrayUnsafe::internalArray(moved).data(), storage);
    EXPECT_TRUE(roomy.empty());

    const ImmutableList<int> list{1};
    EXPECT_EQ(ImmutableListExts::Add(list, Option<int>()), list);
    EXPECT_THAT(items(ImmutableListExts::Add(list, some(2))), ElementsAre(1, 2));
}

TEST(DictionaryExts, LooksUpAndAdds) {
    using namespace IDictionaryExts;
    Dictionary<std::string, int> map;
    // The repeated "x" throws partway through. Entries added before it stay, as the lookups below
    // rely on: x is still 1 and y is 2.
    EXPECT_THROW(addAll(map, std::vector<std::pair<std::string, int>>{{"x", 1}, {"y", 2}, {"x", 3}}),
                 ArgumentException);
    EXPECT_EQ(getAndRemove(addOptAnd(map, "z", some(5)), "y"), some(2));
    EXPECT_EQ(getE(map, "y").ToString(), "Left(Can't find 'y'!)");
    EXPECT_EQ(getOrElse(map, "x", []() -> int { fail("not asked"); }), 1);
    EXPECT_EQ(THROWN(KeyNotFoundException, a(map, "k")), "Cannot find k in Dictionary[\n  [x, 1],\n  [z, 5]\n]");
    EXPECT_THAT(items(ImmutableHashSetExts::toggle(ImmutableHashSet<int>{1, 2}, 1)), ElementsAre(2));
}

TEST(DictionaryExts, BuildsSetsAndMapsPairs) {
    using ImmutableDictionaryBuilderExts::Add2;
    Dictionary<std::string, int> builder;
    // Adding the same key with the same value again is accepted; a different value throws and
    // leaves the old one.
    Add2(Add2(builder, "x", 1), "x", 1);
    EXPECT_THROW(Add2(builder, "x", 2), ArgumentException);
    EXPECT_EQ(IDictionaryExts::a(builder, "x"), 1);

    const ImmutableHashSet<int> set{1};
    EXPECT_THAT(items(ImmutableHashSetExts::toggle(set, 2)), UnorderedElementsAre(1, 2));
    EXPECT_THAT(items(ImmutableCollectionExts::addAll(set, Ints{2, 3, 2})), UnorderedElementsAre(1, 2, 3));
    // Toggling and adding made new sets, so the original still holds just 1.
    EXPECT_THAT(items(set), ElementsAre(1));

    std::string calls;
    const auto mapped = KeyValuePairExts::map(
        KV::a(1, 2), [&](int k) { return calls += "key ", k * 10; }, [&](int v) { return calls += "value", -v; });
    EXPECT_EQ(mapped, KV::a(10, -2));
    // The key function must run first. Passing both calls as arguments of one function would leave
    // their order to the compiler.
    EXPECT_EQ(calls, "key value");
    EXPECT_EQ(KeyValuePairExts::mapValue(KV::a(1, 2), negated), KV::a(1, -2));
    EXPECT_EQ(KeyValuePairExts::mapKey(KV::a(1, 2), negated), KV::a(-1, 2));
}

TEST(CollectionExts, AveragesAndDealsOutWithOneDrawEach) {
    using namespace ICollectionExts;
    EXPECT_EQ(average(Ints{1, 2}, [](int n) { return double(n); }), some(1.5));
    EXPECT_TRUE(average(Ints{}, [](int) -> double { fail("not asked"); }).isNone());

    auto rng = seeded();
    auto expected = rng;
    // Dealing out an empty list uses no draw at all; three elements, below, use three.
    EXPECT_TRUE(shuffleTuplePairs(Ints{}, rng, negated, negated, std::plus()).empty());
    EXPECT_EQ(rng, expected);
    (void)shuffleTuplePairs(Ints{11, 22, 33}, rng, negated, negated, std::plus());
    for (int i = 0; i < 3; ++i) (void)expected.nextInt(expected);
    EXPECT_EQ(rng, expected);
}

// Each pass shuffles on from the order of the one before, with the same generator.
TEST(CollectionExts, RepeatedShufflesGoOnFromThePassBefore) {
    const auto rng = seeded();
    const auto endless = ICollectionExts::shuffleRepeatedly(Ints{1, 2, 3, 4, 5, 6}, rng);
    // Carries its order from pass to pass. Shuffling the original list afresh each time would
    // match in the first pass only.
    Ints order{1, 2, 3, 4, 5, 6};
    auto generator = rng;
    Ints passes;
    for (int pass = 0; pass < 3; ++pass) {
        IListExts::shuffle(order, generator);
        passes.insert(passes.end(), order.begin(), order.end());
    }
    EXPECT_EQ(items(endless.take(18)), passes);
    // The second walk repeats the first, so the sequence must keep its starting generator
    // unchanged.
    EXPECT_EQ(items(endless.take(18)), passes);
}

// Declared out of order and with two names for the value 2, so that sorting and merging of
// duplicates show in the list of values.
enum class Mode { Two = 2, Zero = 0, AlsoTwo = 2 };
QEL_ENUM_NAMES(Mode, Two, Zero, AlsoTwo)

struct Inventory {
    Ints ids;
    Dictionary<int, std::string> names;
    Option<int> worn;
    // Takes the fields in the order in which ToString is expected to print them.
    QEL_RECORD(Inventory, ids, names, worn)
};

TEST(ValueExts, CallOnlyWhatIsNeeded) {
    // Fails the test if it runs, which proves that the branch not taken isn't evaluated.
    const auto never = []() -> int { fail("not asked"); };
    EXPECT_TRUE(BoolExts::opt(false, never).isNone());
    EXPECT_EQ(BoolExts::either(true, never, "x").ToString(), "Right(x)");
    int value = 0;
    EXPECT_EQ(AnyExts::orElseIfNull<int*>(nullptr, [&] { return &value; }), &value);
    EXPECT_TRUE(WeakReferenceExts::Target(std::weak_ptr<int>()).isNone());
    EXPECT_THAT(items(AnyExts::upcast<double>(Ints{1})), ElementsAre(1.0));
    // None comes first, then the values in ascending order, with the shared 2 listed once.
    EXPECT_THAT(EnumUtils::GetValuesWithOption<Mode>(), ElementsAre(Option<Mode>(), some(Mode::Zero), some(Mode::Two)));
    EXPECT_FALSE(EnumUtils::check(Mode(1)));
    EXPECT_EQ((Inventory{{1, 2}, {{1, "a"}}}).ToString(), "Inventory(ids: [1, 2], names: [[1, a]], worn: None)");
}

TEST(ValueExts, ComposesComparesAndWraps) {
    EXPECT_EQ(BoolExts::toInt(true), 1);
    EXPECT_EQ(BoolExts::toInt(false), 0);
    EXPECT_EQ(BoolExts::opt(true, [] { return 4; }), some(4));
    // Left to right: (3 + 1) * 2 = 8; the other order would give 7.
    EXPECT_EQ(FuncExts::andThen([](int n) { return n + 1; }, [](int n) { return n * 2; })(3), 8);
    int tapped = 0;
    EXPECT_EQ(AnyExts::tap(5, [&](int n) { tapped = n; }), 5);
    EXPECT_EQ(tapped, 5);
    int value = 0;
    EXPECT_EQ(OptionExts::flatMapKestrum(some(1), [&](int) { return &value; }), some(&value));
    // A null pointer turns into none instead of a filled option that holds null.
    EXPECT_TRUE(OptionExts::flatMapKestrum(some(1), [](int) -> int* { return nullptr; }).isNone());
    EXPECT_TRUE(EnumUtils::checkOpt(Mode(1)).isNone());
    EXPECT_EQ(EnumUtils::checkOpt(Mode::Zero), some(Mode::Zero));
    // Comparing addresses shows that the list is built once and shared between calls.
    EXPECT_EQ(&EnumUtils::GetValues<Mode>(), &EnumUtils::GetValues<Mode>());

    // eq, gt, gte, lt, lte
    const auto compared = [](int a1, int a2) {
        using namespace IComparableExts;
        return std::vector{eq(a1, a2), gt(a1, a2), gte(a1, a2), lt(a1, a2), lte(a1, a2)};
    };
    EXPECT_THAT(compared(1, 1), ElementsAre(true, false, true, false, true));
    EXPECT_THAT(compared(1, 2), ElementsAre(false, false, false, true, true));
    EXPECT_THAT(compared(2, 1), ElementsAre(false, true, true, false, false));
}

} // namespace
} // namespace qel::lib
