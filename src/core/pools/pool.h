#pragma once

#include <functional>
#include <mutex>
#include <utility>
#include <vector>

#include "core/pools/disposable.h"

namespace qel::lib {

namespace pools {

/// Keeps used objects for reuse, last in first out, and never shrinks. Objects are lent by move.
/// Any thread may use it; it must outlive the handles of `BorrowDisposable`.
template <class T>
class Pool {
public:
    /// `create` runs under the pool's lock, `reset` outside it.
    Pool(std::function<T()> create, std::function<void(T&)> reset)
        : create_(std::move(create)), reset_(std::move(reset)) {}

    T Borrow() {
        const std::lock_guard lock(mutex_);
        if (values_.empty()) return create_();
        T value = std::move(values_.back());
        values_.pop_back();
        return value;
    }

    void Release(T value) { takeBack(value); }

    Disposable<T> BorrowDisposable() {
        return Disposable<T>::Borrow(Borrow(), [this](T& value) { takeBack(value); });
    }

private:
    void takeBack(T& value) {
        reset_(value);
        const std::lock_guard lock(mutex_);
        values_.push_back(std::move(value));
    }

    std::recursive_mutex mutex_;
    std::vector<T> values_;
    std::function<T()> create_;
    std::function<void(T&)> reset_;
};

} // namespace pools

namespace Pools {
using pools::Pool;
}

/// A pool whose borrower may pass an argument that prepares the object.
template <class T, class U>
class PoolWithInitializer : public Pools::Pool<T> {
    using Base = Pools::Pool<T>;

public:
    PoolWithInitializer(std::function<T()> create, std::function<void(T&)> reset,
                        std::function<void(T&, const U&)> initialize)
        : Base(std::move(create), std::move(reset)), initialize_(std::move(initialize)) {}

    using Base::Borrow;
    using Base::BorrowDisposable;

    T Borrow(const U& argument) {
        T value = Borrow();
        initialize_(value, argument);
        return value;
    }

    Disposable<T> BorrowDisposable(const U& argument) {
        return Disposable<T>::Borrow(Borrow(argument), [this](T& value) { this->Release(std::move(value)); });
    }

private:
    std::function<void(T&, const U&)> initialize_;
};

} // namespace qel::lib
