#pragma once

#include "toolkit/async/async.h"

namespace vrk {

/// Repeats an action that reports its own failures. A scheduled retry keeps this alive and cannot be cancelled.
template <class A>
class Retry : public std::enable_shared_from_this<Retry<A>> {
public:
    /// Calls `failure` on its argument whenever the attempt fails.
    using TryAction = std::function<void(const std::shared_ptr<Retry>&)>;
    using FailAction = std::function<void(const A&)>;

    /// `retryDelay` is in seconds. Nothing runs before `start`.
    static std::shared_ptr<Retry> a(int retryCount, float retryDelay, TryAction tryAction, FailAction failAction,
                                    TimeScale timeScale = TimeScale::Realtime) {
        return std::shared_ptr<Retry>(
            new Retry(retryCount, retryDelay, std::move(tryAction), std::move(failAction), timeScale));
    }

    void start() { tryAction_(this->shared_from_this()); }

    /// Schedules a retry or, when none is left, hands what `result` returns to the fail action.
    void failure(const std::function<A()>& result) {
        if (retries_ >= retryCount_) return failAction_(result());
        ++retries_;
        ASync::WithDelay(
            retryDelay_, [self = this->shared_from_this()] { self->start(); }, {}, timeScale_);
    }

private:
    Retry(int retryCount, float retryDelay, TryAction tryAction, FailAction failAction, TimeScale timeScale)
        : retryCount_(retryCount),
          retryDelay_(retryDelay),
          tryAction_(std::move(tryAction)),
          failAction_(std::move(failAction)),
          timeScale_(timeScale) {}

    int retryCount_;
    float retryDelay_;
    TryAction tryAction_;
    FailAction failAction_;
    TimeScale timeScale_;
    int retries_ = 0;
};

} // namespace vrk
