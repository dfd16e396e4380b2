/*
 * Pins down the order and lifetime rules of event dispatch: who hears an event, when changes made
 * inside a handler take effect, and when a source is connected or released. Handlers write notes,
 * and heard() returns those gathered since its last call, so each expected string is also an exact
 * order of calls. Later tests apply the same rules to subjects that store events and to streams
 * built over callbacks.
 */
#include "reactive/streams/observable_sources.h"
#include "reactive/streams/storing_subjects.h"
#include "reactive/support/reactive_test.h"
#include "support/allocations.h"

namespace vrk {
namespace {

using testing::ElementsAre;
using testing::IsEmpty;
using testing::StartsWith;

// Offers two kinds of stream: a subject that emits when pushed, and an eager one that emits from
// inside the subscribe call.
struct DispatchTest : support::ReactiveTest {
    /// A stream that emits 0 as it connects, and notes its connections.
    Observable<int> eager() {
        return Observable<int>([this](const Emit<int>& emit) {
            note("connect");
            emit(0);
            return Subscription::a([this] { note("disconnect"); });
        });
    }

    Subject<int> subject;
};

TEST_F(DispatchTest, TheLastEntryFillsTheHoleOfOneThatLeaves) {
    listen(subject, "a");
    const auto b = listen(subject, "b");
    listen(subject, "c");
    listen(subject, "d");
    subject.push(1);
    // The last entry, d, takes the place of b, so the order of subscribing is not kept: the next
    // event runs a, d, c.
    b->unsubscribe();
    subject.push(2);
    EXPECT_EQ(heard(), "a1 b1 c1 d1 a2 d2 c2");
}

TEST_F(DispatchTest, PushesAndSubscriptionsOfAHandlerWaitForTheDispatch) {
    // The entry for one event is gone before its handler runs and the new ones are not yet
    // counted, which leaves old as the single subscriber inside. After the dispatch, new fills the
    // hole at the front, so it hears 2 and 3 ahead of old.
    subject.subscribeForOneEvent(tracker, [&] {
        for (int event = 2; event <= 3; ++event) subject.push(event);
        listen(subject, "new");
        listen(subject, "gone")->unsubscribe();
        EXPECT_EQ(subject.subscribers(), 1);
    });
    listen(subject, "old");
    subject.push(1);
    EXPECT_EQ(heard(), "old1 new2 old2 new3 old3");
    EXPECT_EQ(subject.subscribers(), 2);
}

TEST_F(DispatchTest, ALongChainOfPushesDoesNotGrowTheStack) {
    int last = 0;
    subject.subscribe(tracker, [&](int event) {
        last = event;
        // A push from a handler is queued and runs after the handler returns. Were it a nested
        // call, 300,000 levels of it could exhaust the stack.
        if (event < 300'000) subject.push(event + 1);
    });
    subject.push(0);
    EXPECT_EQ(last, 300'000);
}

TEST_F(DispatchTest, ASubscriptionEndsOnlyItsOwnEntry) {
    const auto handler = [&](int event) { note(toText(event)); };
    // Assigned before the first push because the handler below dereferences it. It is ended in the
    // middle of event 1, ahead of its turn, so it misses that event too, while the equal handler
    // subscribed before it hears both.
    SubscriptionPtr second;
    subject.subscribeForOneEvent(tracker, [&] { second->unsubscribe(); });
    subject.subscribe(tracker, handler);
    second = subject.subscribe(tracker, handler);
    subject.push(1);
    subject.push(2);
    EXPECT_EQ(heard(), "1 2");
}

TEST_F(DispatchTest, AThrowingHandlerIsLoggedAndRemoved) {
    const auto throwing = subject.subscribe(
        tracker, [] { fail("boom"); }, CallerData{"m", "f", 3});
    listen(subject);
    subject.push(1);
    // Unsubscribing by hand after the failure still returns true, and the listener behind the
    // failed handler has already heard event 1.
    EXPECT_TRUE(throwing->unsubscribe());
    subject.push(2);
    EXPECT_EQ(heard(), "1 2");
    EXPECT_EQ(subject.subscribers(), 1);
    EXPECT_THAT(log.takeErrors(),
                ElementsAre(StartsWith("Exception on event, unsubscribing! Subscribed from m @ f:3.")));
}

TEST_F(DispatchTest, EveryFormOfSubscribingReportsItsCallersPlace) {
    const CallerData caller{"m", "f", 3};
    // subscribeLast takes the slot by reference and replaces what it holds, so an empty
    // subscription will do as a start.
    SubscriptionPtr last = Subscription::empty();
    subject.subscribeForOneEvent(
        tracker, [] { fail("boom"); }, caller);
    subject.subscribeLast(
        last, [] { fail("boom"); }, caller);
    subject.push(1);
    EXPECT_THAT(log.takeErrors(),
                ElementsAre(StartsWith("Exception on event, unsubscribing! Subscribed from m @ f:3."),
                            StartsWith("Exception on event, unsubscribing! Subscribed from m @ f:3.")));
}

TEST_F(DispatchTest, TheSlotOfASubscriptionIsFilledBeforeTheHandlerRuns) {
    SubscriptionPtr slot;
    // The eager stream emits 0 before subscribe returns, so a returned subscription would come too
    // late for a handler that wants to end itself. Passing the slot in lets it be filled first.
    eager().subscribe(
        tracker, [&](int event) { note(toText(event) + (slot ? " in the slot" : " before the slot")); }, slot);
    EXPECT_EQ(heard(), "connect 0 in the slot");
    ASSERT_TRUE(slot);
    slot->unsubscribe();
    EXPECT_EQ(heard(), "disconnect");
}

TEST_F(DispatchTest, ADroppedSubscriptionIsReportedTwiceAndRemoved) {
    const auto report = [](int line) {
        return "Active subscription was garbage collected! You should always properly track your subscriptions. "
               "Subscribed from m @ f:" +
               toText(line) + ".";
    };
    // Neither this tracker nor the caller keeps the subscription, so nothing owns it once the
    // statement ends. The dispatch then skips the handler, which is why "called" is missing from
    // the notes.
    subject.subscribe(
        NoOpDisposableTracker::instance(), [&] { note("called"); }, CallerData{"m", "f", 3});
    listen(subject, "kept");
    subject.push(1);
    EXPECT_THAT(log.takeErrors(), ElementsAre(report(3), report(3))) << "by the dispatch, then by the removal";
    EXPECT_EQ(subject.subscribers(), 1);
    subject.push(2);
    subject.push(3);
    EXPECT_THAT(log.takeErrors(), IsEmpty()) << "gone after the first";
    EXPECT_EQ(heard(), "kept1 kept2 kept3");

    // A derived stream left with none lets its source go.
    const auto doubled = subject.map([](int event) { return event * 2; });
    doubled.subscribe(
        NoOpDisposableTracker::instance(), [&] { note("called"); }, CallerData{"m", "f", 4});
    // One is the kept listener, the other the link that doubled holds to its source.
    EXPECT_EQ(subject.subscribers(), 2);
    subject.push(4);
    EXPECT_THAT(log.takeErrors(), ElementsAre(report(4), report(4)));
    EXPECT_EQ(subject.subscribers(), 1);
    EXPECT_EQ(doubled.subscribers(), 0);
    EXPECT_EQ(heard(), "kept4");
}

TEST_F(DispatchTest, AHandlerMayDestroyTheOwnerOfTheStreamAndOfItself) {
    struct Owner {
        Subject<std::string> events;
        // Forty characters exceed the inline buffer of common std::string implementations, so the
        // text lives on the heap and is freed with the owner.
        std::string text = std::string(40, 'x');
        DisposableTracker tracker;
    };
    auto owner = std::make_unique<Owner>();
    owner->events.subscribe(owner->tracker, [&, kept = owner->text](const std::string& event) {
        owner->events.push("queued");
        // This destroys the stream, the pushed text and the tracker in the middle of a dispatch.
        // The event and the running closure, with its copy in kept, must stay readable until the
        // handler returns; the queued event and the second subscriber are then dropped.
        owner.reset();
        EXPECT_EQ(event, kept);
        note("done");
    });
    owner->events.subscribe(owner->tracker, [&] { note("too late"); });
    owner->events.push(owner->text);
    EXPECT_EQ(heard(), "done");
}

TEST_F(DispatchTest, WhatAHandlerCapturesMayEndOtherSubscriptionsOfTheStream) {
    auto captured = std::make_shared<DisposableTracker>();
    subject.subscribe(*captured, [] {});
    // The closure takes over the sole reference to the tracker. Releasing the handler therefore
    // disposes the tracker, which ends the first subscription while the second is still being
    // removed.
    const auto holder = subject.subscribe(tracker, [captured = std::move(captured)] {});
    holder->unsubscribe();
    EXPECT_EQ(subject.subscribers(), 0);
}

TEST_F(DispatchTest, PushingAllocatesNothing) {
    int sum = 0;
    subject.map([](int event) { return event * 2; }).subscribe(tracker, [&](int event) { sum += event; });
    // Counting starts after the streams are set up, since subscribing may allocate.
    const support::AllocationCounter allocations;
    subject.push(4);
    EXPECT_EQ(allocations.count(), 0);
    EXPECT_EQ(sum, 8);
}

TEST_F(DispatchTest, ASourceIsConnectedOnceWhileThereAreSubscribers) {
    const auto stream = eager();
    // The first subscriber triggers the connection and hears 0; the second joins a connected
    // source and gets no 0 of its own. Just the departure of the last one disconnects.
    const auto first = listen(stream, "a"), second = listen(stream, "b");
    first->unsubscribe();
    EXPECT_EQ(heard(), "connect a0");
    second->unsubscribe();
    listen(stream, "c");
    EXPECT_EQ(heard(), "disconnect connect c0");
}

TEST_F(DispatchTest, SubscribingOrLeavingWhileTheSourceConnectsKeepsOneConnection) {
    const auto stream = eager();
    // The inner listener joins while 0 is being dispatched, so it does not hear it and must not
    // connect a second time.
    stream.subscribe(tracker, [&] { listen(stream); });
    tracker.Dispose();
    EXPECT_EQ(heard(), "connect disconnect");
    // The subscriber leaves before the source has returned its subscription, so the disconnect has
    // to follow once the connection is complete.
    stream.subscribeForOneEvent(tracker, [] {});
    EXPECT_EQ(heard(), "connect disconnect");
}

TEST_F(DispatchTest, AFailedConnectionIsTriedAgainByTheNextSubscriber) {
    const Observable<int> stream([attempts = 0](const Emit<int>& emit) mutable {
        // The first attempt throws out of listen, yet the entry of a stays. When b subscribes, the
        // second attempt emits 2 to both.
        if (++attempts == 1) fail("boom");
        emit(attempts);
        return Subscription::empty();
    });
    EXPECT_THROW(listen(stream, "a"), Exception);
    listen(stream, "b");
    EXPECT_EQ(heard(), "a2 b2");
}

TEST_F(DispatchTest, SubscribeLastKeepsOnlyTheLatestHandler) {
    SubscriptionPtr slot;
    subject.subscribeLast(slot, [&] { note("first"); });
    // Filling the slot again ends the subscription it held, so the first handler misses the push.
    subject.subscribeLast(slot, [&] { note("second"); });
    subject.push(1);
    slot->unsubscribe();
    EXPECT_EQ(heard(), "second");
}

TEST_F(DispatchTest, AReplaySubjectStoresAfterTheDispatch) {
    const ReplaySubject<int> replay;
    // The push of 2 waits in the dispatch of 1, and 1 is stored when that whole dispatch is over.
    // So 2 is stored first and the replay order is 2, 1. A subscriber for one event still receives
    // the full store.
    replay.subscribeForOneEvent(tracker, [&] { replay.push(2); });
    replay.push(1);
    listen(replay);
    replay.subscribeForOneEvent(tracker, [&](int event) { note("once" + toText(event)); });
    EXPECT_EQ(heard(), "2 1 once2 once1");
    // Clearing during a replay empties the store and makes the subscribe throw, so the next
    // listener hears nothing.
    EXPECT_THROW(replay.subscribe(tracker, [&] { replay.clear(); }), InvalidOperationException);
    listen(replay);
    EXPECT_EQ(heard(), "");
}

TEST_F(DispatchTest, ACacheSubjectHandsItsStoreToTheFirstSubscriberThatTakesItAll) {
    const CacheSubject<int> cache;
    cache.push(1);
    cache.push(2);
    // A subscriber that throws while taking the store does not use it up: a still gets 1 and 2.
    // After that the store is spent, so b starts with 3.
    EXPECT_THROW(cache.subscribeForOneEvent(tracker, [] { fail("boom"); }), Exception);
    listen(cache, "a");
    listen(cache, "b");
    cache.push(3);
    EXPECT_EQ(heard(), "a1 a2 a3 b3");
}

TEST_F(DispatchTest, SourcesOverCallbacks) {
    Emit<int> callback;
    const auto events = Observable<>::fromEvent<int>([&](Emit<int> emit) { callback = emit; }, [&] { note("off"); });
    listen(events);
    callback(1);
    tracker.Dispose();
    EXPECT_EQ(heard(), "1 off");

    // The push function is available before anyone listens, and 1 is lost because there is no
    // subscriber yet. Listening and leaving again after the end does not note "ended" a second
    // time.
    const auto [push, created] = Observable<>::a<int>([&](auto pushEvent) {
        return Tpl{pushEvent, Subscription::a([&] { note("ended"); })};
    });
    push(1);
    listen(created);
    push(2);
    tracker.Dispose();
    listen(created)->unsubscribe();
    EXPECT_EQ(heard(), "2 ended");
}

} // namespace
} // namespace vrk
