#pragma once

#include "core/values/case_fit.h"
#include "core/values/option.h"

namespace qel::lib::inline functional {

QEL_EXCEPTION(WrongEitherSideException);

template <class A, class B>
class EitherEnumerator;

/// One of two values: by convention an error on the left or a result on the right. The side not held keeps its
/// default value, and a default `Either` is a Right.
template <class A, class B>
class [[nodiscard]] Either {
public:
    using LeftType = A;
    using RightType = B;

    constexpr Either() : left_(), right_() {}

    /// From a value that fits exactly one side.
    template <class T>
    requires(!std::is_same_v<std::decay_t<T>, Either> && detail::FitsOneCase<T, A, B>) constexpr Either(T&& value)
        : Either(std::bool_constant<detail::FitsCase<T, A>>(), std::forward<T>(value)) {}

    static constexpr Either Left(A value) { return Either(std::true_type(), std::move(value)); }
    static constexpr Either Right(B value) { return Either(std::false_type(), std::move(value)); }

    constexpr bool isLeft() const { return isLeft_; }
    constexpr bool isRight() const { return !isLeft_; }

    /// The side's value, or its default when the other side is held.
    constexpr const A& unsafeGetLeft() const { return left_; }
    constexpr const B& unsafeGetRight() const { return right_; }

    constexpr Option<A> leftValue() const { return isLeft_ ? Option<A>(left_) : Option<A>(); }
    constexpr Option<B> rightValue() const { return isLeft_ ? Option<B>() : Option<B>(right_); }

    /// The side's value; throws `WrongEitherSideException` when the other side is held.
    const A& leftOrThrow() const& {
        if (!isLeft_) fail<WrongEitherSideException>("Expected to have Left({0}), but had {1}.", typeid(A), *this);
        return left_;
    }
    const B& rightOrThrow() const& {
        if (isLeft_) fail<WrongEitherSideException>("Expected to have Right({0}), but had {1}.", typeid(B), *this);
        return right_;
    }
    A leftOrThrow() && { return std::move(const_cast<A&>(std::as_const(*this).leftOrThrow())); }
    B rightOrThrow() && { return std::move(const_cast<B&>(std::as_const(*this).rightOrThrow())); }

    /// Writes the side's value, or its default, and tells whether that side is held.
    constexpr bool leftValueOut(A& out) const {
        out = left_;
        return isLeft_;
    }
    constexpr bool rightValueOut(B& out) const {
        out = right_;
        return !isLeft_;
    }

    constexpr B getOrElse(B onLeft) const { return isLeft_ ? std::move(onLeft) : B(right_); }

    template <class OnLeft, class OnRight>
    constexpr auto fold(OnLeft&& onLeft, OnRight&& onRight) const {
        using Result = std::common_type_t<HeldResult<OnLeft, A>, HeldResult<OnRight, B>>;
        return isLeft_ ? Result(onLeft(A(left_))) : Result(onRight(B(right_)));
    }

    template <class OnLeft, class OnRight>
    constexpr void voidFold(OnLeft&& onLeft, OnRight&& onRight) const {
        if (isLeft_) {
            onLeft(A(left_));
        } else {
            onRight(B(right_));
        }
    }

    template <class F>
    constexpr auto mapLeft(F&& mapper) const& {
        return Either(*this).mapLeft(mapper);
    }
    template <class F>
    constexpr auto mapLeft(F&& mapper) && {
        using Result = Either<HeldResult<F, A>, B>;
        return isLeft_ ? Result::Left(mapper(std::move(left_))) : Result::Right(std::move(right_));
    }

    template <class F>
    constexpr auto mapRight(F&& mapper) const& {
        return Either(*this).mapRight(mapper);
    }
    template <class F>
    constexpr auto mapRight(F&& mapper) && {
        using Result = Either<A, HeldResult<F, B>>;
        return isLeft_ ? Result::Left(std::move(left_)) : Result::Right(mapper(std::move(right_)));
    }

    template <class F>
    constexpr auto flatMapRight(F&& mapper) const& {
        return Either(*this).flatMapRight(mapper);
    }
    template <class F>
    constexpr auto flatMapRight(F&& mapper) && {
        using Result = HeldResult<F, B>;
        return isLeft_ ? Result::Left(std::move(left_)) : Result(mapper(std::move(right_)));
    }

    /// Chains `f`, then combines the right value and that of `f` with `g`.
    template <class F, class G>
    constexpr auto flatMapRight(F&& f, G&& g) const& {
        return flatMapRight(
            [&](const B& b) { return f(b).mapRight([&](auto next) { return g(b, std::move(next)); }); });
    }

    /// Passes a Right on under another left type; throws `WrongEitherSideException` on a Left.
    template <class AA>
    Either<AA, B> unsafeCastLeft() const {
        if (isLeft_) refuseCast("__unsafeCastLeft");
        return Either<AA, B>::Right(right_);
    }

    /// Passes a Left on under another right type; throws `WrongEitherSideException` on a Right.
    template <class BB>
    Either<A, BB> unsafeCastRight() const {
        if (!isLeft_) refuseCast("__unsafeCastRight");
        return Either<A, BB>::Left(left_);
    }

    constexpr EitherEnumerator<A, B> GetEnumerator() const { return EitherEnumerator<A, B>(*this); }

    bool Equals(const Either& other) const {
        if (isLeft_ != other.isLeft_) return false;
        return isLeft_ ? EqCmp<A>::Default().Equals(left_, other.left_)
                       : EqCmp<B>::Default().Equals(right_, other.right_);
    }
    bool operator==(const Either& other) const { return Equals(other); }
    std::int32_t GetHashCode() const { return combineHash(combineHash(isLeft_, hashOf(left_)), hashOf(right_)); }
    std::string ToString() const { return isLeft_ ? format("Left({0})", left_) : format("Right({0})", right_); }

private:
    constexpr Either(std::true_type, A left) : isLeft_(true), left_(std::move(left)), right_() {}
    constexpr Either(std::false_type, B right) : left_(), right_(std::move(right)) {}

    [[noreturn]] void refuseCast(const char* operation) const {
        fail<WrongEitherSideException>("Can't {0}, because this is {1}", operation, *this);
    }

    bool isLeft_ = false;
    A left_;
    B right_;
};

/// Moves the right value out of an either that is known to hold one.
template <class A, class B>
constexpr B takeRight(Either<A, B>& either) {
    return std::move(const_cast<B&>(either.unsafeGetRight()));
}

/// A copy of an either as it stood when the enumerator was taken. It walks the right value, once, as the walk of an
/// option does; a left has nothing to walk.
template <class A, class B>
class EitherEnumerator {
public:
    constexpr explicit EitherEnumerator(Either<A, B> either) : either_(std::move(either)) {}

    constexpr const Either<A, B>& either() const { return either_; }
    /// Whether a value is still to be read. It is reading `Current` that advances.
    constexpr bool MoveNext() const { return either_.isRight() && !read_; }
    constexpr const B& Current() {
        read_ = true;
        return either_.unsafeGetRight();
    }

private:
    Either<A, B> either_;
    bool read_ = false;
};

} // namespace qel::lib::inline functional
