/*
 * Exercises handing work to the main thread, which here is the thread that runs the test. Work is
 * queued by run and carried out by onUpdate, or done at once when run is called on the main thread
 * without false. Futures made from std futures are completed by onUpdate as well.
 */
#include <thread>

#include "reactive/support/reactive_test.h"
#include "reactive/threads/task_future.h"

namespace vrk {
namespace {

using OnMainThreadTest = support::ReactiveTest;

TEST_F(OnMainThreadTest, DrainsInOrderPastFailuresAndIncludingWhatIsQueuedMeanwhile) {
    OnMainThread::run([&] { note("first"); }, false);
    // The inner action joins the queue while onUpdate empties it. It lands behind queued but still
    // runs in the same call, and the failing action between them only adds an error to the log.
    OnMainThread::run([&] { OnMainThread::run([&] { note("nested"); }, false); }, false);
    OnMainThread::run([] { fail("boom"); }, false);
    OnMainThread::run([&] { note("queued"); }, false);
    OnMainThread::run([&] { note("now"); });
    EXPECT_EQ(heard(), "now");
    OnMainThread::onUpdate();
    EXPECT_EQ(heard(), "first queued nested");
    EXPECT_THAT(log.takeErrors(), testing::ElementsAre(testing::StartsWith("boom")));
}

TEST_F(OnMainThreadTest, ComplainsAndQueuesUntilTheMainThreadIsKnown) {
    OnMainThread::reset();
    testing::internal::CaptureStderr();
    OnMainThread::run([&] { note("ran"); });
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "OnMainThread#isMainThread does not know which thread is main!\n");
    EXPECT_EQ(heard(), "");
    OnMainThread::init();
    EXPECT_EQ(heard(), "ran");
}

TEST_F(OnMainThreadTest, ManyThreadsLogAndHandOverWork) {
    constexpr int threads = 6, each = 200;
    int events = 0, actions = 0;
    // isMainThread adds 1 or 0, so a total of 1200 shows that each warning reached the subscriber
    // on the main thread. Plain ints are enough as long as both counters change only on this
    // thread.
    log.messageLogged().subscribe(tracker, [&] { events += OnMainThread::isMainThread(); });
    std::vector<std::jthread> workers;
    for (int i = 0; i < threads; ++i) {
        workers.emplace_back([&] {
            for (int n = 0; n < each; ++n) {
                if (Log::d().isWarn()) Log::d().warn("w");
                OnMainThread::run([&] { ++actions; });
            }
        });
    }
    while (actions < threads * each) {
        log.setLevel(actions % 2 ? LogLevel::INFO : LogLevel::WARN);
        OnMainThread::onUpdate();
        std::this_thread::yield();
    }
    EXPECT_EQ(events, threads * each);
    EXPECT_THAT(log.lines(), testing::Each(testing::ContainsRegex(R"(\|T[0-9]+\|WARN\]> w)")));
}

TEST_F(OnMainThreadTest, ATaskBecomesAFutureOfItsResultFailureOrCancellation) {
    std::promise<int> succeeding, failing, dropped;
    const auto result = OnMainThread::toFuture(succeeding.get_future());
    const auto failure = OnMainThread::toFuture(failing.get_future());
    const auto cancellation = OnMainThread::toFuture(dropped.get_future());
    OnMainThread::onUpdate();
    std::jthread([&] {
        succeeding.set_value(5);
        failing.set_exception(std::make_exception_ptr(Exception("no")));
        // Replacing an unfulfilled promise leaves its future with a broken promise error, which
        // arrives as TaskCancelled and not as an exception.
        dropped = {};
    }).join();
    EXPECT_FALSE(result.isCompleted());

    OnMainThread::onUpdate();
    EXPECT_EQ(result.value().get().rightOrThrow(), 5);
    EXPECT_EQ(exceptionMessage(failure.value().get().leftOrThrow().exception), "no");
    EXPECT_EQ(toText(cancellation.value().get()), "Left(TaskCancelled)");
}

} // namespace
} // namespace vrk
