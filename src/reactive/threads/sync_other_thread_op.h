#pragma once

#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>

#include "core/data/duration.h"
#include "reactive/base.h"

namespace vrk {

/// Starts work on another thread, and from there calls one of the two functions.
template <class A>
using OtherThreadExecutor =
    std::function<void(std::function<void(A)> onSuccess, std::function<void(std::exception_ptr)> onError)>;

/// Has work done on another thread and blocks until its outcome arrives or the time is up.
template <class A>
class SyncOtherThreadOp {
public:
    static SyncOtherThreadOp a(OtherThreadExecutor<A> executor, Duration timeout = Duration(1000)) {
        return {std::move(executor), timeout};
    }

    /// Rethrows the work's error. After the time-out the result is `A{}`.
    A execute() const {
        // Shared, since the outcome may arrive after this call has given up.
        const auto outcome = std::make_shared<Outcome>();
        executor_([outcome](A value) { outcome->report(outcome->result, std::move(value)); },
                  [outcome](std::exception_ptr error) { outcome->report(outcome->error, std::move(error)); });

        std::unique_lock lock(outcome->mutex);
        outcome->signal.wait_for(lock, std::chrono::milliseconds(timeout_.millis()), [&] { return outcome->arrived; });
        if (outcome->error) std::rethrow_exception(outcome->error);
        return outcome->result;
    }

private:
    struct Outcome {
        template <class T>
        void report(T& field, T value) {
            const std::scoped_lock lock(mutex);
            field = std::move(value);
            arrived = true;
            signal.notify_one();
        }

        std::mutex mutex;
        std::condition_variable signal;
        bool arrived = false;
        A result = {};
        std::exception_ptr error;
    };

    SyncOtherThreadOp(OtherThreadExecutor<A> executor, Duration timeout)
        : executor_(std::move(executor)), timeout_(timeout) {}

    OtherThreadExecutor<A> executor_;
    Duration timeout_;
};

} // namespace vrk
