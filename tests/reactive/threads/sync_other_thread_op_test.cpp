/*
 * Checks that execute blocks until a callback delivers a value or an error, and gives int's
 * default, 0, once the time is over.
 */
#include "reactive/threads/sync_other_thread_op.h"

#include <chrono>
#include <thread>

#include <gtest/gtest.h>

namespace vrk {
namespace {

using Op = SyncOtherThreadOp<int>;

TEST(SyncOtherThreadOpTest, WaitsForTheValueOrTheError) {
    constexpr Duration patience(60'000);
    // Declared outside so that the thread outlives execute; the second assignment joins the first
    // thread, and the destructor joins the last.
    std::jthread worker;
    EXPECT_EQ(Op::a([&](auto onSuccess, auto) { worker = std::jthread(onSuccess, 5); }, patience).execute(), 5);
    const auto error = std::make_exception_ptr(FormatException("no"));
    EXPECT_THROW(Op::a([&](auto, auto onError) { worker = std::jthread(onError, error); }, patience).execute(),
                 FormatException);
}

TEST(SyncOtherThreadOpTest, GivesTheDefaultAfterTheTimeOutAndSurvivesALateResult) {
    std::function<void(int)> late;
    EXPECT_EQ(Op::a([&](auto onSuccess, auto) { late = onSuccess; }, Duration(1)).execute(), 0);
    // The callback is kept beyond the operation it came from, so it must not rely on that
    // temporary still existing.
    late(5);
}

// Without a time of its own, it waits a second for work that never answers.
TEST(SyncOtherThreadOpTest, WaitsASecondWhenGivenNoTime) {
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(Op::a([](auto, auto) {}).execute(), 0);
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(1000));
}

} // namespace
} // namespace vrk
