/*
 * Checks the stream operators by pushing integers into subjects and comparing, as one text, what
 * listeners noted. Many cases go through run, which opens a connection, pushes into a,
 * unsubscribes and hands back the notes. Running one stream twice shows where its state lives:
 * skip, zip and the comparing operators start afresh in each connection, while buffer keeps its
 * window. Subscriber counts of zero show that inner subscriptions end together with the outer one.
 */
#include "reactive/streams/observable_ops.h"

#include "reactive/streams/observable_queue.h"
#include "reactive/streams/storing_subjects.h"
#include "reactive/support/reactive_test.h"
#include "reactive/values/rx_ref.h"

namespace vrk {
namespace {

using namespace ObservableOps;

struct ObservableOpsTest : support::ReactiveTest {
    /// What the stream emits for these events of `a`, in a connection of its own.
    template <class A>
    std::string run(const Observable<A>& stream, std::initializer_list<int> events) {
        const auto subscription = listen(stream);
        for (const int event : events) a.push(event);
        subscription->unsubscribe();
        // Counts b and c too, so an inner subscription that outlives the outer one fails here. For
        // the same reason no other connection may be open on the three subjects when run is
        // called.
        EXPECT_EQ(a.subscribers() + b.subscribers() + c.subscribers(), 0);
        return heard();
    }

