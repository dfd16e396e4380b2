#pragma once

#include <atomic>
#include <memory>

namespace server::testing {

/// The files of every SQLite connection opened while it lives, as the system's own but with faults set on demand:
/// the write-ahead log's syncs, or the taking of its write lock, fail with an I/O error, as those of a failing disk
/// do. What a failed sync was to make durable stays written. Only one lives at a time; it outlives the connections
/// opened while it lived.
class FailingFiles {
public:
    FailingFiles();
    ~FailingFiles();
    FailingFiles(const FailingFiles&) = delete;
    FailingFiles& operator=(const FailingFiles&) = delete;

    /// Each sync of a write-ahead log fails while set.
    std::atomic<bool> failLogSyncs = false;
    /// Each taking of a write-ahead log's write lock fails while set.
    std::atomic<bool> failWriteLocks = false;
    /// How many syncs and lock takings failed.
    std::atomic<int> failed = 0;

private:
    struct State;
    std::unique_ptr<State> state_;
};

} // namespace server::testing
