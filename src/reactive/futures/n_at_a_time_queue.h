#pragma once

#include <deque>

#include "reactive/futures/future.h"
#include "reactive/trackers/disposable_tracker.h"

namespace vrk {

/// Runs tasks in the order of their requests, at most `maxTasks` at a time. Running tasks keep the queue alive.
template <class Params, class Return>
class ASyncNAtATimeQueue final : public IDisposable<>,
                                 public std::enable_shared_from_this<ASyncNAtATimeQueue<Params, Return>> {
public:
    /// `execute` takes the parameters and returns the task's future, or takes the parameters and its promise.
    template <class F>
    static std::shared_ptr<ASyncNAtATimeQueue> a(F execute, std::uint16_t maxTasks = 1) {
        if constexpr (std::is_invocable_v<F&, const Params&, const Promise<Return>&>) {
            const auto start = [execute](const Params& params) {
                return Future<Return>::async([&](const Promise<Return>& promise) { execute(params, promise); });
            };
            return a(start, maxTasks);
        } else {
            return std::shared_ptr<ASyncNAtATimeQueue>(new ASyncNAtATimeQueue(std::move(execute), maxTasks));
        }
    }

    Future<Return> enqueue(Params params) {
        if (running_ < maxTasks_) return runTask(params);
        QueueEntry& entry = queue_.emplace_back(QueueEntry{std::move(params), {}});
        return Future<Return>::async(entry.promise);
    }

    std::uint32_t running() const { return running_; }
    std::uint32_t queued() const { return static_cast<std::uint32_t>(queue_.size()); }

    /// Stops listening to the tasks started so far: they keep their slots, and nothing that waits is started by them.
    void Dispose() override { tracker_.Dispose(); }

private:
    struct QueueEntry {
        Params params;
        Promise<Return> promise;
    };

    ASyncNAtATimeQueue(std::function<Future<Return>(const Params&)> execute, std::uint32_t maxTasks)
        : execute_(std::move(execute)), maxTasks_(maxTasks) {}

    static constexpr CallerData site(const char* name, int line) {
        return {name, "Assets/Vendor/VRKLib/core/Concurrent/ASyncOneAtATime", line};
    }

    Future<Return> runTask(const Params& params) {
        const auto self = this->shared_from_this();
        ++running_;
        const Future<Return> task = execute_(params);
        tracker_.track(task.onCompleteCancellable([self] { self->taskCompleted(); }), site("runTask", 64));
        return task;
    }

    void taskCompleted() {
        --running_;
        if (queue_.empty()) return;
        const QueueEntry entry = std::move(queue_.front());
        queue_.pop_front();
        const auto forward = [promise = entry.promise](const Return& value) { promise.complete(value); };
        tracker_.track(runTask(entry.params).onCompleteCancellable(forward), site("taskCompleted", 58));
    }

    std::function<Future<Return>(const Params&)> execute_;
    std::uint32_t maxTasks_;
    std::uint32_t running_ = 0;
    std::deque<QueueEntry> queue_;
    DisposableTracker tracker_{site("tracker", 33)};
};

} // namespace vrk
