#pragma once

#include <future>

#include "reactive/futures/promise_exts.h"
#include "reactive/threads/on_main_thread.h"

namespace vrk {

/// Why a background task gave no result.
struct TaskFailed {
    /// Null when the task was cancelled.
    std::exception_ptr exception;

    bool cancelled() const { return !exception; }
    bool failed() const { return !cancelled(); }
    bool getFailure(std::exception_ptr& out) const {
        out = exception;
        return failed();
    }

    std::string ToString() const { return failed() ? format("TaskFailed({0})", exception) : "TaskCancelled"; }
    bool operator==(const TaskFailed&) const = default;
    std::int32_t GetHashCode() const { return failed() ? hashOf(exceptionMessage(exception)) : 0; }
};

namespace OnMainThread {

/// The outcome of a background task, delivered on the main thread. A task whose promise was dropped is cancelled.
template <class A>
Future<Either<TaskFailed, A>> toFuture(std::future<A> task) {
    using Outcome = Either<TaskFailed, A>;
    const auto outcomeOf = [](const std::shared_future<A>& finished) {
        try {
            return Outcome::Right(finished.get());
        } catch (const std::future_error& error) {
            const bool cancelled = error.code() == std::future_errc::broken_promise;
            return Outcome::Left({cancelled ? nullptr : std::current_exception()});
        } catch (...) {
            return Outcome::Left({std::current_exception()});
        }
    };

    Promise<Outcome> promise;
    const auto future = Future<Outcome>::async(promise);
    const auto isDone = [outcomeOf, promise, task = task.share()] {
        if (task.valid() && task.wait_for(std::chrono::seconds(0)) == std::future_status::timeout) return false;
        PromiseExts::completeOrLog(promise, outcomeOf(task));
        return true;
    };
    pollUntil(isDone);
    return future;
}

} // namespace OnMainThread
} // namespace vrk
