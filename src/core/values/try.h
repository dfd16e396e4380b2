#pragma once

#include <exception>

#include "core/values/either.h"

namespace qel::lib::inline functional {

/// A value, or the exception that prevented it. A default `Try`, like one made from a null exception, is a success.
template <class A>
class [[nodiscard]] Try {
public:
    using Value = A;
    using UntypedEquality = void;

    Try() : value_() {}
    Try(A value) : value_(std::move(value)) {}
    Try(std::exception_ptr exception) : value_(), exception_(std::move(exception)) {}

    bool isSuccess() const { return !exception_; }
    bool isError() const { return !isSuccess(); }

    /// The value, or `A{}` for an error.
    const A& unsafeGet() const { return value_; }
    /// The exception, or null for a success.
    const std::exception_ptr& unsafeException() const { return exception_; }

    Option<A> toOption() const { return isSuccess() ? Option<A>(value_) : None; }
    Option<std::exception_ptr> exception() const { return isError() ? some(exception_) : None; }
    Either<std::exception_ptr, A> toEither() const { return toOption().toRight(exception_); }
    A getOrElse(A fallback) const { return isSuccess() ? A(value_) : std::move(fallback); }

    bool valueOut(A& out) const {
        out = value_;
        return isSuccess();
    }
    bool exceptionOut(std::exception_ptr& out) const {
        out = exception_;
        return isError();
    }

    /// `onValue` is a function of the value or a ready result. What the functions throw reaches the caller.
    template <class OnValue, class OnException>
    HeldResult<OnException, std::exception_ptr> fold(OnValue&& onValue, OnException&& onException) const {
        if (isError()) return onException(std::exception_ptr(exception_));
        if constexpr (std::is_invocable_v<OnValue&, A>) {
            return onValue(A(value_));
        } else {
            return std::forward<OnValue>(onValue);
        }
    }

    /// What `onValue` throws becomes the result's error.
    template <class F>
    Try<HeldResult<F, A>> map(F&& onValue) const {
        return flatMap([&](A value) { return Try<HeldResult<F, A>>(HeldResult<F, A>(onValue(std::move(value)))); });
    }

    /// What `onValue` throws becomes the result's error.
    template <class F>
    HeldResult<F, A> flatMap(F&& onValue) const {
        if (isError()) return exception_;
        try {
            return onValue(A(value_));
        } catch (...) {
            return std::current_exception();
        }
    }

    bool Equals(const Try& other) const { return exception_ == other.exception_ && equals(value_, other.value_); }
    bool operator==(const Try& other) const { return Equals(other); }
    std::int32_t GetHashCode() const { return hashOf(value_); }
    std::string ToString() const {
        return isError() ? format("Error({0})", exception_) : format("Success({0})", value_);
    }

private:
    A value_;
    std::exception_ptr exception_;
};

} // namespace qel::lib::inline functional
