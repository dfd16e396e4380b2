/*
 * Checks observable values, which hand a new listener the current value and then each change. The
 * sources are three cells holding 1, 2 and 3; the cases derive values from them, write to the
 * sources and compare the notes. Derived values compute at creation, stay silent when their result
 * is the same as before, and let go of their sources with the last holder, which the subscriber
 * counts show.
 */
#include <limits>

#include "reactive/support/reactive_test.h"
#include "reactive/values/rx_ref.h"
#include "reactive/values/rx_val_ops.h"
#include "support/allocations.h"

namespace vrk {
namespace {

struct RxValTest : support::ReactiveTest {
    RxRef<int> a{1}, b{2}, c{3};
};

TEST_F(RxValTest, EmitsTheCurrentValueAndThenChanges) {
    listen(a);
    a.subscribeWithoutEmit(tracker, [&](int n) { note("late" + toText(n)); });
    a.setValue(1);
    a.setValue(5);
    EXPECT_EQ(heard(), "1 5 late5");
    EXPECT_EQ(toText(a) + toText(a.map([](int n) { return -n; })), "RxRef(5)RxVal(-5)");
}

TEST_F(RxValTest, AnEqualValueIsNotStoredEmittedOrAllocatedFor) {
    const std::string text(100, 'x');
    const auto cell = RxRef<>::a(text);
    // By == a NaN differs from itself, so writing it back would emit if the cell compared that
    // way; it stays silent. parity treats 3 as equal to 1 and therefore keeps 1.
    const RxRef<float> number(std::numeric_limits<float>::quiet_NaN());
    const RxRef<int> parity(1, [](int x, int y) { return x % 2 == y % 2; });
    listen(cell), listen(number), listen(parity), heard();

    const support::AllocationCounter allocations;
    cell.setValue(text);
    number.setValue(number.value());
    parity.setValue(3);
    EXPECT_EQ(allocations.count(), 0);
    EXPECT_EQ(parity.value(), 1);
    EXPECT_EQ(heard(), "");
}

TEST_F(RxValTest, AWriteByAHandlerIsStoredAtOnceAndEmittedAfterwards) {
    // The write of 3 is visible in value() at once, but its event waits until 2 has gone to each
    // handler: the second one hears 2 while the cell holds 3.
    a.subscribeWithoutEmit(tracker, [&](int n) {
        if (n == 2) a.setValue(3);
    });
    a.subscribeWithoutEmit(tracker, [&](int n) { note(format("{0}/{1}", n, a.value())); });
    a.setValue(2);
    EXPECT_EQ(heard(), "2/3 3/3");
}

TEST_F(RxValTest, AChainLivesThroughItsLastHolderAndLetsGoWithIt) {
    const auto captured = std::make_shared<int>(10);
    const auto scaled = [captured](int n) { return n * *captured; };
    const long holders = captured.use_count();
    // The derived values are temporaries, so the tracked subscription alone keeps the chain alive.
    // It gives 10 + 30, then 20 + 30 and 20 + 40; after Dispose the use count shows that the
    // copies of the mapper inside the chain are gone.
    listen(RxValOps::zip(a.map(scaled), b.flatMap([&, scaled] { return c.map(scaled); }), std::plus()));
    a.setValue(2);
    c.setValue(4);
    EXPECT_EQ(heard(), "40 50 60");
    tracker.Dispose();
    EXPECT_EQ(a.subscribers() + b.subscribers() + c.subscribers(), 0);
    EXPECT_EQ(captured.use_count(), holders);
}

TEST_F(RxValTest, ADerivedValueMayLoseItsLastHolderWhileItEmits) {
    a.flatMap([&](int n) { return n == 1 ? b : c; }).subscribeWithoutEmit(tracker, [&] { tracker.Dispose(); });
    a.setValue(2);
    EXPECT_EQ(a.subscribers() + b.subscribers() + c.subscribers(), 0);
}

TEST_F(RxValTest, AMapperRunsOnceAtTheStartAndOncePerChangeOfItsSource) {
    int calls = 0;
    const auto mapped = a.map([&](int n) {
        ++calls;
        return n * 2;
    });
    EXPECT_EQ(calls, 1);
    listen(mapped);
    listen(mapped);
    EXPECT_EQ(calls, 1) << "subscribing runs no mapper";
    a.setValue(4);
    EXPECT_EQ(calls, 2);
    EXPECT_EQ(heard(), "2 2 8 8");
}

TEST_F(RxValTest, FilterReplacesAValueWhereTheStreamFormDropsIt) {
    const auto positive = [](int n) { return n > 0; };
    // -1 becomes 0 in the filtered value; -2 becomes 0 again, which is no change and stays silent.
    // The stream form drops both.
    listen(a.filter(positive, 0));
    listen(a.asObservable().filter(positive), "s");
    for (const int n : {-1, -2, 3}) a.setValue(n);
    EXPECT_EQ(heard(), "1 s1 0 3 s3");
    EXPECT_EQ(RxVal<>::a(-1).filter(positive, [] { return 9; }).value(), 9);
}

TEST_F(RxValTest, FlatMapFollowsOnlyTheCurrentInnerValue) {
    listen(a.flatMap([&](int n) { return n == 1 ? b : c; }));
    b.setValue(3);
    // Switching to c emits nothing because c holds 3, the same as the last value from b; from then
    // on b's 9 is ignored.
    a.setValue(2);
    b.setValue(9);
    c.setValue(4);
    EXPECT_EQ(heard(), "2 3 4");
}

TEST_F(RxValTest, AThrowingMapperOrZipperStopsFollowingOnlyTheSourceThatDeliveredIt) {
    const auto throwing = [] { return [](int) -> RxRef<int> { fail("boom"); }; };
    EXPECT_THROW((void)a.flatMap(throwing()), Exception);
    EXPECT_THROW((void)RxValOps::zip(a, b, [](int, int) -> int { fail("boom"); }), Exception);
    EXPECT_EQ(a.subscribers() + b.subscribers(), 0) << "a failed start subscribes nothing";

    listen(a.flatMap([&](int n) { return n == 2 ? throwing()(n) : b; }), "f");
    listen(RxValOps::zip(a, b,
                         [](int x, int y) {
                             // Fails on the write of 2 to a, which makes the zip stop following a
                             // but not b. It still reads a when b changes: writing 3 to a gives no
                             // event, yet b's 6 then yields 36.
                             if (x == 2 && y == 2) fail("boom");
                             return x * 10 + y;
                         }),
           "z");
    a.setValue(2);
    EXPECT_THAT(log.takeErrors(), testing::SizeIs(2));
    // The flat map followed b before it failed and now follows nothing; the zip still follows b.
    b.setValue(5);
    a.setValue(3);
    b.setValue(6);
    EXPECT_EQ(heard(), "f2 z12 z25 z36");
}

TEST_F(RxValTest, OptionalValues) {
    const RxRef<Option<int>> source, inner(some(5));
    listen(RxValOps::optMap(source, [](int n) { return -n; }), "m");
    listen(RxValOps::optFlatMap(source, [&](int) { return inner; }), "o");
    listen(RxValOps::optFlatMap(source, [&](int) { return b; }), "p");
    // For 1 the mapper returns None, which q already held, so only the other three emit. For 2
    // both o and p stay silent, since their inner values have not changed.
    listen(RxValOps::optFlatMap(source, [&](int n) { return n > 1 ? some(inner) : None; }), "q");
    EXPECT_EQ(heard(), "mNone oNone pNone qNone");
    source.setValue(some(1));
    b.setValue(7);
    EXPECT_EQ(heard(), "mSome(-1) oSome(5) pSome(2) pSome(7)");
    source.setValue(some(2));
    source.setValue(None);
    EXPECT_EQ(heard(), "mSome(-2) qSome(5) mNone oNone pNone qNone");
    EXPECT_EQ(b.subscribers() + inner.subscribers(), 0);
}

TEST_F(RxValTest, ZipCombinesALateEventWithTheValueThatItCarries) {
    // The zip hears 5 when a already holds 6. It takes the 5 from the event for 523 and reads only
    // the other sources, then gives 623.
    a.subscribeWithoutEmit(tracker, [&] { a.setValue(6); });
    listen(RxValOps::zip(a, b, c, [](int x, int y, int z) { return x * 100 + y * 10 + z; }));
    a.setValue(5);
    c.setValue(4);
    EXPECT_EQ(heard(), "123 523 623 624");
}

TEST_F(RxValTest, TraverseRecomputesFromAllValues) {
    listen(RxValOps::traverse(std::vector{a, b, c}, [](const auto& all) { return std::ranges::max(all); }));
    a.setValue(2);
    b.setValue(8);
    EXPECT_EQ(heard(), "3 8");
    EXPECT_EQ(RxValOps::traverse(std::vector<RxRef<int>>(), [](const auto& all) { return all.size(); }).value(), 0u);
}

TEST_F(RxValTest, AnyThatKeepsItsMatchUntilSomeSourceFailsAndThenTakesTheFirstSlot) {
    c.setValue(0);
    listen(RxValOps::anyThat(std::vector{a, b, c}, [](int n) { return n > 0; }));
    a.setValue(4);
    c.setValue(-1);
    a.setValue(0);
    EXPECT_EQ(heard(), "Some(1) Some(4) Some(2)");
    // c now matches, but b's 2 is kept. When a fails, the search starts from the first slot and
    // finds 2 again; only when b fails is 9 found.
    c.setValue(9);
    a.setValue(-1);
    b.setValue(0);
    c.setValue(0);
    EXPECT_EQ(heard(), "Some(9) None");
}

TEST_F(RxValTest, AnyOfAndAnyDefined) {
    const std::vector<RxRef<bool>> flags(2);
    const std::vector<RxRef<Option<int>>> options(2);
    listen(RxValOps::anyOf(flags));
    listen(RxValOps::anyOf(flags, false), "not");
    listen(RxValOps::anyDefined(options));
    flags[1].setValue(true);
    flags[0].setValue(true);
    options[1].setValue(some(1));
    // A defined option that changes to another defined value emits nothing here.
    options[1].setValue(some(2));
    EXPECT_EQ(heard(), "False notTrue None True notFalse Some(1)");
}

TEST_F(RxValTest, ConstantsGreetAndKeepNobody) {
    const auto constant = RxVal<>::cached(true);
    EXPECT_EQ(listen(constant), Subscription::empty());
    EXPECT_EQ(heard(), "True");
    EXPECT_EQ(constant.subscribers() + tracker.count(), 0);
    EXPECT_EQ(constant, RxVal<>::cached(true));
    EXPECT_NE(constant, RxVal<>::a(true));
}

TEST_F(RxValTest, ConvertsToAndFromStreams) {
    const auto events = RxValOps::toEventSource(a, [](int n) { return n * 2; });
    // The current value goes to the first listener only; the second, joining an open source, waits
    // for the next change.
    listen(events, "first");
    listen(events, "second");
    a.setValue(6);
    EXPECT_EQ(heard(), "first2 first12 second12");

    const Subject<int> subject;
    const auto latest = ObservableOps::toRxVal(subject, 0);
    const auto text = ObservableOps::toRxVal(subject, "none", [](int n) { return toText(n); });
    subject.push(4);
    EXPECT_EQ(latest.value(), 4);
    EXPECT_EQ(text.value(), "4");
}

} // namespace
} // namespace vrk
