/*
 * Drives the action queue by hand and checks when it sends, when it runs waiting callbacks and how
 * it stops after a failure. The queue gets a fake sender that records the route and hands back a
 * future, whose promise the test completes later as the server's reply. Sending and callbacks
 * happen in pump, so a test alternates between pumping and completing replies. Notes collected by
 * heard show the order of callbacks and errors, and reading them clears them.
 */
#include "online/session/action_queue.h"

#include <gmock/gmock.h>

#include "toolkit/support/toolkit_test.h"

namespace online {
namespace {

using testing::ElementsAre;
using testing::IsEmpty;
using Result = Either<ServerAPI::RequestError, Unit>;

/// Names itself by its route.
class NamedAction final : public SessionAction {
public:
    // The name doubles as the route, which is what the fake sender records, so tests can compare
    // sent actions by name.
    explicit NamedAction(std::string name) : name_(std::move(name)) {}
    JsonObject toJsonObject() const override { return {}; }
    std::string_view route() const override { return name_; }
    void applyOnState(GameState&) const override {}
    std::string ToString() const override { return name_; }

private:
    std::string name_;
};

ServerAPI::RequestError failure(std::string text) { return {std::move(text)}; }

class ActionQueueTest : public ToolkitTest {
protected:
    // The sender uses members declared after the queue. That works because it first runs when a
    // test pumps, and by then the whole fixture has been built.
    std::shared_ptr<ActionQueue> queue = std::make_shared<ActionQueue>(
        [this](const SessionAction& action) {
            posted.emplace_back(action.route());
            return Future<Result>::async(replies.emplace_back());
        },
        Log::d());
    std::vector<std::string> posted;
    // The index of a promise is the position of its action in posted. A deque keeps existing
    // elements in place when another is added at the end, so earlier promises don't move while
    // their replies are pending.
    std::deque<Promise<Result>> replies;

    void queueAll(std::initializer_list<const char*> names) {
        for (const char* name : names) queue->append(std::make_shared<NamedAction>(name));
    }
    // Asking for a reply to an action that hasn't been sent throws, because at checks the index.
    void succeed(std::size_t reply) { replies.at(reply).complete(Result(Unit())); }
};

TEST_F(ActionQueueTest, SendsOneActionAtATimeInQueueOrderAfterEachSuccess) {
    queueAll({"a", "b", "c"});
    EXPECT_THAT(posted, IsEmpty()) << "nothing is sent while queueing";
    queue->pump();
    // The second pump comes before any reply and must not send "b".
    queue->pump();
    EXPECT_THAT(posted, ElementsAre("a")) << "the next one waits for the reply";
    succeed(0);
    queue->pump();
    EXPECT_THAT(posted, ElementsAre("a", "b"));
    succeed(1);
    queue->pump();
    succeed(2);
    queue->pump();
    EXPECT_THAT(posted, ElementsAre("a", "b", "c"));
    EXPECT_FALSE(queue->executingAction());
}

TEST_F(ActionQueueTest, WaitingCallbacksRunOnlyOnARunThatFindsTheQueueEmpty) {
    queue->executeAfterPendingActionsDone([this] { note("idle"); });
    EXPECT_EQ(heard(), "") << "never during registration";
    queue->pump();
    EXPECT_EQ(heard(), "idle");

    queueAll({"a", "b"});
    queue->executeAfterPendingActionsDone([this] { note("first"); });
    queue->executeAfterPendingActionsDone([this] { note("second"); });
    queueAll({"late"});
    // Three actions need three rounds, and even after the last reply the callbacks stay silent
    // until another pump finds the queue empty.
    for (std::size_t reply = 0; reply < 3; ++reply) {
        queue->pump();
        EXPECT_EQ(heard(), "");
        succeed(reply);
    }
    EXPECT_THAT(posted, ElementsAre("a", "b", "late")) << "actions queued after the callback still go first";
    queue->pump();
    EXPECT_EQ(heard(), "first second");
    queue->pump();
    EXPECT_EQ(heard(), "") << "each runs once";
}

// A run handles the callbacks that were waiting when it began. One added meanwhile is left for the
// next run, so a callback that registers itself again can't keep a single pump going forever. An
// exception is logged as one error and doesn't stop the callbacks behind it.
TEST_F(ActionQueueTest, ACallbackRegisteredByACallbackWaitsForALaterRunAndAThrowingOneIsLogged) {
    queue->executeAfterPendingActionsDone([this] {
        note("one");
        queue->executeAfterPendingActionsDone([this] { note("registered inside"); });
    });
    queue->executeAfterPendingActionsDone([] { throw std::runtime_error("broken callback"); });
    queue->executeAfterPendingActionsDone([this] { note("after the throw"); });
    queue->pump();
    EXPECT_EQ(heard(), "one after the throw");
    const auto errors = takeErrors();
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_THAT(errors[0], testing::HasSubstr("broken callback"));
    queue->pump();
    EXPECT_EQ(heard(), "registered inside");
}

TEST_F(ActionQueueTest, AFailureHaltsTheQueueAndReachesOneSubscriberOnce) {
    queue->executeAfterPendingActionsDone([this] { note("never"); });
    queueAll({"a", "b"});
    queue->pump();
    replies.at(0).complete(Result(failure("bad-session-token")));
    queueAll({"c"});
    // More pumps don't retry "a" or move on to "b" or "c".
    for (int frame = 0; frame < 5; ++frame) queue->pump();
    EXPECT_THAT(posted, ElementsAre("a")) << "nothing after a failure is sent";
    EXPECT_EQ(heard(), "") << "waiting callbacks never run";
    EXPECT_TRUE(queue->halted());
    // The failed action still counts as executing, so waiting for this to become false would never
    // end after a failure; halted tells the two apart.
    EXPECT_TRUE(queue->executingAction());

    // Nobody listened when it failed: the next subscriber hears it, and only that one.
    listen(queue->connectionError(), "first:");
    listen(queue->connectionError(), "second:");
    EXPECT_EQ(heard(), "first:RequestError(bad-session-token)");
}

// The error is kept only when nobody listens at the moment of failure. Here the menu has heard it
// already, so a later subscriber gets nothing.
TEST_F(ActionQueueTest, AFailureWithASubscriberIsNotKeptForALaterOne) {
    listen(queue->connectionError(), "menu:");
    queueAll({"a"});
    queue->pump();
    replies.at(0).complete(Result(failure("Expected \"OK\"")));
    EXPECT_EQ(heard(), "menu:RequestError(Expected \"OK\")");
    listen(queue->connectionError(), "later:");
    EXPECT_EQ(heard(), "");
}

TEST_F(ActionQueueTest, AReplyAfterTheQueueIsGoneChangesNothing) {
    queueAll({"a"});
    queue->pump();
    // Drops the fixture's reference while the reply is still out. Completing the promise
    // afterwards must neither crash nor send anything more.
    queue.reset();
    succeed(0);
    EXPECT_THAT(posted, ElementsAre("a"));
}

} // namespace
} // namespace online
