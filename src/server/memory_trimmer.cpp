#include "server/memory_trimmer.h"

#include <malloc.h>
#include <sys/resource.h>

namespace server {
namespace {

/// Processor time of the whole process so far.
std::chrono::microseconds processorTime() {
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    const auto of = [](const timeval& time) {
        return std::chrono::seconds(time.tv_sec) + std::chrono::microseconds(time.tv_usec);
    };
    return of(usage.ru_utime) + of(usage.ru_stime);
}

} // namespace

MemoryTrimmer::MemoryTrimmer(const Options& options) : options_(options) {
    // A block this large, a request's body or a reply, is mapped on its own and unmapped once freed, however often
    // such blocks come: the allocator would otherwise raise its bar as they are freed and keep them in its arenas,
    // where a load of many leaves its peak.
    ::mallopt(M_MMAP_THRESHOLD, int(options_.mappedBytes));
    thread_ = std::thread([this] { run(); });
}

MemoryTrimmer::~MemoryTrimmer() {
    {
        const std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
    thread_.join();
}

void MemoryTrimmer::run() {
    const auto quietTime = std::chrono::duration_cast<std::chrono::microseconds>(options_.period * options_.quietShare);
    // Free bytes stay counted as free once trimmed: only what was freed since counts as new.
    std::size_t freeAfterTrim = 0;
    auto used = processorTime();
    std::unique_lock lock(mutex_);
    while (!wake_.wait_for(lock, options_.period, [this] { return stopping_; })) {
        const auto now = processorTime();
        const bool quiet = now - used < quietTime;
        used = now;
        if (!quiet) continue;
        const std::size_t freeBytes = ::mallinfo2().fordblks;
        if (freeBytes < freeAfterTrim) freeAfterTrim = freeBytes;
        if (freeBytes - freeAfterTrim < options_.thresholdBytes) continue;
        ::malloc_trim(0);
        freeAfterTrim = ::mallinfo2().fordblks;
        used = processorTime();
    }
}

} // namespace server
