#include "reactive/threads/sync_other_thread_op.h"

#include <thread>

#include <gtest/gtest.h>

namespace vrk {
namespace {

using Op = SyncOtherThreadOp<int>;

TEST(SyncOtherThreadOpTest, WaitsForTheValueOrTheError) {
    constexpr Duration patience(60'000);
    std::jthread worker;
    EXPECT_EQ(Op::a([&](auto onSuccess, auto) { worker = std::jthread(onSuccess, 5); }, patience).execute(), 5);
    const auto error = std::make_exception_ptr(FormatException("no"));
    EXPECT_THROW(Op::a([&](auto, auto onError) { worker = std::jthread(onError, error); }, patience).execute(),
                 FormatException);
}

TEST(SyncOtherThreadOpTest, GivesTheDefaultAfterTheTimeOutAndSurvivesALateResult) {
    std::function<void(int)> late;
    EXPECT_EQ(Op::a([&](auto onSuccess, auto) { late = onSuccess; }, Duration(1)).execute(), 0);
    late(5);
}

} // namespace
} // namespace vrk
