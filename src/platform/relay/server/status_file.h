#pragma once

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>

namespace corvex {

/// A file for tools that holds the relay's status, replaced whole so that a reader never sees half of it, and at most
/// once an `interval`, so that a relay whose status changes with every connection spends its loop on its clients: a
/// change is written when the interval since the last write has passed, and the last one when the relay stops. A
/// file that cannot be written stops no match: its fault is logged once, and it tries again an interval later.
class StatusFile {
public:
    using Clock = std::chrono::steady_clock;

    /// `read` gives the status of now, one `key=value` a line; it is asked at most once an interval.
    StatusFile(std::filesystem::path path, std::function<std::string()> read,
               Clock::duration interval = std::chrono::seconds(1));

    /// Writes the status of now when it changed and the interval since the last write, or the first attempt, has passed
    /// at `now`. The first call writes at once.
    void update(Clock::time_point now);
    /// Writes the status of now unless it is what the file holds, as the relay stops.
    void settle();

private:
    void write();

    std::filesystem::path path_;
    std::function<std::string()> read_;
    Clock::duration interval_;
    Clock::time_point lastTry_;
    bool tried_ = false;
    /// What the file holds, and the fault of the last attempt, empty when it succeeded.
    std::string written_;
    std::string lastFault_;
};

} // namespace corvex
