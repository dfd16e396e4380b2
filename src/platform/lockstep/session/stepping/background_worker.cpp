/*
 * Runs one job repeatedly on its own thread, with one condition variable signalling both ways.
 * `start` raises the busy flag, the thread runs the job without the lock and lowers the flag, and
 * `wait` blocks until then. Starts are not counted, so call `wait` before starting again.
 */
#include "platform/lockstep/session/stepping/background_worker.h"

#include <utility>

#include <sys/resource.h>
#include <unistd.h>

namespace lockstep {
namespace {

/// Best effort: going above normal takes a privilege that players seldom have.
void setThisThreadPriority(ThreadPriority priority) {
    constexpr int nicenessPerLevel = 5;
    // Niceness runs against priority: Highest gives -2 levels and a niceness of -10, Lowest gives
    // 10.
    const int levelsBelowNormal = static_cast<int>(ThreadPriority::Normal) - static_cast<int>(priority);
    if (levelsBelowNormal != 0)
        setpriority(PRIO_PROCESS, static_cast<id_t>(gettid()), levelsBelowNormal * nicenessPerLevel);
}

} // namespace

// `thread_` is declared last, so the members that the new thread uses exist before it runs.
BackgroundWorker::BackgroundWorker(ThreadPriority priority, std::function<void()> job)
    : job_(std::move(job)), thread_([this, priority] { run(priority); }) {}

BackgroundWorker::~BackgroundWorker() {
    {
        const std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    changed_.notify_all();
    thread_.join();
}

void BackgroundWorker::start() {
    {
        const std::lock_guard lock(mutex_);
        busy_ = true;
    }
    changed_.notify_all();
}

void BackgroundWorker::wait() {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [this] { return !busy_; });
    if (failure_) std::rethrow_exception(std::exchange(failure_, nullptr));
}

void BackgroundWorker::run(ThreadPriority priority) {
    setThisThreadPriority(priority);
    std::unique_lock lock(mutex_);
    while (true) {
        changed_.wait(lock, [this] { return busy_ || stopping_; });
        // Stopping wins over a job not yet picked up.
        if (stopping_) return;

        lock.unlock();
        std::exception_ptr failure;
        try {
            job_();
        } catch (...) {
            failure = std::current_exception();
        }
        lock.lock();
        failure_ = std::move(failure);
        busy_ = false;
        changed_.notify_all();
    }
}

} // namespace lockstep
