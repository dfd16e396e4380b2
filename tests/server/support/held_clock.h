#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>

namespace server::testing {

/// A steady clock that stands still but when the test moves it: a stall of the process holds the test's clients,
/// while a server on the steady clock would count it as theirs.
struct HeldClock {
    const std::chrono::steady_clock::time_point began = std::chrono::steady_clock::now();
    std::atomic<std::int64_t> passedMs = 0;

    std::function<std::chrono::steady_clock::time_point()> reader() {
        return [this] { return began + std::chrono::milliseconds(passedMs.load()); };
    }
};

} // namespace server::testing
