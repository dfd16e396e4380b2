#pragma once

#include "core/collections/immutable_list.h"
#include "core/collections/sequence.h"
#include "core/values/either.h"

// Options and eithers beside sequences; apart from their own headers, which everything includes.
namespace qel::lib::inline functional {

namespace OptionExts {

/// No element or one, from a copy of the option as it is now.
template <class A>
Sequence<A> asEnumerable(Option<A> option) {
    return Sequence<A>::generate([source = std::move(option)]() mutable { return std::exchange(source, None); });
}

} // namespace OptionExts

namespace OptionLinqExts {

template <class A, class Fn, class G>
auto SelectMany(const Option<A>& opt, Fn&& f, G&& g) {
    return opt.flatMap(f, g);
}

} // namespace OptionLinqExts

namespace EitherLinqExts {

template <class L, class R, class Fn>
auto Select(const Either<L, R>& e, Fn&& f) {
    return e.mapRight(f);
}

template <class L, class R, class Fn, class G>
auto SelectMany(const Either<L, R>& opt, Fn&& f, G&& g) {
    return opt.flatMapRight(f, g);
}

} // namespace EitherLinqExts

namespace EitherExts {

/// Every right value, or the first Left; nothing after that one is asked for.
template <Iterable R>
auto sequence(const R& enumerable) {
    using Values = ImmutableList<typename ElementOf<R>::RightType>;
    using Result = Either<typename ElementOf<R>::LeftType, Values>;
    typename Values::Builder values;
    for (const auto& either : enumerable) {
        if (either.isLeft()) return Result::Left(either.unsafeGetLeft());
        values.push_back(either.unsafeGetRight());
    }
    return Result::Right(Values(std::move(values)));
}

} // namespace EitherExts

} // namespace qel::lib::inline functional
