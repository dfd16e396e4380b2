/*
 * Futures are checked through what their callbacks say and when: a test registers callbacks,
 * completes promises by hand in a chosen order, and compares the notes. A promise and its future
 * share one state, and completing the promise runs the waiting callbacks before complete returns,
 * so no test needs to wait. The tests begin with single futures and go on to operators, groups of
 * futures, outcomes with failures, views and task queues. Note that heard() returns the notes
 * since its last call and empties them.
 */
#include "reactive/futures/cancellable.h"
#include "reactive/futures/future_exts.h"
#include "reactive/futures/in_async_seq.h"
#include "reactive/futures/n_at_a_time_queue.h"
#include "reactive/futures/promise_exts.h"
#include "reactive/futures/singleton_action_registry.h"
#include "reactive/support/reactive_test.h"

namespace vrk {
namespace {

using Outcome = Either<std::string, int>;

// Gives each test two pending futures with their promises, one that already has the value 2, and
// one that will never have any.
struct FutureTest : support::ReactiveTest {
    // Makes a callback that notes the tag directly followed by the value, such as "body4". The tag
    // is copied, so the callback may outlive the call that made it.
    auto noting(std::string tag) {
        return [this, tag](const auto& value) { note(tag + toText(value)); };
    }

    // The promises must be declared before the futures: members are initialized in this order, and
    // async fills in the promise that it is handed.
    Promise<int> promise, otherPromise;
    Future<int> pending = Future<>::async(promise), other = Future<>::async(otherPromise);
    Future<int> two = Future<>::successful(2), never = Future<int>::unfulfilled();
};

TEST_F(FutureTest, ComparesAndPrintsByItsValueOfTheMoment) {
    // A default-constructed future is a completed one holding the type's default value, not a
    // pending one.
    EXPECT_EQ(Future<int>().value(), some(0));
    // Equality looks at the present value only. Two futures without one are equal, although this
    // one may still be completed, so the answer changes with time.
    EXPECT_EQ(pending, never);
    EXPECT_NE(two, Future<>::successful(3));
    EXPECT_NE(two, never);
    promise.complete(2);
    EXPECT_EQ(pending, two);
    // Equal futures must hash alike, even when one was completed through a promise and the other
    // was made with its value.
    EXPECT_EQ(hashOf(pending), hashOf(two));
    const std::string name = format("Future<{0}>", typeid(int));
    const auto viewed = IHeapFutureExts::asFuture(pending.heapFuture());
    EXPECT_EQ(
        format("{0} {1} {2} {3} {4}", two, never, pending, promise, viewed),
        format("{0}.Successful(2) {0}.Unfulfilled {0}.ASync(Some(2)) FutureImpl(Some(2)) {0}.ASync(Some(2))", name));
}

// A future says whether it has its value as often as it is asked; the copies of a pending one all hear of it.
TEST_F(FutureTest, EachKindTellsWhetherItHasItsValue) {
    const Future<int> copy = pending;
    // Asking twice shows that reading a future neither uses up its value nor changes its state.
    for (int read = 0; read < 2; ++read) {
        EXPECT_TRUE(two.isCompleted());
        EXPECT_EQ(two.value(), some(2));
        EXPECT_FALSE(never.isCompleted());
        EXPECT_EQ(never.value(), None);
        EXPECT_TRUE(Future<int>().isCompleted());
        EXPECT_EQ(Future<int>().value(), some(0));
        EXPECT_FALSE(copy.isCompleted());
        EXPECT_EQ(copy.value(), None);
    }
    int out = -1;
    EXPECT_FALSE(copy.heapFuture()->valueOut(out));
    // A failed read still writes to the output: the -1 is replaced by the default 0. Callers must
    // go by the returned bool.
    EXPECT_EQ(out, 0);
    promise.complete(3);
    EXPECT_TRUE(copy.isCompleted());
    EXPECT_EQ(copy.value(), some(3));
    EXPECT_TRUE(copy.heapFuture()->valueOut(out));
    EXPECT_EQ(out, 3);

    // The default value is a value like any other.
    Promise<bool> answer;
    const auto no = Future<>::async(answer);
    answer.complete(false);
    EXPECT_TRUE(no.isCompleted());
    // false equals the default of bool, so completion can't be judged by the value. The refused
    // second attempt shows that it is tracked separately.
    EXPECT_FALSE(answer.tryComplete(true));
    EXPECT_EQ(no.value(), some(false));
    // A future given as a value is kept as a value. It isn't flattened, and the outer one is
    // complete although the inner never will be.
    EXPECT_EQ(Future<>::successful(never).value().get().type(), FutureType::Unfulfilled);
}

// The body is handed the future that the call returns: what it registers there runs first.
TEST_F(FutureTest, ABodyIsHandedTheFutureThatItsCallReturns) {
    Promise<int> kept;
    // The callback is registered inside the body, before the caller has the future at all, so it
    // stands first in the order of callbacks.
    const auto later = Future<int>::async([&](const Promise<int>& p, const Future<int>& f) {
        f.onComplete(noting("body"));
        kept = p;
    });
    later.onComplete(noting("caller"));
    EXPECT_EQ(heard(), "");
    kept.complete(4);
    EXPECT_EQ(heard(), "body4 caller4");

    const auto now = Future<int>::async([&](const Promise<int>& p, const Future<int>& f) {
        f.onComplete(noting("inside"));
        // Completing inside the body runs the callback before async returns, and the caller
        // receives a future that already has its value.
        p.complete(5);
    });
    EXPECT_EQ(heard(), "inside5");
    EXPECT_EQ(now.value(), some(5));

    // A body that throws returns nothing, and what it handed on still completes.
    EXPECT_THROW(Future<int>::async([&](const Promise<int>& p, const Future<int>& f) {
                     f.onComplete(noting("thrown"));
                     // The promise is copied out before the throw. That copy is what keeps the
                     // state, and the callback registered on it, alive after async has failed.
                     kept = p;
                     fail("body");
                 }),
                 Exception);
    kept.complete(6);
    EXPECT_EQ(heard(), "thrown6");
}

TEST_F(FutureTest, CompletesOnce) {
    EXPECT_TRUE(promise.tryComplete(3));
    EXPECT_FALSE(promise.tryComplete(4));
    // The same value is refused too: what counts is that the promise was completed, not whether
    // the value would change.
    EXPECT_THROW(promise.complete(3), IllegalStateException);
    // The logging variant neither throws nor changes the value. It reports the refused value and
    // the one already there.
    PromiseExts::completeOrLog(promise, 4);
    EXPECT_THAT(log.takeErrors(), testing::ElementsAre(testing::StartsWith(
                                      R"(Trying to complete future with "4" but it is already completed with "3")")));
    // A default-constructed promise isn't tied to a future, so there is nothing that it could
    // complete.
    EXPECT_THROW(Promise<int>().complete(1), NullReferenceException);
}

TEST_F(FutureTest, CallbacksRunInOrderAndCanOnlyBeWithdrawnBeforehand) {
    const auto& heap = pending.heapFuture();
    // Declared ahead of the callbacks because one of them ends this subscription, which is only
    // assigned further down.
    SubscriptionPtr later;
    pending.nowAndOnComplete(noting("now"));
    pending.onComplete([&] {
        // The future already counts as completed while its callbacks run, so this one runs on the
        // spot, ahead of those still waiting.
        pending.onComplete(noting("nested"));
        // Too late to have an effect: the notification is under way, and "later1" is still heard.
        later->unsubscribe();
    });
    heap->onComplete(noting("withdrawn"))->unsubscribe();
    pending.onCompleteCancellable(noting("cancelled"))->unsubscribe();
    later = heap->onComplete(noting("later"));
    // A throwing callback ends the notification. Its exception comes out of complete, and the
    // callback registered after it is not run.
    pending.onComplete([] { fail("boom"); });
    pending.onComplete(noting("skipped"));

    EXPECT_THROW(promise.complete(1), Exception);
    EXPECT_EQ(heard(), "nowNone nowSome(1) nested1 later1");
    // The value was set before the callbacks ran, so the exception doesn't undo the completion.
    EXPECT_TRUE(pending.isCompleted());
    // Once completed, a callback runs at once and there is nothing to withdraw.
    EXPECT_FALSE(heap->onComplete(noting("late"))->unsubscribe());
    EXPECT_EQ(heard(), "late1");
}

// The value of the moment is told at once, and a missing one once more when it arrives, also from inside that call.
TEST_F(FutureTest, NowAndOnCompleteTellsTheValueOfTheMomentAndAMissingOneWhenItArrives) {
    two.nowAndOnComplete(noting("two"));
    never.nowAndOnComplete(noting("never"));
    EXPECT_EQ(heard(), "twoSome(2) neverNone");
    pending.nowAndOnComplete([&](const Option<int>& value) {
        note(toText(value));
        // Completes the promise while the first call is still running. The value must then arrive
        // exactly once, neither lost nor told twice.
        if (value.isNone()) promise.complete(3);
    });
    EXPECT_EQ(heard(), "None Some(3)");
    pending.nowAndOnComplete(noting("after"));
    EXPECT_EQ(heard(), "afterSome(3)");
}

// Ending a subscription removes the first registration equal to its callback, not necessarily its own.
TEST_F(FutureTest, ACallbackRegisteredTwiceRunsTwiceAndEitherSubscriptionRemovesTheEarlierOne) {
    struct Case {
        std::size_t ended;
        std::string heard;
    };
    for (const auto& [ended, expected] : {Case{0, "y1 x1"}, Case{2, "y1 x1"}, Case{1, "x1 x1"}}) {
        SCOPED_TRACE(ended);
        Promise<int> source;
        const Future<int> future = Future<>::async(source);
        const auto& heap = future.heapFuture();
        // Stored as delegates so that both registrations of x compare equal. Two separately
        // written lambdas could not show this.
        const Delegate<void(const int&)> x = noting("x"), y = noting("y");
        // The order is x, y, x. Ending subscription 0 or 2 removes the front x and leaves y, x;
        // ending 1 removes y and leaves x, x.
        std::vector<SubscriptionPtr> subscriptions{heap->onComplete(x), heap->onComplete(y), heap->onComplete(x)};
        EXPECT_TRUE(subscriptions[ended]->unsubscribe());
        // A subscription ends once. The second call returns false and leaves the other, equal
        // registration in place.
        EXPECT_FALSE(subscriptions[ended]->unsubscribe());
        source.complete(1);
        EXPECT_EQ(heard(), expected);
    }
    // A callback that holds its own subscription goes with the notification all the same.
    struct Holder {
        SubscriptionPtr subscription;
    };
    auto holder = std::make_shared<Holder>();
    const std::weak_ptr<Holder> watched = holder;
    // This makes a ring on purpose: the callback owns the holder, and the holder owns the
    // callback's subscription. Completing the future has to drop the callback, or the holder would
    // never be freed.
    holder->subscription = pending.heapFuture()->onComplete([holder](const int&) {});
    holder.reset();
    promise.complete(2);
    EXPECT_TRUE(watched.expired());
}

TEST_F(FutureTest, ACallbackMayDestroyThePromiseAndTheFuture) {
    // Both handles to the shared state are replaced in the middle of its own notification. The
    // state has to stay alive until the callback after this one has run.
    pending.onComplete([&] { promise = {}, pending = {}; });
    pending.onComplete(noting(""));
    promise.complete(1);
    EXPECT_EQ(heard(), "1");
}

TEST_F(FutureTest, DroppingTheLastPromiseReleasesTheCallbacksDownTheChain) {
    const auto captured = std::make_shared<int>();
    const auto zipped = pending.zip(other);
    zipped.onComplete([captured] {});
    // One half of the pair now has its value, so the zipped future depends on the remaining
    // promise alone.
    otherPromise.complete(1);
    // Moves the promise into a local, so the callback must still be held: the count of 2 is this
    // test's pointer plus the one captured.
    auto copy = std::exchange(promise, {});
    EXPECT_EQ(captured.use_count(), 2);
    copy = {};
    // With no promise left the value can never arrive. A new callback is released at once instead
    // of being stored, and the count stays at 1.
    zipped.onComplete([captured] {});
    EXPECT_EQ(captured.use_count(), 1);
    EXPECT_FALSE(zipped.isCompleted());
}

TEST_F(FutureTest, OperatorsKeepTheKindOfTheirSource) {
    int tested = 0;
    // Builds one future per operator, in a fixed order that the expected texts below follow. The
    // second filter counts its calls, which shows when predicates run and how often.
    const auto all = [&](const Future<int>& source) {
        return std::vector{source.map([](int n) { return n + 1; }),
                           source.flatMap([&] { return two; }, std::multiplies()),
                           source.flatMap([&] { return never; }),
                           source.filter([](int n) { return n == 2; }),
                           source.filter([&](int n) { return ++tested, n != 2; }),
                           source.collect([](int) { return Option<int>(); }),
                           source.zip(two, std::plus())};
    };
    const auto describe = [&](const std::vector<Future<int>>& futures) {
        // Writes each future as the first letter of its kind and its value, or 0 when there is
        // none: S is successful, U unfulfilled, A asynchronous.
        for (const auto& future : futures) note(toText(future.type()).front() + toText(future.value().getOrElse(0)));
        return heard();
    };
    // For the value 2 this is 2 + 1, 2 * 2, an inner future that never completes, a passed filter,
    // a failed filter, an empty collect, and 2 + 2. Whatever can no longer get a value becomes
    // unfulfilled right away.
    EXPECT_EQ(describe(all(two)), "S3 S4 U0 S2 U0 U0 S4");
    EXPECT_EQ(tested, 1);
    EXPECT_EQ(describe(all(never)), "U0 U0 U0 U0 U0 U0 U0");
    const auto derived = all(pending);
    EXPECT_EQ(describe(derived), "A0 A0 A0 A0 A0 A0 A0");
    EXPECT_EQ(tested, 1) << "a predicate waits for the value";
    promise.complete(2);
    // The kind was fixed when the futures were derived. A filtered-out one stays asynchronous and
    // without a value instead of turning unfulfilled.
    EXPECT_EQ(describe(derived), "A3 A4 A0 A2 A0 A0 A4");
    EXPECT_EQ(tested, 2);
    // Deriving from a completed asynchronous future runs the steps at once, hence the third
    // predicate call, but the kind remains asynchronous.
    EXPECT_EQ(describe(all(pending)), "A3 A4 A0 A2 A0 A0 A4");
    EXPECT_EQ(tested, 3);
}

// A pending source's chain waits for the inner future; a step that throws reaches whoever completes the source.
TEST_F(FutureTest, AChainWaitsForItsInnerFutureAndAThrowingStepReachesTheCompleter) {
    const auto chained = pending.flatMap([&] { return other; });
    const auto joined = pending.flatMap([&] { return other; }, [](int a, int b) { return a * 10 + b; });
    // Registered last on purpose: the two chains before it receive the value before this step
    // throws.
    const auto failing = pending.map([](int) -> int { fail("step"); });
    EXPECT_THROW(promise.complete(1), Exception);
    EXPECT_FALSE(chained.isCompleted() || joined.isCompleted());
    otherPromise.complete(2);
    EXPECT_EQ(chained.value(), some(2));
    // The source's 1 is kept until the inner future's 2 arrives: 1 * 10 + 2 = 12.
    EXPECT_EQ(joined.value(), some(12));
    EXPECT_EQ(failing.type(), FutureType::ASync);
    // The value was lost in the throwing step, so the derived future stays pending although its
    // source is complete.
    EXPECT_FALSE(failing.isCompleted());
}

// Each value keeps the place of its input, whatever the order of their arrivals.
TEST_F(FutureTest, SequenceKeepsEachValueInThePlaceOfItsInput) {
    std::array<Promise<int>, 3> promises;
    std::vector<Future<int>> inputs;
    for (auto& each : promises) inputs.push_back(Future<>::async(each));
    const auto all = Futures::sequence(inputs);
    // The last input arrives first. Each gets its index plus one, so values stored by arrival
    // would read 3, 1, 2.
    for (const int index : {2, 0, 1}) promises.at(index).complete(index + 1);
    EXPECT_EQ(all.value(), some(std::vector{1, 2, 3}));
}

// The plain helpers refuse a second value as the promise does; the tried ones leave the first in place.
TEST_F(FutureTest, PromiseHelpersCompleteOnceOrTry) {
    Promise<Outcome> outcome;
    const auto future = Future<>::async(outcome);
    PromiseExts::completeSuccess(outcome, 5);
    EXPECT_THROW(PromiseExts::completeSuccess(outcome, 6), IllegalStateException);
    EXPECT_THROW(PromiseExts::completeError(outcome, "late"), IllegalStateException);
    EXPECT_NO_THROW(PromiseExts::tryCompleteError(outcome, "late"));
    EXPECT_NO_THROW(PromiseExts::tryCompleteSuccess(outcome, 7));
    EXPECT_EQ(future.value(), some(Outcome::Right(5)));

    Promise<Try<int>> attempt;
    const auto failed = Future<>::async(attempt);
    const auto error = std::make_exception_ptr(Exception("no"));
    PromiseExts::completeError(attempt, error);
    // Compares the exception pointers, so a copy or a rewrapped exception with the same text would
    // fail.
    EXPECT_EQ(failed.value().get().unsafeException(), error) << "the very exception";
}

TEST_F(FutureTest, SequenceKeepsTheInputsOrderAndRacesTheArrivals) {
    const std::vector inputs{pending, other};
    const auto all = Futures::sequence(inputs);
    const auto first = Futures::firstOf(inputs);
    // No value is ever accepted by this predicate. Such a race ends in None, but only after the
    // last input has arrived, since until then one could still match.
    const auto none = Futures::firstOfWhere(inputs, [](int) { return Option<int>(); });
    otherPromise.complete(2);
    EXPECT_FALSE(all.isCompleted() || none.isCompleted());
    promise.complete(1);
    EXPECT_EQ(all.value().get(), (std::vector{1, 2}));
    EXPECT_EQ(first.value(), some(2));
    EXPECT_TRUE(none.value().get().isNone());
    // Both are complete by now, so the order of the arguments decides and the first one's 1 wins.
    EXPECT_EQ(FutureExts::first(pending, two).value(), some(1));
    // Without inputs there is nothing to wait for, and the result is complete from the start.
    EXPECT_TRUE(Futures::sequence(std::vector<Future<int>>()).isCompleted());
}

TEST_F(FutureTest, TheFirstSuccessWinsOrAllFailuresAreCollected) {
    Promise<Outcome> late;
    const auto lateFailure = Future<>::async(late), failure = Future<>::successful(Outcome::Left("b"));
    const auto failures = Futures::firstOfSuccessfulCollect(std::vector{lateFailure, failure});
    const auto success = Futures::firstOfSuccessfulCollect(std::vector{lateFailure, two.map(&Outcome::Right)});
    // One success is enough: the result is there while the other input is still pending.
    EXPECT_EQ(success.value().get().rightOrThrow(), 2);
    PromiseExts::completeError(late, "a");
    PromiseExts::tryCompleteSuccess(late, 1);
    // The failures stand in the order of the inputs. "a" arrived last but belongs to the first
    // input.
    EXPECT_THAT(failures.value().get().leftOrThrow(), testing::ElementsAre("a", "b"));
}

TEST_F(FutureTest, OutcomesGoToTheirSide) {
    const auto left = Future<>::successful(Outcome::Left("bad")), right = two.map(&Outcome::Right);
    Promise<Try<int>> attempt;
    const auto failed = Future<>::async(attempt);
    PromiseExts::completeError(attempt, std::make_exception_ptr(Exception("no")));
    for (const auto& future : {left, right}) {
        FutureExts::onSuccess(future, noting("+"));
        FutureExts::onFailure(future, noting("-"));
        // Dropping the error leaves a future that never completes, so "=" is heard for the right
        // side only. The flag has the dropped error logged, which the last check collects.
        FutureExts::dropError(future, true).onComplete(noting("="));
        // Asking for the failure completes in both cases: with the error for the left one, with
        // None for the right one.
        FutureExts::ofFailure(future).onComplete(noting(""));
    }
    FutureExts::onSuccess(failed, noting("+"));
    FutureExts::onFailure(failed, [&](const std::exception_ptr& error) { note(exceptionMessage(error)); });
    FutureExts::ofSuccess(failed).onComplete(noting(""));
    EXPECT_EQ(heard(), "-bad Some(bad) +2 =2 None no None");
    EXPECT_THAT(log.takeErrors(), testing::ElementsAre("bad"));
}

TEST_F(FutureTest, NestedValuesTurnInsideOut) {
    // The inner future's own state is handed on, with no additional future in between.
    EXPECT_EQ(FutureExts::flatten(Future<>::successful(pending)).heapFuture(), pending.heapFuture());
    EXPECT_EQ(FutureExts::extract(Either<std::string, Future<int>>::Right(two)).value(), some(Outcome::Right(2)));
    // A missing future can never give a value, so extract returns an unfulfilled one. Two lines
    // down, extractOpt keeps the option and completes with None instead.
    EXPECT_EQ(FutureExts::extract(Option<Future<int>>()).type(), FutureType::Unfulfilled);
    EXPECT_EQ(FutureExts::extract(Future<>::successful(some(2))), two);
    EXPECT_EQ(FutureExts::extractOpt(Option<Future<int>>()).value(), some(Option<int>()));

    const Cancellable cancellable(Future<Either<Cancelled, int>>::successful(Cancelled()), [] { return true; });
    // A plain future has no way to say that it was cancelled, so the cancelled outcome becomes a
    // future that never completes.
    EXPECT_EQ(cancellable.asNonCancellable().type(), FutureType::Unfulfilled);
    // Mapping changes the value but keeps the cancel action, whose result is what cancel returns.
    EXPECT_TRUE(cancellable.map([](const auto&) { return 1; }).cancel());
    EXPECT_FALSE(Cancellable(two, [] { return false; }).cancel()) << "nothing left to call off";
    EXPECT_EQ(hashOf(Cancelled()), 584154);
}

TEST_F(FutureTest, ViewsOfAFuture) {
    // Gives the delayed future and the function that releases it. Both the value and the signal
    // are needed: completing the source alone changes nothing below.
    const auto [delayed, signal] = FutureExts::delayUntilSignal(pending);
    const auto readEarly = FutureExts::toLazy(pending);
    const auto lazyFuture = IHeapFutureExts::asFuture(readEarly);
    const RxRef<int> inner(5);
    listen(FutureExts::toRxVal(pending), "o");
    // The pending future leads to another reactive value. The -1 stands in until it arrives, and
    // from then on changes of the inner value are passed on, as i5 and i6 show.
    listen(FutureExts::toRxVal(pending.map([&] { return inner.asVal(); }), -1), "i");
    (void)readEarly->strict();
    promise.complete(1);
    // The inner value changes after the outer future has completed, so the listener must have
    // switched over to it.
    inner.setValue(6);
    EXPECT_EQ(heard(), "oNone i-1 oSome(1) i5 i6");
    // The lazy value was computed while the source was still pending. That None is kept, and the
    // later completion doesn't replace it.
    EXPECT_EQ(lazyFuture.value(), some(Option<int>()));
    EXPECT_FALSE(delayed.isCompleted());
    // A repeated signal is harmless and does not complete the future twice.
    signal(), signal();
    EXPECT_EQ(delayed.value(), some(1));
    tracker.Dispose();
    // Ending the listener must also release the inner value that it had switched to, or the
    // subscription would leak.
    EXPECT_EQ(inner.subscribers(), 0);
}

TEST_F(FutureTest, AQueueStartsTheNextTaskBeforeTheCallerHears) {
    std::array<Promise<int>, 4> tasks;
    const auto start = [&](int index, const Promise<int>& task) {
        note("start" + toText(index));
        tasks.at(index) = task;
    };
    // At most two tasks run at a time. Of the four enqueued below, 0 and 1 start at once and 2 and
    // 3 wait.
    const auto queue = ASyncNAtATimeQueue<int, int>::a(start, 2);
    for (int index = 0; index < 4; ++index) queue->enqueue(index).onComplete(noting("done"));
    tasks[1].complete(1);
    EXPECT_EQ(heard(), "start0 start1 start2 done1");
    // After this, a finished task neither answers its caller nor starts the next. The counts stay
    // as they were: tasks 0 and 2 running, task 3 queued.
    queue->Dispose();
    tasks[2].complete(2);
    EXPECT_EQ(heard(), "");
    EXPECT_EQ(queue->running(), 2u);
    EXPECT_EQ(queue->queued(), 1u);

    // Nothing keeps this queue after the statement, yet its running task still has to answer when
    // the promise completes.
    ASyncNAtATimeQueue<int, int>::a([&](int) { return pending; })->enqueue(0).onComplete(noting("unowned"));
    promise.complete(7);
    EXPECT_EQ(heard(), "unowned7");
}

// A task that waited for a slot answers its own caller.
TEST_F(FutureTest, AQueuedTaskAnswersItsCaller) {
    std::array<Promise<int>, 3> tasks;
    const auto start = [&](int index, const Promise<int>& task) {
        note("start" + toText(index));
        tasks.at(index) = task;
    };
    const auto queue = ASyncNAtATimeQueue<int, int>::a(start, 1);
    for (int index = 0; index < 3; ++index) queue->enqueue(index).onComplete(noting("done"));
    EXPECT_EQ(queue->queued(), 2u);
    // Each completion frees the only slot, so the next promise has been stored by the time the
    // loop reaches it. Completing them in another order would use a promise that isn't set yet.
    for (int index = 0; index < 3; ++index) tasks.at(index).complete(10 + index);
    EXPECT_EQ(heard(), "start0 start1 done10 start2 done11 done12");
}

TEST_F(FutureTest, OnlyTheLastRegisteredActionRuns) {
    const SingletonActionRegistry<int> registry;
    // The registry keeps one action per future. The second action for the same future replaces
    // this one, and the action for the other future is left alone.
    registry.singletonAction(pending.heapFuture(), noting("first"));
    registry.singletonAction(other.heapFuture(), noting("other"));
    registry.singletonAction(pending.heapFuture(), noting("second"));
    promise.complete(1);
    // The future is already complete, so this action runs immediately and replaces nothing.
    registry.singletonAction(pending.heapFuture(), noting("after"));
    otherPromise.complete(2);
    EXPECT_EQ(heard(), "second1 after1 other2");
}

TEST_F(FutureTest, AnAsyncSequenceRunsOneAtATime) {
    // The first item is complete, so the sequence moves on to the pending one before the listener
    // is attached: two starts come ahead of the first value. Later a value is told before the next
    // item starts, and the last item never completes here.
    listen(Futures::inAsyncSeq(std::vector{two, pending, two, other}, [&](const Future<int>& future) {
        note("start");
        return future;
    }));
    promise.complete(1);
    EXPECT_EQ(heard(), "start start Some(2) Some(1) start Some(2) start");
}

} // namespace
} // namespace vrk
