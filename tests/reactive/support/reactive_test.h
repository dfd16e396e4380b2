#pragma once

#include <gmock/gmock.h>

#include "reactive/support/recording_log.h"

namespace support {

/// Fails a test that logs an error which it does not take.
struct ReactiveTest : testing::Test {
    ~ReactiveTest() override {
        tracker.Dispose();
        EXPECT_THAT(log.takeErrors(), testing::IsEmpty());
    }

    /// Subscribes so that the text of each event goes to `heard`, after `tag`.
    template <class A>
    vrk::SubscriptionPtr listen(const vrk::Observable<A>& source, std::string tag = "") {
        return source.subscribe(tracker, [this, tag](const A& event) { note(tag + vrk::toText(event)); });
    }

    void note(const std::string& text) { heard_ += (heard_.empty() ? "" : " ") + text; }

    /// The notes since the last call, separated by blanks.
    std::string heard() { return std::exchange(heard_, {}); }

    RecordingLog log;
    vrk::DisposableTracker tracker;

private:
    std::string heard_;
};

} // namespace support
