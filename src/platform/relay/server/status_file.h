#pragma once

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

namespace corvex {

/// A file for tools that holds the relay's status, replaced whole so that a reader never sees half of it, and at most
/// once an `interval`, so that a relay whose status changes with every connection spends its loop on its clients: a
/// change is handed over when the interval since the last was handed has passed, and the last one when the relay
/// stops. A thread of its own writes what it was handed, so that the loop never waits on the disk: a disk slower than
/// the interval writes the newest status that came meanwhile, skipping those before it. A file that cannot be written
/// stops no match: its fault is logged once, and it is tried again an interval later.
class StatusFile {
public:
    using Clock = std::chrono::steady_clock;

    /// `read` gives the status of now, one `key=value` a line; it is asked on the caller's thread, at most once an
    /// interval.
    StatusFile(std::filesystem::path path, std::function<std::string()> read,
               Clock::duration interval = std::chrono::seconds(1));
    /// Writes what it was handed and has not written yet, then stops its thread.
    ~StatusFile();
    StatusFile(const StatusFile&) = delete;
    StatusFile& operator=(const StatusFile&) = delete;

    /// Hands the status of now to the writer when it changed, or the last write failed, and the interval since the
    /// last was handed, or the first call, has passed at `now`. The first call hands it at once. Never waits on the
    /// disk.
    void update(Clock::time_point now);
    /// Hands the status of now unless it is what the file holds, and returns once all that was handed has been written
    /// or has failed: before the relay listens, and as it stops.
    void settle();
    /// Returns once all that was handed has been written or has failed.
    void drain();

private:
    void hand(std::string status);
    void run(const std::stop_token& stop);
    /// On the writer's thread.
    void write(const std::string& status);

    std::filesystem::path path_;
    std::function<std::string()> read_;
    Clock::duration interval_;
    /// On the caller's thread: when it last handed a status over, and what.
    Clock::time_point lastHanded_;
    bool handedOnce_ = false;
    std::string handed_;

    std::mutex mutex_;
    std::condition_variable_any wake_;
    /// What waits to be written, the newest handed over; whether there is any, and whether the writer is at it.
    std::string pending_;
    bool hasPending_ = false;
    bool writing_ = false;
    /// Whether the last write failed, which hands the next status over though it did not change.
    bool failed_ = false;
    /// On the writer's thread: what the file holds, and the fault of the last write, empty when it succeeded.
    std::string written_;
    std::string lastFault_;
    std::jthread writer_;
};

} // namespace corvex