    Subject<int> a, b, c;
};

TEST_F(ObservableOpsTest, ElementOperators) {
    EXPECT_EQ(run(a.filter([](int n) { return n != 2; }).map([](int n) { return n * 10; }), {1, 2, 3}), "10 30");
    EXPECT_EQ(run(a.collect([](int n) { return n > 1 ? some(n * 10) : None; }), {1, 2}), "20");
    EXPECT_EQ(run(a.discardValue(), {1, 2}), "() ()");
    EXPECT_EQ(run(flatMap(a, [](int n) { return std::vector(n, n); }), {1, 0, 2}), "1 2 2");

    const auto skipping = skip(a, 2);
    EXPECT_EQ(run(skipping, {1, 2, 3, 4}), "3 4");
    EXPECT_EQ(run(skipping, {5, 6, 7}), "7");
}

TEST_F(ObservableOpsTest, AThrowingMapperIsReportedUnderTheOperatorsName) {
    // For 2 the filter leaves an empty option, and get throws inside the mapper. push does not
    // throw; the failure is logged, and 3 is not delivered any more.
    EXPECT_EQ(run(a.map([](int n) { return Option<int>(n).filter(n != 2).get(); }), {1, 2, 3}), "1");
    EXPECT_THAT(
        log.takeErrors(),
        testing::ElementsAre(testing::HasSubstr("from map @ Assets/Vendor/VRKLib/core/Reactive/ObservableOps:135.")));
}

TEST_F(ObservableOpsTest, ChangesCompareWithTheEventJustBefore) {
    EXPECT_EQ(run(changes(a), {1, 1, 2, 2, 1}), "(1,2) (2,1)");
    EXPECT_EQ(run(changesOpt(a), {1, 1, 2}), "(None,1) (Some(1),2)");
    EXPECT_EQ(run(changesOpt(a, [](Option<int> last, int n) { return n - last.getOrElse(0); }), {1, 1, 5}), "1 4");
    const auto near = [](int x, int y) { return std::abs(x - y) < 10; };
    // 6 is near 0 and 12 is near 6, so both are dropped, although 12 is not near 0: the comparison
    // uses the event just before, dropped or not. 30 is 18 away from 12 and passes.
    const auto jumps = changedValues(a, near);
    EXPECT_EQ(run(jumps, {0, 6, 12, 30}), "0 30");
    EXPECT_EQ(run(jumps, {30}), "30");
    EXPECT_EQ(run(changesOpt(a, near), {0, 6, 30}), "(None,0) (Some(6),30)");
    const auto rises = changedValues(a, [](int previous, int current) { return current <= previous; });
    EXPECT_EQ(run(rises, {1, 0, 2}), "1 2") << "the comparison takes the previous event first";
}

TEST_F(ObservableOpsTest, FlatMapSwitchesToTheLatestStream) {
    const auto subscription = listen(flatMap(a, [&](int n) { return n == 1 ? b : c; }));
    a.push(1);
    b.push(10);
    a.push(2);
    b.push(11);
    c.push(20);
    subscription->unsubscribe();
    EXPECT_EQ(heard(), "10 20");
    EXPECT_EQ(a.subscribers() + b.subscribers() + c.subscribers(), 0);
}

TEST_F(ObservableOpsTest, FlatMapLetsGoOfAnInnerValueWhoseFirstEventEndsTheConnection) {
    // inner emits 7 while it is being subscribed to, inside a.push(1), and that one event already
    // ends the outer connection. The inner subscription has to be dropped as well, or inner would
    // keep a subscriber.
    const RxRef<int> inner(7);
    flatMap(a, [&] { return inner; }).subscribeForOneEvent(tracker, [&](int n) { note(toText(n)); });
    a.push(1);
    EXPECT_EQ(heard(), "7");
    EXPECT_EQ(a.subscribers() + inner.subscribers(), 0);
}

TEST_F(ObservableOpsTest, FlatMapEmitsFuturesAsTheyComplete) {
    std::array<Promise<int>, 2> promises;
    // Unlike inner streams, a later future does not replace an earlier one: both stay awaited and
    // emit in the order of completion.
    listen(flatMap(a, [&](int n) { return Future<>::async(promises.at(n)); }));
    a.push(0);
    a.push(1);
    promises[1].complete(11);
    promises[0].complete(10);
    EXPECT_EQ(heard(), "11 10");
}

TEST_F(ObservableOpsTest, AFutureStreamIsFollowedOnlyByConnectionsThatLastUntilItArrives) {
    Promise<Unit> promise;
    const auto future = Future<>::async(promise);
    // The first connection to left ends before the promise completes, so it does not follow a.
    // waiting follows b from completion on, which loses 1 and gives 2. When left is connected
    // again, the future is already complete and a is followed at once.
    const auto left = flatMap(future, [&] { return a; }), waiting = flatMap(future, [&] { return b; });
    listen(left)->unsubscribe();
    const auto subscription = listen(waiting);
    b.push(1);
    promise.complete({});
    b.push(2);
    subscription->unsubscribe();
    EXPECT_EQ(run(left, {3}), "2 3");
}

TEST_F(ObservableOpsTest, ZipWaitsForEverySourceInEachConnection) {
    // A tuple needs a value from each source: 2 replaces 1 before b and c have spoken. The second
    // 3 from b emits an equal tuple again, as nothing is compared. A new connection knows none of
    // the old values.
    const auto zipped = zip(a, b, c);
    const auto subscription = listen(zipped);
    a.push(1);
    a.push(2);
    b.push(3);
    c.push(4);
    b.push(3);
    subscription->unsubscribe();
    EXPECT_EQ(heard(), "(2,3,4) (2,3,4)");
    EXPECT_EQ(run(zipped, {1}), "");
    // One push reaches both slots in turn: 1 fills the first, then completes 11; 2 gives 21 while
    // the second slot still holds 1, then 22.
    EXPECT_EQ(run(zip(a, a, [](int x, int y) { return x * 10 + y; }), {1, 2}), "11 21 22");
}

TEST_F(ObservableOpsTest, JoinsPassOnEveryEvent) {
    EXPECT_EQ(run(join(a.map([](int n) { return n + 0.5; }), a), {1}), "1.5 1");
    EXPECT_EQ(run(joinAll(std::vector{a, b, a}), {1}), "1 1");
    EXPECT_EQ(run(joinAll(b, {a, c}), {1}), "1");
    EXPECT_EQ(run(joinDiscard(a, RxRef<std::string>("x")), {1}), "() ()");
}

TEST_F(ObservableOpsTest, ABufferKeepsItsWindowAcrossConnections) {
    // The windows are 1, then 1 2, then 2 3. The second run still finds 3 in the buffer, so 4
    // gives 34.
    const auto windows = buffer(a, 2).map([](const EventWindow<int>& w) { return w->front() * 10 + w->back(); });
    EXPECT_EQ(run(windows, {1, 2, 3}), "11 12 23");
    EXPECT_EQ(run(windows, {4}), "34");

    std::string text;
    // A queue of one's own, kept as text. It works for single digits only, because removeFirst
    // erases one character and first and last read one.
    const auto queue = createQueue<int, std::string>({.addLast = [&](int n) { text += toText(n); },
                                                      .removeFirst = [&] { text.erase(0, 1); },
                                                      .count = [&] { return static_cast<int>(text.size()); },
                                                      .collection = [&] { return text; },
                                                      .first = [&] { return text.front() - '0'; },
                                                      .last = [&] { return text.back() - '0'; }});
    EXPECT_EQ(run(buffer(a, 2, queue), {1, 2, 3}), "1 12 23");
    EXPECT_EQ(queue->first() * 10 + queue->last(), 23);
}

TEST_F(ObservableOpsTest, TheDefaultQueueIsALiveWindowOldestFirst) {
    ObservableReadOnlyLinkedListQueue<int> queue;
    const EventWindow<int> window = queue.collection();
    EXPECT_THROW((void)queue.first(), InvalidOperationException);
    EXPECT_THROW((void)queue.last(), InvalidOperationException);
    EXPECT_THROW(queue.removeFirst(), InvalidOperationException);
    queue.addLast(1);
    queue.addLast(2);
    EXPECT_EQ(queue.first(), 1);
    EXPECT_EQ(queue.last(), 2);
    EXPECT_EQ(queue.count(), 2);
    EXPECT_THAT(*window, testing::ElementsAre(1, 2));
    queue.removeFirst();
    EXPECT_EQ(queue.first(), 2);
    EXPECT_EQ(queue.last(), 2);
    EXPECT_THAT(*window, testing::ElementsAre(2));
}

TEST_F(ObservableOpsTest, ToFutureTakesTheFirstEventAndLeaves) {
    const ReplaySubject<int> replay;
    replay.push(1);
    replay.push(2);
    // Both replayed events arrive while toFuture subscribes; the first completes the future and
    // the subscription is still dropped.
    EXPECT_EQ(toFuture(replay, tracker).value(), some(1));
    EXPECT_EQ(replay.subscribers(), 0);

    const auto fixed = toFuture(a, tracker, 'x'), abandoned = toFuture(b, tracker, 'y');
    a.push(1);
    EXPECT_EQ(a.subscribers(), 0);
    tracker.Dispose();
    b.push(1);
    EXPECT_EQ(fixed.value(), some('x'));
    EXPECT_FALSE(abandoned.isCompleted());
}

} // namespace
} // namespace vrk
