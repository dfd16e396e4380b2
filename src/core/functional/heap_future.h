#pragma once

#include "core/functional/delegate.h"
#include "core/lifetime/subscription.h"
#include "core/values/option.h"

namespace qel::lib {

/// A shared slot that receives its value at most once.
template <class A>
class IHeapFuture {
public:
    virtual ~IHeapFuture() = default;

    virtual bool isCompleted() const = 0;

    /// Runs `action` when the value arrives, or at once if it is there. Unsubscribing earlier withdraws it.
    virtual SubscriptionPtr onComplete(Delegate<void(const A&)> action) = 0;

    virtual Option<A> value() const = 0;

    /// Writes the value, or the default value of A while there is none.
    virtual bool valueOut(A& a) const = 0;
};

} // namespace qel::lib
