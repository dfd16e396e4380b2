#include "platform/engine/system/debug.h"

#include <atomic>
#include <future>
#include <thread>

#include <gmock/gmock.h>

namespace kestrum {
namespace {

struct DebugLog : testing::Test {
    DebugLog() { Debug::setConsoleOutput(false); }
    ~DebugLog() override { Debug::setConsoleOutput(true); }
};

/// The listener's owner goes once the removal returns: the removal waits for a call that another thread is in.
TEST_F(DebugLog, RemovingAListenerWaitsForItsCallOnAnotherThread) {
    std::promise<void> entered;
    std::promise<void> removalReturned;
    std::atomic<bool> inCall = false;
    const auto id = Debug::addLogListener(
        [&, returned = removalReturned.get_future().share()](std::string_view text, std::string_view, LogType) {
            if (text != "held") return;
            inCall = true;
            entered.set_value();
            // Until the removal has returned, or long enough to show that it waits for this call.
            returned.wait_for(std::chrono::seconds(1));
            inCall = false;
        });
    std::thread writer([] { Debug::log("held"); });
    entered.get_future().wait();

    bool inCallWhenRemoved = true;
    std::thread remover([&] {
        Debug::removeLogListener(id);
        inCallWhenRemoved = inCall;
        removalReturned.set_value();
    });
    remover.join();
    writer.join();
    EXPECT_FALSE(inCallWhenRemoved);
}

/// Nothing waits for a call on the removing thread itself: a listener removes itself, or one whose call it is inside,
/// on any thread, and the calls go on.
TEST_F(DebugLog, AListenerRemovesItselfOrTheOneWhoseCallItIsInWithoutWaiting) {
    std::atomic<uint64_t> outer = 0;
    std::atomic<uint64_t> inner = 0;
    std::atomic<int> outerCalls = 0;
    std::atomic<int> innerCalls = 0;
    std::atomic<int> ownCalls = 0;
    outer = Debug::addLogListener([&](std::string_view text, std::string_view, LogType) {
        if (text != "outer") return;
        ++outerCalls;
        Debug::log("inner");
    });
    inner = Debug::addLogListener([&](std::string_view text, std::string_view, LogType) {
        if (text == "inner") {
            ++innerCalls;
            Debug::removeLogListener(outer);
        } else if (text == "itself") {
            ++ownCalls;
            Debug::removeLogListener(inner);
            Debug::log("itself");
        }
    });
    std::thread([] { Debug::log("outer"); }).join();
    Debug::log("outer");
    std::thread([] { Debug::log("itself"); }).join();
    Debug::log("inner");
    EXPECT_EQ(outerCalls, 1);
    EXPECT_EQ(innerCalls, 1);
    EXPECT_EQ(ownCalls, 1);
}

} // namespace
} // namespace kestrum
