#pragma once

#include <gmock/gmock.h>

#include "reactive/support/notes.h"
#include "reactive/support/recording_log.h"

namespace support {

/// Fails a test that logs an error which it does not take.
struct ReactiveTest : testing::Test, Notes {
    ~ReactiveTest() override {
        tracker.Dispose();
        EXPECT_THAT(log.takeErrors(), testing::IsEmpty());
    }

    RecordingLog log;
};

} // namespace support
