/*
 * Checks when a lazy value is computed and who hears about it. Forcing it with strict() runs the
 * initializer, then the listeners in order of registration, then the optional after action; the
 * result is kept. Listeners that come later are called at once and get the shared empty
 * subscription, as there is nothing left to withdraw.
 */
#include "core/functional/lazy.h"

#include <gmock/gmock.h>

#include "core/functional/f.h"

namespace qel::lib {
namespace {

TEST(Lazy, ComputesOnceThenRunsListenersThenTheAfterAction) {
    std::string log;
    const auto note = [&](char c) { return [&log, c](int) { log += c; }; };
    const auto lazy = F::lazy([&] { return log += 'i', 7; }, note('z'));
    // Captured by reference and filled in after the first listener is registered, so it must be
    // set before strict() runs that listener.
    SubscriptionPtr later;
    lazy->onComplete([&](int) {
        later->unsubscribe();
        lazy->onComplete(note('n'));
    });
    lazy->onComplete(note('x'))->unsubscribe();
    later = lazy->onComplete(note('l'));
    int out = 1;
    EXPECT_FALSE(lazy->valueOut(out));
    // Without a value the output is reset to 0 and does not keep its 1.
    EXPECT_EQ(out, 0);
    EXPECT_EQ(lazy->strict() + lazy->strict(), 14);
    // The initializer logs i. The first listener adds one that runs at once (n), and its
    // withdrawal of l comes too late to stop it. The after action z is last.
    EXPECT_EQ(log, "inlz");
    EXPECT_EQ(lazy->value(), some(7));
    EXPECT_EQ(lazy->onComplete(note('e')), Subscription::empty());
}

TEST(Lazy, RetriesAFailedInitializerButNotAFailedListener) {
    int tries = 0;
    bool laterRan = false;
    // The first try throws and leaves the value open. The second computes 2 and keeps it, although
    // a listener then throws out of strict(). The third call returns 2, where another computation
    // would give 3.
    const auto lazy = Lazy::a([&] { return ++tries == 1 ? throw Exception("init") : tries; });
    lazy->onComplete([](int) { throw Exception("listener"); });
    lazy->onComplete([&](int) { laterRan = true; });
    EXPECT_THROW(lazy->strict(), Exception);
    EXPECT_FALSE(lazy->isCompleted());
    EXPECT_THROW(lazy->strict(), Exception);
    EXPECT_EQ(lazy->strict(), 2);
    EXPECT_FALSE(laterRan);
}

TEST(Lazy, AMappedValueWaitsToBeForcedItself) {
    // The source is complete already, yet the mapping waits until its own result is asked for.
    const auto mapped = LazyValExts::lazyMap(F::lazyLift(2), [](int x) { return x * 3; });
    EXPECT_FALSE(mapped->isCompleted());
    EXPECT_EQ(mapped->strict(), 6);
}

TEST(Lazy, ReadsNeverForceAValueAndALiftedOneIsDoneFromTheStart) {
    const auto lazy = Lazy::a([] { return 5; });
    EXPECT_EQ(lazy->value(), None);
    EXPECT_FALSE(lazy->isCompleted());
    EXPECT_EQ(lazy->strict(), 5);
    EXPECT_EQ(lazy->value(), some(5));

    const auto lifted = F::lazyLift(4);
    EXPECT_TRUE(lifted->isCompleted());
    EXPECT_EQ(lifted->value(), some(4));
    int out = 0, heard = 0;
    EXPECT_TRUE(lifted->valueOut(out));
    EXPECT_EQ(out, 4);
    EXPECT_EQ(lifted->onComplete([&](int x) { heard = x; }), Subscription::empty());
    EXPECT_EQ(heard, 4);
}

TEST(Lazy, AnActionRegisteredTwiceRunsTwiceAndOneWithdrawalTakesBackOne) {
    int runs = 0;
    const Delegate<void(const int&)> count([&](const int&) { ++runs; });
    const auto twice = Lazy::a([] { return 1; });
    twice->onComplete(count);
    twice->onComplete(count);
    twice->strict();
    EXPECT_EQ(runs, 2);
    const auto once = Lazy::a([] { return 1; });
    once->onComplete(count);
    // Two registrations less one withdrawal leave one run, which takes the total from 2 to 3.
    once->onComplete(count)->unsubscribe();
    once->strict();
    EXPECT_EQ(runs, 3);
}

TEST(Lazy, ASubscriptionMayOutliveItsValue) {
    // The lazy value is a temporary that nothing here holds past this statement; unsubscribing
    // afterwards must still work and report true.
    const auto sub = Lazy::a([] { return 1; })->onComplete([](int) {});
    EXPECT_TRUE(sub->unsubscribe());
}

} // namespace
} // namespace qel::lib
