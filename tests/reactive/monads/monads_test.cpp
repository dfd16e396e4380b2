/*
 * Runs nested containers, such as an option of an either or a future of an option, through the
 * map, flatMap, extract and query helpers. The layered results are compared with what a plain map
 * on the inner container gives, so the outer layer must not change the outcome.
 */
#include "reactive/monads/monad_transformers.h"
#include "reactive/monads/query_adapters.h"
#include "reactive/streams/subject.h"
#include "reactive/support/reactive_test.h"

namespace vrk {
namespace {

using namespace MonadTransformers;
using Outcome = Either<std::string, int>;
using MonadsTest = support::ReactiveTest;

int twice(int n) { return n * 2; }
Option<int> twiceAsOption(int n) { return some(n * 2); }
Outcome twiceAsOutcome(int n) { return n * 2; }

// Reads the result without waiting, so the future has to be complete already.
template <class A>
std::string done(const Future<A>& future) {
    return toText(future.value().get());
}

TEST_F(MonadsTest, OnlyTheInnermostValueReachesTheFunction) {
    for (const Outcome& outcome : {Outcome::Right(1), Outcome::Left("e")}) {
        const auto future = Future<>::successful(outcome);
        const std::string expected = toText(outcome.mapRight(twice));
        EXPECT_EQ(toText(mapT(some(outcome), twice).get()), expected);
        EXPECT_EQ(toText(flatMapT(some(outcome), twiceAsOutcome).get()), expected);
        EXPECT_EQ(done(mapT(future, twice)), expected);
        EXPECT_EQ(done(flatMapT(future, twiceAsOutcome)), expected);
        EXPECT_EQ(done(flatMapT(future, [](int n) { return Future<>::successful(twiceAsOutcome(n)); })), expected);
        // This function returns a future of a bare int, the one above a future of an either; both
        // flatten to the same type.
        EXPECT_EQ(done(flatMapT(future, [](int n) { return Future<>::successful(twice(n)); })), expected);
    }
    for (const Option<int>& option : {some(1), Option<int>()}) {
        const auto future = Future<>::successful(option);
        const auto either = Either<std::string, Option<int>>::Right(option);
        const auto lazy = Lazy::a([option] { return option; });
        const std::string expected = toText(option.map(twice));
        EXPECT_EQ(toText(mapT(either, twice).rightOrThrow()), expected);
        EXPECT_EQ(toText(flatMapT(either, twiceAsOption).rightOrThrow()), expected);
        EXPECT_EQ(done(mapT(future, twice)), expected);
        EXPECT_EQ(done(flatMapT(future, twiceAsOption)), expected);
        EXPECT_EQ(done(flatMapT(future, [](int n) { return Future<>::successful(twiceAsOption(n)); })), expected);
        EXPECT_EQ(toText(mapT(RxVal<>::a(option), twice).value()), expected);
        const auto mapped = lazyMapT(lazy, twice);
        // Mapping must not force the source, and this has to be checked before strict() evaluates
        // it.
        EXPECT_FALSE(lazy->isCompleted());
        EXPECT_EQ(toText(mapped->strict()), expected);
        EXPECT_EQ(toText(lazyFlatMapT(lazy, twiceAsOption)->strict()), expected);
    }
    for (const Try<int>& attempt : {Try(1), Try<int>(std::make_exception_ptr(Exception("e")))}) {
        const auto next = [](int n) { return Future<>::successful(twice(n)); };
        EXPECT_EQ(flatMapT(Future<>::successful(attempt), next).value().get(), attempt.map(twice));
    }
}

TEST_F(MonadsTest, ExtractSwapsTheLayers) {
    // A missing option holds no error to bring outward, so it counts as a success around None.
    EXPECT_EQ(toText(extract(Option<Outcome>())), "Right(None)");
    EXPECT_EQ(toText(extract(some(Outcome::Left("e")))), "Left(e)");
    EXPECT_EQ(toText(extract(some(Outcome::Right(1)))), "Right(Some(1))");
    // The present vector yields one option per element and the missing one yields nothing, hence
    // two notes in total.
    for (const auto& option : {some(std::vector{1, 2}), Option<std::vector<int>>()}) {
        for (const auto& element : extract(option)) note(toText(element));
    }
    EXPECT_EQ(heard(), "Some(1) Some(2)");
}

TEST_F(MonadsTest, AnOptionalValueSwitchesItsStreamOnAndOff) {
    const RxRef<Option<int>> value(some(1));
    const Subject<int> events;
    listen(flatMapT(value, [&](int) { return events; }));
    events.push(1);
    // None drops the subscription to events, so 2 is lost rather than kept for later; some(2)
    // subscribes anew and 3 arrives.
    value.setValue(None);
    events.push(2);
    value.setValue(some(2));
    events.push(3);
    EXPECT_EQ(heard(), "1 3");
}

TEST_F(MonadsTest, QueriesThreadTheStateAndJoinInOrder) {
    // A step returns the new state first and its value second. From state 5 the steps give (6,5)
    // and (7,6); minus joins the values to 5 - 6 = -1, and twice makes that -2.
    const auto count = [](int state) { return Tpl{state + 1, state}; };
    const auto both = StateLinqExts::SelectMany(
        count, [&](int) { return count; }, std::minus());
    EXPECT_EQ(toText(StateLinqExts::Select(both, twice)(5)), "(7,-2)");
    const auto next = [](int n) { return MonadsU::map(MonadsU::point(n), twice); };
    // next(3) gives 6, and the joiner takes the earlier value on its left: 3 - 6 = -3.
    EXPECT_EQ(done(FutureLinqExts::SelectMany(MonadsU::point(3), next, std::minus())), "-3");
}

} // namespace
} // namespace vrk
