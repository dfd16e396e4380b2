#pragma once

#include "platform/engine/support/engine_test.h"
#include "reactive/support/notes.h"
#include "toolkit/init_runtime.h"
#include "toolkit/registration.h"

namespace vrk {

/// A fresh engine with the toolkit's runtime started. What `Log::d()` logs shows in `takeErrors` and `takeWarnings`.
class ToolkitTest : public EngineTest, public support::Notes {
protected:
    ToolkitTest() {
        initRuntime();
        registerToolkitTypes();
    }

    void TearDown() override {
        tracker.Dispose();
        EngineTest::TearDown();
    }
};

} // namespace vrk
