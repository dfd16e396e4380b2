#pragma once

#include <chrono>
#include <functional>
#include <thread>

namespace support {

/// Whether `condition` came true, looked at every `step`; the limit only guards against a hang.
inline bool eventually(const std::function<bool()>& condition,
                       std::chrono::milliseconds limit = std::chrono::minutes(1),
                       std::chrono::milliseconds step = std::chrono::milliseconds(1)) {
    for (const auto until = std::chrono::steady_clock::now() + limit; !condition();) {
        if (std::chrono::steady_clock::now() > until) return false;
        std::this_thread::sleep_for(step);
    }
    return true;
}

} // namespace support
