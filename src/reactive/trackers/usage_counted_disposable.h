#pragma once

#include "core/pools/disposable.h"
#include "reactive/base.h"

namespace vrk {

/// A resource that is disposed, for good, when its last use ends. One that was never used is not disposed.
template <class A>
class UsageCountedDisposable : public std::enable_shared_from_this<UsageCountedDisposable<A>> {
public:
    using OnDispose = std::function<void(const A&)>;

    static std::shared_ptr<UsageCountedDisposable> a(A value, OnDispose onDispose) {
        return std::shared_ptr<UsageCountedDisposable>(
            new UsageCountedDisposable(std::move(value), std::move(onDispose)));
    }

    /// One use, which lasts until the result is disposed. Throws `IllegalStateException` once the resource is gone.
    Disposable<A> use() {
        if (disposed_) fail<IllegalStateException>("Can't {0}() a disposed resource '{1}'!", "use", value_);
        ++totalUsers_;
        return Disposable<A>::Borrow(value_, [self = this->shared_from_this()](A&) { self->release(); });
    }

    int totalUsers() const { return totalUsers_; }
    bool disposed() const { return disposed_; }

private:
    UsageCountedDisposable(A value, OnDispose onDispose) : value_(std::move(value)), onDispose_(std::move(onDispose)) {}

    void release() {
        if (--totalUsers_ != 0) return;
        onDispose_(value_);
        disposed_ = true;
    }

    A value_;
    OnDispose onDispose_;
    int totalUsers_ = 0;
    bool disposed_ = false;
};

} // namespace vrk
