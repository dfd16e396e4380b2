#pragma once

#include <condition_variable>
#include <exception>
#include <functional>
#include <mutex>
#include <thread>

#include "platform/lockstep/session/session_config.h"

namespace lockstep {

/// A thread that runs the same job each time it is started.
class BackgroundWorker {
public:
    BackgroundWorker(ThreadPriority priority, std::function<void()> job);
    ~BackgroundWorker();

    void start();
    /// Returns once the job is not running, and throws what it threw.
    void wait();

private:
    void run(ThreadPriority priority);

    std::function<void()> job_;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::exception_ptr failure_;
    bool busy_ = false;
    bool stopping_ = false;
    std::thread thread_;
};

} // namespace lockstep
