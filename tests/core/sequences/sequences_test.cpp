/*
 * Compares lazily produced sequences, steppers, small factories, the carousel emitter and the
 * option and either queries with short expected texts. Most tests pass a sequence through text(),
 * which walks a bounded prefix, so that even an endless source can be compared with a literal.
 * Counters captured by reference show how many elements were really asked for. Walking one
 * sequence twice shows whether it starts over or goes on.
 */
#include <gmock/gmock.h>

#include "core/sequences/carousel_emitter.h"
#include "core/sequences/enumerable2.h"
#include "core/sequences/steppers.h"
#include "core/text/sequence_text.h"
#include "core/values/queries.h"

namespace qel::lib {
namespace {

// Cutting at eight elements is what lets a walk over an endless sequence end; a step of 0
// therefore shows as "bbbbbbbb".
template <class T>
std::string text(const Sequence<T>& sequence) {
    return exts::IEnumerableExts::mkString(sequence.take(8), "");
}

TEST(FuncEnumerable, StepsOnDemandAndRestarts) {
    int calls = 0;
    const auto endless = FuncEnumerable(
        1, [&](int x, int by) { return ++calls, x + by; }, 2);
    // The seed costs no call, so 1, 3, 5 takes two calls and the restarted 1, 3 takes one more.
    // Computing an element ahead would raise the count.
    EXPECT_EQ(text(endless.take(3)) + text(endless.take(2)), "13513");
    EXPECT_EQ(calls, 3);
    // A step function may return an option, whose None ends the sequence: 1, 2, 3, then None.
    EXPECT_EQ(text(FuncEnumerable(1, [](int x) { return x < 3 ? some(x + 1) : None; })), "123");
}

TEST(Cursor, EndsForGoodAfterAFailure) {
    auto cursor = FuncEnumerable(1, [](int) -> int { throw Exception("step"); }).GetEnumerator();
    EXPECT_TRUE(cursor.MoveNext());
    EXPECT_THROW(cursor.Reset(), NotSupportedException);
    // The first advance only gave the seed; this one calls the function. After the failure the
    // cursor reports its end instead of trying again.
    EXPECT_THROW(cursor.MoveNext(), Exception);
    EXPECT_FALSE(cursor.MoveNext());
    EXPECT_EQ(cursor.Current(), 1);
}

TEST(Steppers, StopAtEitherEnd) {
    const auto letters = std::make_shared<std::string>("abcde");
    // Start, step and expected text. From 4 by -2 the walk reads 4, 2, 0. In the last row 1 +
    // INT32_MAX does not fit an int, and the walk must still end after "b".
    const std::tuple<int, int, const char*> cases[] = {{0, 2, "ace"}, {4, -2, "eca"},     {5, 1, ""},
                                                       {-1, 1, ""},   {1, 0, "bbbbbbbb"}, {1, INT32_MAX, "b"}};
    for (const auto& [start, step, expected] : cases) EXPECT_EQ(text(IListStepper(letters, start, step)), expected);
    EXPECT_EQ(text(IListStepperWithIndex(letters, 1, -1)), "(b,1)(a,0)");
    // The list's count is read at every advance: one that grows lengthens the walk.
    const auto growing = std::make_shared<std::string>("a");
    auto cursor = IListStepper(growing, 0, 1).GetEnumerator();
    EXPECT_TRUE(cursor.MoveNext());
    *growing += 'b';
    ASSERT_TRUE(cursor.MoveNext());
    EXPECT_EQ(cursor.Current(), 'b');
    EXPECT_FALSE(cursor.MoveNext());

    const LinkedList<char> list{'a', 'b', 'c', 'd', 'e'};
    EXPECT_EQ(text(LinkedListStepper(list.First(), 2)), "ace");
    // From 'e' three back is 'b'; three more would pass the head.
    EXPECT_EQ(text(LinkedListStepper(list.Last(), -3)), "eb");
    EXPECT_EQ(text(LinkedListStepper(list.Find('z'), 1)), "");
}

TEST(Enumerable2, MakesSmallSequences) {
    int calls = 0;
    const auto filled = Enumerable2::fill(2, [&] { return ++calls; });
    EXPECT_EQ(text(filled), "12");
    // The function is asked anew on every walk, so the second one continues the count.
    EXPECT_EQ(text(filled), "34");
    // The walk stops before INT32_MAX, leaving a single element.
    EXPECT_EQ(text(Enumerable2::from(INT32_MAX - 1)), "2147483646");
    EXPECT_EQ(text(Enumerable2::yield(1, 2)), "12");
    EXPECT_EQ(text(Enumerable2::yield(1, 2).filter([](int x) { return x > 1; })), "2");
    // 10 is 3 * 3 + 1, and the first part takes the one left over.
    EXPECT_THAT(Enumerable2::distribution(10, 3), testing::ElementsAre(4, 3, 3));
    EXPECT_TRUE(Enumerable2::distribution(7, 0).empty());
}

TEST(CarouselEmitter, SpreadsItemsOverTheCycle) {
    using Counts = std::vector<Tpl<char, int>>;
    const CarouselEmitter<char> emitter(Counts{{'X', 3}, {'W', -1}, {'Y', 1}, {'Z', 2}});
    EXPECT_EQ(emitter.totalCount(), 6);
    // The cycle is XYZ, XZ, X, and then starts again with XY. The negative count of W adds nothing
    // to the total of 6.
    EXPECT_EQ(text(Sequence<char>::of(emitter)), "XYZXZXXY");
    EXPECT_EQ(emitter.GetEnumerator(2).next(), some('Z'));
    // The start is random, but three cycles written out contain eight letters from any of the six
    // offsets.
    EXPECT_THAT("XYZXZXXYZXZXXYZXZX",
                testing::HasSubstr(text(Sequence<char>::opening([&] { return emitter.GetRandomSkipEnumerator(); }))));
    EXPECT_FALSE(CarouselEmitter<char>(Counts{{'X', 0}}).GetRandomSkipEnumerator().MoveNext());
}

TEST(Queries, AnOptionViewKeepsItsCopy) {
    auto option = some(5);
    const auto view = OptionExts::asEnumerable(option);
    option = None;
    EXPECT_EQ(text(view) + text(view) + text(OptionExts::asEnumerable(option)), "55");
}

TEST(Queries, SequencingStopsAtTheFirstLeft) {
    using Result = Either<std::string, int>;
    int asked = 0;
    const auto results =
        Enumerable2::fromImperative(4, [&](int i) { return ++asked, i < 2 ? Result(i) : Result(toText(i)); });
    EXPECT_EQ(EitherExts::sequence(results).leftOrThrow(), "2");
    // Items 0, 1 and 2 are asked for; 2 is the first Left, so 3 is not.
    EXPECT_EQ(asked, 3);
    EXPECT_THAT(EitherExts::sequence(results.take(2)).rightOrThrow(), testing::ElementsAre(0, 1));
}

TEST(Queries, EitherQueriesMapTheRightAndPassTheLeft) {
    using Result = Either<std::string, int>;
    const auto twice = [](int n) { return n * 2; };
    EXPECT_EQ(EitherLinqExts::Select(Result(3), twice), Result(6));
    EXPECT_EQ(EitherLinqExts::Select(Result("e"), twice), Result("e"));
    const auto half = [](int n) -> Result { return n % 2 == 0 ? Result(n / 2) : Result("odd"); };
    // The last function gets the source value and the intermediate one: 8 + 4.
    EXPECT_EQ(EitherLinqExts::SelectMany(Result(8), half, std::plus()), Result(12));
    EXPECT_EQ(EitherLinqExts::SelectMany(Result(3), half, std::plus()), Result("odd"));
    EXPECT_EQ(OptionLinqExts::SelectMany(
                  some(8), [](int n) { return some(n / 2); }, std::plus()),
              some(12));
}

} // namespace
} // namespace qel::lib
