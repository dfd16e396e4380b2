#pragma once

#include <functional>
#include <memory>
#include <string>
#include <utility>

#include "core/lifetime/disposable_interface.h"
#include "core/pools/disposal_queue.h"
#include "core/text/to_text.h"

namespace qel::lib {

namespace detail {
void disposeAndLogErrors(IDisposable<>& disposable) noexcept;
}

/// A borrowed value and the action that gives it back, run once: by `Dispose` or at the end of the scope.
/// The value lives in the handle, so borrowing allocates nothing.
template <class T = void>
class [[nodiscard]] Disposable final {
public:
    using Action = std::function<void(T&)>;

    Disposable() = default;
    Disposable(Disposable&& other) noexcept { loan_.swap(other.loan_); }
    ~Disposable() {
        if (loan_.dispose) detail::disposeAndLogErrors(loan_);
    }

    Disposable& operator=(Disposable other) noexcept {
        loan_.swap(other.loan_);
        return *this;
    }

    static Disposable Borrow(T value, Action dispose) {
        Disposable wrapper;
        wrapper.loan_.held = std::move(value);
        wrapper.loan_.dispose = std::move(dispose);
        return wrapper;
    }

    /// The default value of T once disposed.
    T& value() { return loan_.held; }
    const T& value() const { return loan_.held; }

    /// An action that throws leaves the value and the action in place.
    void Dispose() { loan_.Dispose(); }

    /// Hands the value to the `DisposalQueue` and leaves this handle empty.
    void DisposeInBackground() { DisposalQueue::Enqueue(std::move(*this).share()); }

    /// The same loan behind the disposable interface, for trackers and other holders. Only `Dispose` ends it.
    std::shared_ptr<IDisposable<T>> share() && {
        auto shared = std::make_shared<Loan>();
        shared->swap(loan_);
        return shared;
    }

    std::string ToString() const { return "Disposable(" + toText(loan_.held) + ")"; }

private:
    struct Loan final : IDisposable<T> {
        T& value() override { return held; }

        void Dispose() override {
            if (!dispose) return;
            dispose(held);
            dispose = nullptr;
            held = T{};
        }

        void swap(Loan& other) noexcept {
            std::swap(held, other.held);
            dispose.swap(other.dispose);
        }

        T held{};
        Action dispose;
    };

    Loan loan_;
};

/// Runs its action at every `Dispose`.
template <class A>
class UnpooledDisposable final : public IDisposable<A> {
public:
    UnpooledDisposable(A value, std::function<void(A&)> dispose)
        : value_(std::move(value)), dispose_(std::move(dispose)) {}

    A& value() override { return value_; }
    void Dispose() override { dispose_(value_); }

private:
    A value_;
    std::function<void(A&)> dispose_;
};

template <>
class Disposable<void> {
public:
    template <class A, class Action>
    static std::shared_ptr<IDisposable<A>> pooled(A value, Action dispose) {
        return Disposable<A>::Borrow(std::move(value), std::move(dispose)).share();
    }

    template <class A, class Action>
    static std::shared_ptr<IDisposable<A>> unpooled(A value, Action dispose) {
        return std::make_shared<UnpooledDisposable<A>>(std::move(value), std::move(dispose));
    }
};

} // namespace qel::lib
