/*
 * Checks the mutable and immutable collections, the builders and factories that fill them, and the
 * list and dictionary helpers, by running short series of calls and comparing contents, identity
 * or the exception thrown. The tests don't depend on one another. One of them replaces the default
 * comparers of an enum, which are shared state that outlives the collections made there, and so
 * resets them before its last checks.
 */
#include <gmock/gmock.h>

#include "core/collections/builders.h"
#include "core/collections/factories.h"
#include "core/support/thrown.h"

namespace qel::lib {
namespace {

using testing::ElementsAre;
using Ints = std::vector<int>;

TEST(Dictionary, KeepsInsertionOrderThroughRemovalsAndGrowth) {
    Dictionary<int, int> map;
    Ints order;
    for (int step = 0; step < 5000; ++step) {
        // Squares modulo 211 take 106 values, and step and 211 - step give the same one, so keys
        // come back: 1024 is added at step 1, removed at step 210 and added again at step 212. The
        // map therefore grows and shrinks in turn, with keys that share their low ten bits.
        const int key = step * step % 211 * 1024;
        if (map.remove(key)) {
            ASSERT_EQ(std::erase(order, key), 1u);
        } else {
            map.add(key, -key);
            order.push_back(key);
        }
        ASSERT_EQ(map.keys(), order);
    }
    // The 5000 steps end partway through a cycle of 211 and leave 64 keys, so there are values to
    // look at here.
    for (const int key : order) EXPECT_EQ(map.at(key), -key);
    EXPECT_EQ(map.size(), order.size());
}

TEST(Dictionary, RefusesRepeatedAndMissingKeys) {
    Dictionary<std::string, std::unique_ptr<int>> map;
    map.add("a", std::make_unique<int>(1));
    EXPECT_THROW(map.add("a", nullptr), ArgumentException);
    EXPECT_FALSE(map.tryAdd("a", nullptr));
    EXPECT_THROW(map.at("b"), KeyNotFoundException);
    // The values are unique pointers, so the map can be moved but not copied. Reading 1 afterwards
    // also shows that the two refused additions left the first value alone.
    const auto moved = std::move(map);
    EXPECT_EQ(*moved.at("a"), 1);
}

TEST(Dictionary, AWalkSurvivesRemovalButNotAddition) {
    Dictionary<int, int> map{{1, 1}, {2, 2}, {3, 3}};
    for (auto& [key, value] : map) {
        value *= 10;
        // Key 2 goes before the walk reaches it, so it is skipped, while 3 is still visited and
        // becomes 30.
        if (key == 1) map.remove(2);
    }
    EXPECT_THAT(map.values(), ElementsAre(10, 30));
    // Keys 1 and 3 are left, so the first round sets 11, which is a new key and not an overwrite;
    // the loop must not run to its end after that.
    EXPECT_THROW(for (auto entry : map) map.set(entry.Key + 10, 0), InvalidOperationException);
}

TEST(ImmutableCollections, AreEqualByIdentityAndKeptWhenNothingChanges) {
    const ImmutableList<int> list{1, 2};
    // Equal elements are not enough: a list built afresh from another is a different list.
    EXPECT_NE(list, toImmutableList(list));
    EXPECT_EQ(list, list.remove(7).addRange(Ints{}));
    // Emptying a list by removals leads back to the same identity as a default-made empty one.
    EXPECT_EQ(list.removeAt(0).remove(2), ImmutableList<int>());
    EXPECT_THAT(list.add(3).insert(0, 0).setItem(1, 9), ElementsAre(0, 9, 2, 3));
    EXPECT_THAT(list, ElementsAre(1, 2));
    EXPECT_THROW(list[-1], IndexOutOfRangeException);
    // The outer parentheses keep the comma inside the braces from splitting the macro's argument.
    EXPECT_TRUE((ImmutableArray<bool>{false, true}[1]));

    const ImmutableHashSet<int> set{3, 1, 3};
    EXPECT_EQ(set.add(1), set);
    EXPECT_THAT(set.add(2).remove(3), ElementsAre(1, 2));
    EXPECT_TRUE(set.setEquals(Ints{1, 3, 1}));
    EXPECT_FALSE(set.setEquals(Ints{1, 2}));
    EXPECT_THAT(toImmutableSortedSet(set).add(2).intersect(Ints{3, 2, 9}), ElementsAre(2, 3));

    const ImmutableDictionary<int, int> map{{1, 10}};
    // Adding a pair that is already there is no change, so it passes; the same key with another
    // value throws, and setItem is the call that replaces.
    EXPECT_EQ(map.add(1, 10).setItem(1, 10).remove(5), map);
    EXPECT_THROW((void)map.add(1, 11), ArgumentException);
    EXPECT_EQ(map.setItem(1, 11).get(1), some(11));
}

TEST(CollectionBuilders, AnArrayIsPaddedAndBounded) {
    using Factories = CollectionBuilderKnownSizeFactory<int>;
    const CollectionBuilderFactory<int, Ints> factory = Factories::array;
    const auto builder = factory(2);
    builder->add(7);
    // Two places were asked for and one filled, so the second reads as 0. Building doesn't close
    // the builder: the 8 added next appears in the second result.
    EXPECT_THAT(builder->build(), ElementsAre(7, 0));
    builder->add(8);
    EXPECT_THROW(builder->add(9), IndexOutOfRangeException);
    EXPECT_THAT(builder->build(), ElementsAre(7, 8));
    EXPECT_THROW(Factories::array(-1), ArgumentOutOfRangeException);
    EXPECT_THROW(Factories::immutableArray(-1), ArgumentOutOfRangeException);
    EXPECT_THROW((CollectionBuilderKnownSizeFactoryKV<int, int>::dictionary(-1)), ArgumentOutOfRangeException);
    // For an immutable list the count is no bound, and a negative one is accepted, unlike in the
    // three calls above.
    EXPECT_TRUE(Factories::immutableList(-1)->build().empty());
    // No padding here, in contrast to the plain array. Storage for this many strings would run to
    // tens of gigabytes, so the count must not be turned into elements up front.
    EXPECT_TRUE(CollectionBuilderKnownSizeFactory<std::string>::immutableArray(INT32_MAX)->build().empty());
}

TEST(CollectionBuilders, DifferOnRepeats) {
    using Factories = CollectionBuilderKnownSizeFactoryKV<int, int>;
    const auto lenient = Factories::immutableDictionary(2);
    const auto strict = Factories::dictionary(2);
    const auto set = CollectionBuilderKnownSizeFactory<int>::immutableHashSet(2);
    lenient->add({1, 1});
    lenient->add({1, 1});
    strict->add({1, 1});
    set->add(1);
    set->add(1);
    // The lenient builder took the pair {1, 1} twice, but a different value under key 1 is a
    // conflict even there. The strict one refuses the identical pair too.
    EXPECT_THROW(lenient->add({1, 2}), ArgumentException);
    EXPECT_THROW(strict->add({1, 1}), ArgumentException);
    EXPECT_EQ(lenient->build().size() + strict->build().size() + set->build().size(), 3u);
}

enum class Digit {};

TEST(CollectionFactories, KeepTheDefaultComparerOfTheirCreation) {
    const auto parity = [](Digit d) { return static_cast<int>(d) % 2; };
    // From here to the reset, digits of equal parity are equal and the ordering is descending.
    // What is created in between must keep those rules after the defaults are gone.
    EqComparer<Digit>::setDefault(
        std::make_shared<FuncEqComparer<Digit>>([=](Digit a, Digit b) { return parity(a) == parity(b); }, parity));
    Comparer<Digit>::setDefault(
        std::make_shared<FuncComparer<Digit>>([](Digit a, Digit b) { return int(b) - int(a); }));
    const Dictionary<Digit, int> plain{{Digit{1}, 1}, {Digit{2}, 2}};
    const auto hashed = Dictionary<>::Create(plain);
    auto sorted = SortedDictionary<>::Create(plain);
    std::vector digits{Digit{1}, Digit{3}, Digit{2}};
    const auto set = HashSet<>::Create(digits);
    // The sort reads the default ordering when called, so it has to come before the reset.
    IListExtensions::InsertionSort(digits);
    EqComparer<Digit>::setDefault(nullptr);
    Comparer<Digit>::setDefault(nullptr);

    sorted.set(Digit{5}, 5);
    // 7 is odd like the stored 1, so it finds that entry. Likewise 3 was dropped from the set as a
    // repeat of 1.
    EXPECT_EQ(hashed.get(Digit{7}), some(1));
    EXPECT_THAT(sorted.values(), ElementsAre(5, 2, 1));
    EXPECT_THAT(set, ElementsAre(Digit{1}, Digit{2}));
    EXPECT_THAT(digits, ElementsAre(Digit{3}, Digit{2}, Digit{1}));
}

TEST(InsertionSort, IsStableAndAsksTheEarlierElementFirst) {
    Ints list{31, 11, 21, 12};
    std::string asked;
    // Only the tens are compared, so 11 and 12 tie. Inserting 12 asks 31, 21 and then 11; the tie
    // stops the search and leaves 12 behind 11, which is what keeps the sort stable.
    IListExtensions::InsertionSort(list,
                                   [&](int a, int b) { return asked += format("{0}:{1} ", a, b), a / 10 - b / 10; });
    EXPECT_THAT(list, ElementsAre(11, 12, 21, 31));
    EXPECT_EQ(asked, "31:11 31:21 11:21 31:12 21:12 11:12 ");
    IListExtensions::InsertionSort(
        list, ComparerPtr<int>(std::make_shared<FuncComparer<int>>([](int a, int b) { return b - a; })));
    EXPECT_THAT(list, ElementsAre(31, 21, 12, 11));
}

TEST(ListExts, ExplainBadIndexesAndKeys) {
    using namespace exts;
    using Range = ArgumentOutOfRangeException;
    const Ints five{0, 1, 2, 3, 4};
    EXPECT_EQ(THROWN(Range, IListExts::a(five, -1)),
              "index: Index invalid for IList<" + typeName<int>() + "> (count=5): -1");
    // A negative count means up to the end.
    EXPECT_THAT(ArrayExts::slice(five, 3, -7), ElementsAre(3, 4));
    EXPECT_EQ(THROWN(Range, ArrayExts::slice(five, -2)), "startIndex: startIndex(-2) < 0");
    // The start must lie inside the array even when no elements are asked for.
    EXPECT_EQ(THROWN(Range, ArrayExts::slice(five, 5, 0)), "startIndex: startIndex(5) >= array length (5)");
    // 2 + 2147483647 doesn't fit in 32 bits, so the end has to be computed in a wider type to be
    // refused and printed correctly.
    EXPECT_EQ(THROWN(Range, ArrayExts::slice(five, 2, INT32_MAX)),
              "count: count(2147483647) is too big (arr size: 5, endIdxExclusive=2147483649)");
    // The keys run 0, 1, 2, 0, 1, so the first clash is at 3, against the value 0.
    const auto pairs = ArrayExts::map(five, [](int i) { return KV::a(i % 3, i); });
    EXPECT_EQ(THROWN(ArgumentException, IListExts::toDict(pairs)),
              "Can't add duplicate key '0', current value=0, new value=3");
    int out = 9;
    // A failed call still writes: the 9 is overwritten with the default value.
    EXPECT_FALSE(IListExts::tryLast(Ints{}, out));
    EXPECT_EQ(out, 0);
    EXPECT_TRUE(IListExts::tryLast(Ints{6}, out));
    EXPECT_EQ(out, 6);
    EXPECT_TRUE(IListExts::tryLast(five, out));
    EXPECT_EQ(out, 4);
    EXPECT_TRUE(IListExts::nonEmpty(Ints{6}) && !IListExts::isEmpty(Ints{6}));
    EXPECT_TRUE(!IListExts::nonEmpty(Ints{}) && IListExts::isEmpty(Ints{}));
}

TEST(ListExts, GetOrUpdateComputesOnce) {
    using exts::IDictionaryExts::getOrUpdate;
    Dictionary<int, int> map;
    EXPECT_EQ(getOrUpdate(map, 2, [](int key) { return key * 5; }), 10);
    EXPECT_EQ(getOrUpdate(map, 2, [] { return 0; }), 10);
    // The callback adds key 3 itself, which succeeds; storing its result then meets the key and
    // throws, so the helper adds and doesn't overwrite.
    EXPECT_THROW(getOrUpdate(map, 3, [&] { return map.add(3, 1); }), ArgumentException);
}

} // namespace
} // namespace qel::lib
