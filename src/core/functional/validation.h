#pragma once

#include <string>

#include "core/collections/immutable_list.h"
#include "core/values/either.h"
#include "core/values/tpl.h"

namespace qel::lib {

/// A value, or every error that its checks found, in order.
template <class A, class B>
using Validation = Either<ImmutableList<A>, B>;

namespace Either_Validation2 {

template <class A, class B>
Validation<A, B> validationSuccess(B b) {
    return Validation<A, B>::Right(std::move(b));
}

/// The example only fixes the error type.
template <class A, class B>
Validation<A, B> validationSuccess(B b, const A& /*example*/) {
    return validationSuccess<A>(std::move(b));
}

template <class A, class B>
Validation<A, B> validationFailure(A a) {
    return Validation<A, B>::Left(ImmutableList<A>{std::move(a)});
}

template <class A, class B>
Validation<A, B> validationFailure(A a, const B& /*example*/) {
    return validationFailure<A, B>(std::move(a));
}

template <class B>
Validation<std::string, B> stringValidationSuccess(B b) {
    return validationSuccess<std::string>(std::move(b));
}

/// A success when there are no errors. `b` is its value, or a function that is asked only then.
template <class A, class B>
auto asValidationErrors(const ImmutableList<A>& errors, B b) {
    if constexpr (std::is_invocable_v<B&>) {
        using Result = Validation<A, HeldResult<B>>;
        return errors.empty() ? Result::Right(b()) : Result::Left(errors);
    } else {
        return asValidationErrors(errors, [&] { return std::move(b); });
    }
}

/// All the values, or all the errors. A failure without errors is passed over.
template <Iterable R>
auto sequenceValidations(const R& eithers) {
    using Errors = typename ElementOf<R>::LeftType;
    typename Errors::Builder errors;
    std::vector<typename ElementOf<R>::RightType> values;
    for (const auto& validation : eithers) {
        for (const auto& error : validation.unsafeGetLeft()) errors.push_back(error);
        if (errors.empty() && validation.isRight()) values.push_back(validation.unsafeGetRight());
    }
    return asValidationErrors(Errors(std::move(errors)), [&] { return toImmutableList(values); });
}

} // namespace Either_Validation2

namespace detail {

template <class V, class P>
Tpl<V, P> gather(const V& v, const P& p) {
    return {v, p};
}

template <class... V, class P>
requires(sizeof...(V) >= 2 && sizeof...(V) <= 21) Tpl<V..., P> gather(const Tpl<V...>& v, const P& p) {
    return TupleGeneratedExts::add(v, p);
}

template <class A, class V, class P, class Combine>
auto combineValidations(const Validation<A, V>& e1, const Validation<A, P>& e2, Combine combine) {
    using Result = Validation<A, HeldResult<Combine, const V&, const P&>>;
    if (e1.isRight() && e2.isRight()) return Result::Right(combine(e1.unsafeGetRight(), e2.unsafeGetRight()));
    return Result::Left(e1.unsafeGetLeft().addRange(e2.unsafeGetLeft()));
}

} // namespace detail

namespace EitherValidationExts {

template <class A, class B>
Validation<A, B> asValidation(const Either<A, B>& e1) {
    return e1.mapLeft([](A error) { return ImmutableList<A>{std::move(error)}; });
}

/// Adds one more check. Chained calls gather the values in one flat tuple.
template <class A, class V, class P>
auto and_(const Validation<A, V>& e1, const Validation<A, P>& e2) {
    return detail::combineValidations(e1, e2, [](const V& v, const P& p) { return detail::gather(v, p); });
}

template <class A, class V, class P>
auto and_(const Validation<A, V>& e1, const Either<A, P>& e2) {
    return and_(e1, asValidation(e2));
}

template <class A, class P1, class P2>
Validation<A, Tpl<P1, P2>> validateAnd(const Either<A, P1>& e1, const Either<A, P2>& e2) {
    return detail::combineValidations(asValidation(e1), asValidation(e2), [](const P1& p1, const P2& p2) {
        return Tpl<P1, P2>{p1, p2};
    });
}

} // namespace EitherValidationExts

} // namespace qel::lib
