#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "server/base.h"

namespace server {

/// Gives the memory that the allocator keeps free back to the system, on a thread of its own: a load of thousands of
/// connections leaves hundreds of megabytes free in the allocator's arenas once it is gone, which it would keep for
/// ever. Each period in which the process was quiet it looks at the free bytes held, and trims them when they grew by
/// more than a threshold since the last trim. A busy period is skipped: both the look and the trim walk every free
/// block with its arena locked, which would hold up the requests of a load still under way. It also has the
/// allocator, for the whole process, map large blocks one by one, so that they go back the moment they are freed.
class MemoryTrimmer {
public:
    struct Options {
        std::chrono::milliseconds period{1000};
        /// The share of one core that the process may have used in a period that still counts as quiet.
        double quietShare = 0.25;
        /// Free bytes gained since the last trim that are worth a trim.
        std::size_t thresholdBytes = 4 << 20;
        /// Blocks of this size or more are mapped from the system one by one, and given back when freed.
        std::size_t mappedBytes = 256 << 10;
    };

    explicit MemoryTrimmer(const Options& options);
    /// Stops.
    ~MemoryTrimmer();
    MemoryTrimmer(const MemoryTrimmer&) = delete;
    MemoryTrimmer& operator=(const MemoryTrimmer&) = delete;

private:
    void run();

    Options options_;
    std::mutex mutex_;
    std::condition_variable wake_;
    bool stopping_ = false;
    std::thread thread_;
};

} // namespace server
