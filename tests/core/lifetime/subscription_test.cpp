/*
 * Checks subscriptions, which wrap an action that unsubscribe runs, and the joins that end several
 * of them with one call. unsubscribe returns true to the call that ended the subscription and
 * false to later or nested ones. An action that throws leaves its subscription open, so that the
 * call can be repeated.
 */
#include "core/lifetime/subscription.h"

#include <gmock/gmock.h>

#include "core/errors.h"

namespace qel::lib {
namespace {

using namespace ISubscriptionExts;

TEST(Subscription, RunsItsActionOnceAndNotWhenDropped) {
    int runs = 0;
    // Dropped at once without being ended, so its action must not add to runs.
    Subscription::a([&] { ++runs; });
    const auto sub = Subscription::a([&] { ++runs; });
    EXPECT_TRUE(sub->unsubscribe());
    EXPECT_FALSE(sub->unsubscribe());
    sub->Dispose();
    EXPECT_EQ(runs, 1);
    EXPECT_FALSE(Subscription::empty()->isSubscribed());
}

TEST(Subscription, SurvivesAnActionThatReentersAndDropsIt) {
    std::shared_ptr<Subscription> sub;
    sub = Subscription::a([&] {
        EXPECT_TRUE(sub->isSubscribed());
        EXPECT_FALSE(sub->unsubscribe());
        // Lets go of the test's only pointer while the action is still running, so unsubscribe has
        // to keep the subscription alive until it returns.
        sub.reset();
    });
    EXPECT_TRUE(sub->unsubscribe());
}

TEST(Subscription, AJoinResumesAfterAFailure) {
    std::string log;
    const auto flaky = Subscription::a([&] {
        log += 'b';
        // Throws only on the first attempt: by the second the log reads "abb".
        if (log == "ab") throw Exception("first time");
    });
    const auto joined = join(Subscription::a([&] { log += 'a'; }), andThen(flaky, [&] { log += 'c'; }));
    EXPECT_THROW(joined->unsubscribe(), Exception);
    EXPECT_TRUE(joined->isSubscribed());
    EXPECT_TRUE(joined->unsubscribe());
    // The first call logs a and b and fails. The second starts again at b, without repeating a,
    // and goes on to c.
    EXPECT_EQ(log, "abbc");
}

// Each joined subscription is ended in the order given, also after one that had ended already.
TEST(Subscription, AJoinEndsEachOfItsSubscriptionsInOrder) {
    std::string log;
    const auto noting = [&](char c) { return Subscription::a([&log, c] { log += c; }); };
    const auto ended = noting('x');
    ended->unsubscribe();
    // Removes the 'x' that ending the subscription has just logged.
    log.clear();
    EXPECT_TRUE(join(noting('a'), std::vector<SubscriptionPtr>{noting('b'), ended, noting('c')})->unsubscribe());
    EXPECT_EQ(log, "abc");
    const auto shared =
        std::make_shared<const std::vector<SubscriptionPtr>>(std::vector<SubscriptionPtr>{ended, noting('d')});
    EXPECT_TRUE(joinSubscriptions(shared)->unsubscribe());
    // The log was not cleared in between, so only the d is new.
    EXPECT_EQ(log, "abcd");
}

TEST(Subscription, JoinEnumReadsTheLiveList) {
    const auto others = std::make_shared<std::vector<SubscriptionPtr>>();
    const auto joined = joinEnum(Subscription::empty(), others);
    const auto late = Subscription::a([] {});
    *others = {late, nullptr};
    // The list was empty when it was joined and is filled afterwards. Its null entry throws only
    // when reached, by which time the entry before it has ended.
    EXPECT_THROW(joined->unsubscribe(), NullReferenceException);
    EXPECT_FALSE(late->isSubscribed());
}

} // namespace
} // namespace qel::lib
