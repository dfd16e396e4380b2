/*
 * Checks the views that show a collection without copying it, the two-way map and the non-empty
 * wrappers. The view tests keep a shared pointer to the underlying collection, change it after the
 * view is made and then read through the view. The wrapper tests look at identity, at when mapping
 * functions run and at the order in which elements are joined.
 */
#include "core/collections/views.h"

#include <functional>

#include <gmock/gmock.h>

#include "core/collections/bi_map.h"
#include "core/collections/non_empty.h"
#include "core/support/thrown.h"

namespace qel::lib {
namespace {

using support::items;
using testing::ElementsAre;
using Ints = std::vector<int>;

TEST(IListView, ShowsALiveWindow) {
    const auto list = std::make_shared<Ints>(Ints{0, 1, 2, 3, 4});
    auto view = IListView<>::a(list, 1, 3);
    (*list)[2] = 9;
    EXPECT_THAT(items(view), ElementsAre(1, 9, 3));
    // Positions count from the window's start: 3 sits at index 3 of the list and at 2 in the view.
    EXPECT_EQ(view.IndexOf(3), 2);
    EXPECT_FALSE(view.Contains(0));
    EXPECT_EQ(THROWN(ArgumentOutOfRangeException, view[3]), "idx: idx(3) >= Count(3)");
    EXPECT_THROW(view[-1], ArgumentOutOfRangeException);
    EXPECT_THROW(view.Clear(), NotSupportedException);
    EXPECT_NO_THROW(IListView<>::a(list, 0, 0).CopyTo({}, 0));
    // Index 1 of the view is index 2 of the list, which is now gone, so the access is refused
    // although it lies within the window of three.
    list->resize(2);
    EXPECT_THROW(view[1], ArgumentOutOfRangeException);
    EXPECT_THAT(items(ReadOnlyListView<int>(list)), ElementsAre(0, 1));
}

TEST(IListView, RefusesEveryWriteWithNoMessageOfItsOwnAndLeavesTheListAsItWas) {
    const auto list = std::make_shared<Ints>(Ints{0, 1, 2, 3, 4});
    auto view = IListView<>::a(list, 1, 3);
    const std::string plain = NotSupportedException().message();
    // The removals aim at elements that exist in the window, so a refusal can't be put down to a
    // missing value or a bad index.
    const std::function<void()> writes[] = {
        [&] { view.setItem(0, 9); }, [&] { view.Add(9); },      [&] { view.Insert(0, 9); },
        [&] { view.Remove(1); },     [&] { view.RemoveAt(0); }, [&] { view.Clear(); },
    };
    for (std::size_t i = 0; i < std::size(writes); ++i)
        EXPECT_EQ(THROWN(NotSupportedException, (writes[i](), 0)), plain) << "write " << i;
    EXPECT_THAT(*list, ElementsAre(0, 1, 2, 3, 4));
    EXPECT_EQ(view.Count(), 3);
}

TEST(ReadOnlyViews, ShareTheirCollection) {
    const auto list = std::make_shared<LinkedList<int>>();
    const auto view = ReadOnlyLinkedList<>::a(list);
    list->Add(7);
    Ints target(2);
    // Writing starts at index 1 of the target, so its first 0 stays.
    view.CopyTo(target, 1);
    EXPECT_THAT(target, ElementsAre(0, 7));
    list->Add(8);
    list->Add(7);
    // With 7, 8, 7 in the list the two searches must return different nodes, and these are
    // compared as nodes, not by value.
    EXPECT_EQ(view.Find(7), list->First());
    EXPECT_EQ(view.FindLast(7), list->Last());
    EXPECT_EQ(view.FindLast(9), nullptr);
    EXPECT_EQ(view, ReadOnlyLinkedList<>::a(list));
    // A copy with the same elements is another collection, so its view is unequal.
    EXPECT_NE(view, ReadOnlyLinkedList<>::a(std::make_shared<LinkedList<int>>(*list)));
    EXPECT_EQ(THROWN(KeyNotFoundException, ReadOnlyDictionary<int, int>::empty()[4]),
              "Cannot find 4 in Dictionary[\n]");

    // The array is a temporary that is gone after this statement, so the walk can't rely on it.
    auto walk = HeapImmutableArrayExts::toHeap(ImmutableArray<int>{5})->GetEnumerator();
    EXPECT_TRUE(walk.MoveNext());
    EXPECT_EQ(walk.Current(), 5);
    EXPECT_FALSE(walk.MoveNext());
}

TEST(BiMap, NeverReplacesAPair) {
    BiMap<int, std::string> map;
    // Taken while the map is empty; it shows 1 and 2 at the end because it follows the map.
    const auto keys = map.AKeys();
    EXPECT_TRUE(map.Add(1, "x"));
    EXPECT_EQ(THROWN(ArgumentException, map.Add(1, "y")), "Trying to replace 1 -> x with 1 -> y!");
    EXPECT_EQ(THROWN(ArgumentException, map.setItem("x", 2)), "Trying to replace 1 -> x with 2 -> x!");
    EXPECT_TRUE(map.Add("y", 2));
    // Here 1 and "y" are both taken, by two different pairs, and the answer is false. The calls
    // above, where one side was still free, throw.
    EXPECT_FALSE(map.Add(1, "y"));
    EXPECT_EQ(map["y"], 2);
    EXPECT_EQ(map.get(1), some("x"));
    EXPECT_THAT(items(keys), ElementsAre(1, 2));
}

TEST(NonEmpty, WrapsWithoutCopying) {
    const ImmutableList<int> list{1};
    EXPECT_EQ(NonEmpty<>::toNonEmpty(list).get().a(), list);
    // Both hold a single 1, but the lists inside are compared by identity.
    EXPECT_NE(NonEmpty<>::toNonEmpty(list).get(), NonEmpty<>::list(1));
    EXPECT_TRUE(NonEmpty<>::toNonEmpty("").isNone());
    // A blank counts as content.
    EXPECT_EQ(toText(NonEmpty<>::toNonEmpty(" ")), "Some(NonEmpty( ))");
    // A text is equal by its characters.
    EXPECT_EQ(NonEmpty<>::toNonEmpty(std::string("ab")), NonEmpty<>::toNonEmpty(std::string("ab")));
    EXPECT_NE(NonEmpty<>::toNonEmpty(std::string("ab")), NonEmpty<>::toNonEmpty(std::string("ba")));
    EXPECT_EQ(NonEmptyExts::head(NonEmpty<>::array(4, Ints{5})), 4);
    EXPECT_THAT(NonEmpty<>::sortedSet(3, Ints{2, 1}).a(), ElementsAre(1, 2, 3));
    EXPECT_THAT(NonEmptyExts::add(NonEmpty<>::hashSet(3), 1).a(), ElementsAre(3, 1));
}

TEST(NonEmpty, MapsLazilyAndFlattensFromTheLeft) {
    int calls = 0;
    const auto mapped = NonEmptyExts::map(NonEmpty<>::array(1, 2, 3), [&](int x) {
        ++calls;
        // The text of a number has at least one character, so the option is filled and get is
        // fine.
        return NonEmpty<>::toNonEmpty(toText(x)).get();
    });
    EXPECT_EQ(calls, 0);
    // Collecting the lazy result is what runs the function, once per element.
    const auto texts = NonEmptyExts::ToImmutableList(mapped).a();
    EXPECT_EQ(calls, 3);
    // The join starts with the first two, giving (12), and then takes 3 as the right-hand side.
    const auto joined = NonEmptyExts::flatten(texts, [](auto& a, auto& b) { return "(" + a + b + ")"; });
    EXPECT_EQ(joined.get().a(), "((12)3)");
}

} // namespace
} // namespace qel::lib
