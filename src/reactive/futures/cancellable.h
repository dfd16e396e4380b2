#pragma once

#include "reactive/futures/future.h"

namespace vrk {

/// What a future holds on its left when its operation was called off.
struct Cancelled {
    bool operator==(const Cancelled&) const = default;
    std::int32_t GetHashCode() const { return 584154; }
    std::string ToString() const { return "Cancelled"; }
};

/// A value, as a rule a future, with the means to call its operation off.
template <class A>
class Cancellable {
public:
    Cancellable() = default;
    Cancellable(A value, std::function<bool()> cancel) : value_(std::move(value)), cancel_(std::move(cancel)) {}

    const A& value() const { return value_; }

    /// False when there was nothing left to call off.
    bool cancel() const {
        const auto action = cancel_;
        return action && action();
    }

    /// Maps the value now; the result calls off the same operation.
    template <class F>
    Cancellable<HeldResult<F, A>> map(F&& mapper) const {
        return {mapper(value_), cancel_};
    }

    /// For a future of `Either<Cancelled, B>`: a future of `B`, which never completes if the operation is called off.
    auto asNonCancellable() const {
        return value_.collect([](const auto& outcome) { return outcome.rightValue(); });
    }

private:
    A value_ = {};
    std::function<bool()> cancel_;
};

} // namespace vrk
