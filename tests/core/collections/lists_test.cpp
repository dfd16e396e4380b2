/*
 * Checks the smaller list types: a list with four inline slots and a fallback deque, an unordered
 * list that fills holes from its end, a linked list, a rope and a read-only array wrapper. Sizes
 * on both sides of four matter most for the first, since elements move between the slots and the
 * fallback there. The exact error texts also fix the order in which arguments are checked.
 */
#include <gmock/gmock.h>

#include "core/collections/linked_list.h"
#include "core/collections/random_list.h"
#include "core/collections/rope.h"
#include "core/collections/slist4.h"
#include "core/log_hook.h"
#include "core/support/thrown.h"
#include "support/allocations.h"

namespace qel::lib {
namespace {

using support::items;
using testing::ElementsAre;
using Ints = std::vector<int>;
using Range = ArgumentOutOfRangeException;

TEST(SList4, AllocatesNothingUpToFour) {
    SList4<bool> list;
    // Counting starts after the list is built, so only the edits and the walk are measured.
    const support::AllocationCounter allocations;
    for (int i = 0; i < 4; ++i) list.add(true);
    // The removal runs first and leaves three elements, so the insertion brings the list back to
    // four and needs no fallback.
    list.Insert(0, list.removeAt(2));
    for (auto walk = list.GetEnumerator(); walk.MoveNext();) list[0] = walk.Current();
    EXPECT_EQ(allocations.count(), 0);
}

TEST(SList4, InsertsAndRemovesAtEveryPlace) {
    // Sizes up to 7 include the step from 4 to 5, where an insertion pushes the last inline
    // element into the fallback and the removal brings it back.
    for (int size = 0; size < 8; ++size) {
        for (int at = 0; at <= size; ++at) {
            SList4<int> list;
            for (int i = 0; i < size; ++i) list.add(i + 1);
            const Ints before = items(list);
            Ints expected = before;
            expected.insert(expected.begin() + at, 99);
            list.Insert(at, 99);
            ASSERT_EQ(items(list), expected);
            // The other values are 1 to 7, so 99 occurs once and the second `Remove` below finds
            // nothing.
            ASSERT_EQ(list.IndexOf(99), at);
            ASSERT_TRUE(list.Remove(99));
            ASSERT_FALSE(list.Remove(99));
            ASSERT_EQ(items(list), before);
        }
    }
}

TEST(SList4, PrintsItsSlotsAndFallback) {
    // Unused slots print as the default value, and `-` stands for a fallback that was never made.
    EXPECT_EQ(toText(SList4<>::create(7, 9)), "SList4(7, 9, 0, 0, -)");
    auto list = SList4<>::create(1, 2, 3, 4, Ints{5, 6});
    EXPECT_EQ(toText(list), "SList4(1, 2, 3, 4, deque[5, 6])");
    list.clear();
    // Clearing resets the slots and empties the fallback but keeps it, hence `deque[]` and not
    // `-`.
    EXPECT_EQ(toText(list), "SList4(0, 0, 0, 0, deque[])");
}

TEST(SList4, AnEnumeratorSharesOnlyTheFallback) {
    SList4<int> list(0, 1, 2, 3, {4, 5});
    // Takes a copy of the four slots and of the size, 6, but refers to the same fallback as the
    // list.
    auto walk = list.GetEnumerator();
    EXPECT_EQ(THROWN(Range, walk.Current()), "index -1 is out of bounds (size: 6)");
    // The list becomes 1, 2, 3, 4 with 5 alone in the fallback. The walk still has its own 0, 1,
    // 2, 3, then meets the 5 and misses the 4 that moved into the slots.
    list.removeAt(0);
    Ints seen;
    while (seen.size() < 5 && walk.MoveNext()) seen.push_back(walk.Current());
    EXPECT_THAT(seen, ElementsAre(0, 1, 2, 3, 5));
    // The walk still goes by the old size of 6, so it steps to a sixth element that the shared
    // fallback no longer has; only reading it throws.
    EXPECT_TRUE(walk.MoveNext());
    EXPECT_THROW(walk.Current(), IndexOutOfRangeException);
}

// -1 and the size are out of bounds for reading, writing and removing alike, inline or in the fallback list.
TEST(SList4, RefusesEveryIndexOutsideItsSize) {
    for (int size = 0; size <= 6; ++size) {
        SList4<int> list;
        for (int i = 0; i < size; ++i) list.add(i + 1);
        // For the empty list these are -1 and 0, so even index 0 is refused.
        for (const int at : {-1, size}) {
            const std::string text = format("index {0} is out of bounds (size: {1})", at, size);
            EXPECT_EQ(THROWN(Range, std::as_const(list)[at]), text);
            EXPECT_EQ(THROWN(Range, list[at] = 9), text);
            EXPECT_EQ(THROWN(Range, list.removeAt(at)), text);
        }
        // The refused calls must not have changed the size.
        EXPECT_EQ(list.size(), size);
    }
}

// Lies outside the test because the hook's functions capture nothing and can only reach a global.
std::vector<std::string> verboseLines;
const LogHook keepVerbose{[](LogSeverity) { return true; },
                          [](LogSeverity severity, std::string_view text) {
                              if (severity == LogSeverity::Verbose) verboseLines.emplace_back(text);
                          }};

// The fifth element makes the fallback list and says so once; the list is kept through a clear.
TEST(SList4, TellsOfItsFallbackListOnceOnTheFifthElement) {
    verboseLines.clear();
    // The earlier hook is kept and put back before the last check, so later tests do not log into
    // `verboseLines`.
    const LogHook& before = setLogHook(keepVerbose);
    SList4<int> list;
    for (int i = 0; i < 4; ++i) list.add(i);
    EXPECT_THAT(verboseLines, testing::IsEmpty());
    list.add(4);
    EXPECT_THAT(verboseLines, ElementsAre("Creating fallback list for SList4"));
    list.add(5);
    list.clear();
    for (int i = 0; i < 5; ++i) list.add(i);
    // Built with a fallback, though an empty one, so its fifth element has none to make and adds
    // no line.
    SList4<int> built(0, 1, 2, 3, Ints{});
    built.add(4);
    setLogHook(before);
    EXPECT_EQ(verboseLines.size(), 1u);
}

TEST(SList4, AResetEnumeratorWalksItsOwnCopyAgainFromTheStart) {
    SList4<int> list(1, 2);
    auto walk = list.GetEnumerator();
    while (walk.MoveNext()) {
    }
    // Written after the enumerator took its copy, so the second walk still starts with 1.
    list[0] = 9;
    walk.Reset();
    EXPECT_EQ(THROWN(Range, walk.Current()), "index -1 is out of bounds (size: 2)");
    Ints seen;
    while (walk.MoveNext()) seen.push_back(walk.Current());
    EXPECT_THAT(seen, ElementsAre(1, 2));
}

TEST(ListDefaults, CheckTheirArgumentsInOrder) {
    using IListDefaultImpls::copyTo;
    SList4<int> list(1, 2, 3);
    Ints target(4);
    const std::span array(target);
    EXPECT_EQ(THROWN(Range, list.Insert(4, 0)), "idx: index is greater than the list size");
    EXPECT_EQ(THROWN(Range, list.Insert(-1, 0)), "idx: index is lesser than 0");
    // Both indexes are bad, and the error names the target's start: it is checked before the
    // source's.
    EXPECT_EQ(THROWN(Range, copyTo(list, array, -1, -2)), "targetStartIndex: array index (-1) is < 0");
    EXPECT_EQ(THROWN(Range, copyTo(list, array, 0, -2)), "srcCopyFrom: array index (-2) is < 0");
    EXPECT_EQ(THROWN(Range, copyTo(list, array, 0, 4)), "srcCopyFrom: array index (4) is > collection count (3)");
    // Three elements from index 2 would end at 5, beyond the 4 there are.
    EXPECT_EQ(THROWN(ArgumentException, list.CopyTo(array, 2)),
              "Target array is too small (targetEndIndex=5, array length=4)");
    // 2 + 2147483647 is reported as 2147483649, so the end is computed in more than 32 bits and
    // does not wrap to a negative number that would pass.
    EXPECT_EQ(THROWN(ArgumentException, copyTo(list, array, 2, 0, INT32_MAX)),
              "Target array is too small (targetEndIndex=2147483649, array length=4)");
    // Starting at the size copies nothing and is allowed, as is an empty list aimed at the very
    // end of the target on the next line.
    copyTo(list, array, 0, 3);
    SList4<int>().CopyTo(array, 4);
    // Copies from source index 1, so 2 and 3 land in the last two places.
    copyTo(list, array, 2, 1);
    EXPECT_THAT(target, ElementsAre(0, 0, 2, 3));
}

RandomList<char> randomList(std::string_view letters) {
    RandomList<char> list;
    for (const char letter : letters) list.Add(letter);
    return list;
}

TEST(RandomList, FillsHolesFromTheEnd) {
    auto list = randomList("abcde");
    std::string tested;
    // Each removal moves the last element into the hole, and that one is tested next: `b` goes and
    // `e` takes its place, then `c` goes and `d` takes its place. The predicate thus sees a, b, e,
    // c, d, each once.
    list.RemoveWhere([&](char c) { return tested += c, c == 'b' || c == 'c'; });
    EXPECT_EQ(tested, "abecd");
    // The element displaced from index 0 moves to the end instead of shifting the rest.
    list.Insert(0, 'x');
    EXPECT_THAT(items(list), ElementsAre('x', 'e', 'd', 'a'));
    EXPECT_TRUE(list.Remove('e'));
    EXPECT_THAT(items(list), ElementsAre('x', 'a', 'd'));
    auto twice = randomList("abac");
    // Removes only the first `a`; the last element, `c`, fills its place.
    EXPECT_TRUE(twice.Remove('a'));
    EXPECT_THAT(items(twice), ElementsAre('c', 'b', 'a'));
}

TEST(RandomList, RefusesBadIndexesAndChangesDuringAWalk) {
    auto list = randomList("abc");
    EXPECT_EQ(THROWN(Range, list.RemoveAt(-1)), "Invalid index -1 for RandomList of size 3!");
    EXPECT_EQ(THROWN(Range, randomList("").RemoveAt(5)), "Can't remove index 5 from empty RandomList!");
    // A negative index is refused before the list is found to be empty, so it gets the general
    // text.
    EXPECT_EQ(THROWN(Range, randomList("").RemoveAt(-2)), "Invalid index -2 for RandomList of size 0!");
    auto grown = randomList("ab");
    // The count condition lets only the first pass add, so the loop would end even if the change
    // went unnoticed.
    EXPECT_THROW(for (const char c : grown) if (grown.Count() == 2) grown.Add(c), InvalidOperationException);
    EXPECT_THROW(list.RemoveAt(3), Range);
    EXPECT_THROW(list.Insert(4, 'x'), Range);
    // Writing back the same value still counts as a change, so the contents below are intact.
    EXPECT_THROW(for (const char c : list) list.setItem(0, c), InvalidOperationException);
    EXPECT_THAT(items(list), ElementsAre('a', 'b', 'c'));
}

TEST(LinkedList, MovesNodesBetweenLists) {
    LinkedList<int> from{1, 2, 1};
    LinkedList<int> to{9};
    // Takes the node of the last 1 out of one list and links it into the other, leaving 1 and 2
    // behind.
    to.attachBefore(to.First(), from.detach(from.FindLast(1)));
    EXPECT_TRUE(from.Remove(1));
    EXPECT_THAT(items(from), ElementsAre(2));
    EXPECT_THAT(items(to), ElementsAre(1, 9));
    // Checks the backward link as well, which a walk from the front would not reveal.
    EXPECT_EQ(to.Last()->Previous(), to.First());
    from.RemoveLast();
    EXPECT_THROW(from.RemoveFirst(), InvalidOperationException);
}

TEST(Rope, JoinsWithoutChangingItsOperands) {
    const auto left = Rope<>::a(Ints{1, 2});
    auto joined = left + Rope<int>::a({3}, {4, 5}) + Rope<int>::a({});
    EXPECT_EQ(left.length(), 2);
    // Both operands are the same rope, so appending must not read what it is in the middle of
    // changing.
    joined += joined;
    EXPECT_THAT(joined.toArray(), ElementsAre(1, 2, 3, 4, 5, 1, 2, 3, 4, 5));
}

TEST(ImmutableArrayC, IsAReadOnlyListOfItsArray) {
    const auto wrapped = ImmutableArrayC<>::toImmutableArrayC(Ints{4, 5});
    EXPECT_EQ(wrapped.Count(), 2);
    EXPECT_EQ(wrapped[1], 5);
    // The size itself is the first index refused.
    EXPECT_THROW(wrapped[2], IndexOutOfRangeException);
    EXPECT_THROW(wrapped[-1], IndexOutOfRangeException);
    EXPECT_THAT(items(wrapped), ElementsAre(4, 5));
}

} // namespace
} // namespace qel::lib
