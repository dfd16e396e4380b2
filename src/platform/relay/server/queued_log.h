#pragma once

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>

#include "core/log_hook.h"

namespace corvex {

/// The relay program's log, as the standard one writes it (the lines from `Info` up, each with its severity's prefix),
/// to a file descriptor from a thread of its own, so that a loop that logs never waits on the disk or the pipe behind
/// it. Lines wait in order, up to `maxWaitingBytes`; a line beyond that is dropped and counted, and once there is room
/// again a warning says how many went. While it lives, every line of the process comes here; as it goes, what waits is
/// written and the log it took the place of is back.
class QueuedLog {
public:
    static constexpr std::size_t maxWaitingBytes = 1 << 20;

    explicit QueuedLog(int descriptor = 2, std::size_t maxWaiting = maxWaitingBytes);
    ~QueuedLog();
    QueuedLog(const QueuedLog&) = delete;
    QueuedLog& operator=(const QueuedLog&) = delete;

    /// Never waits on the writer.
    void add(qel::lib::LogSeverity severity, std::string_view text);
    /// Returns once all that was added has been written, or could not be.
    void drain();
    /// Lines dropped since the start for want of room.
    std::uint64_t dropped() const;

private:
    void run(const std::stop_token& stop);

    int descriptor_;
    std::size_t maxWaiting_;
    const qel::lib::LogHook* before_ = nullptr;
    mutable std::mutex mutex_;
    std::condition_variable_any wake_;
    std::string waiting_;
    bool writing_ = false;
    /// Dropped since the last warning of it was queued, and in all.
    std::uint64_t droppedSinceTold_ = 0;
    std::uint64_t dropped_ = 0;
    std::jthread writer_;
};

} // namespace corvex
