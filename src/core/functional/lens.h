/*
 * Composes getters and setters so that a nested part can be read or replaced through one object.
 * Setters return a new whole, and combining two steps rebuilds from the innermost part outwards. A
 * lens becomes a prism when it meets one, since any step that can fail makes the whole path able
 * to fail.
 */
#pragma once

#include <functional>
#include <string>

#include "core/values/either.h"

namespace qel::lib {

// Declared early because `Lens` returns prisms. The default arguments stand here and may not be
// repeated at the definition.
template <class From = void, class To = void>
struct Prism;

/// Reads one part of a whole, and makes a copy of the whole with that part replaced.
template <class From = void, class To = void>
struct Lens {
    using Get = std::function<To(const From& from)>;
    using Set = std::function<From(const From& on, const To& value)>;

    Get get;
    Set set;

    template <class ToA>
    Lens<From, ToA> combine(Lens<To, ToA> inner) const {
        // Both lambdas hold copies of the two lenses, so the result does not depend on the life of
        // either.
        return {[outer = *this, inner](const From& from) { return inner.get(outer.get(from)); },
                [outer = *this, inner](const From& on, const ToA& x) {
                    // To change the city in a person's address, this reads the address, makes a
                    // copy of it with the new city, and then a copy of the person with that
                    // address.
                    return outer.set(on, inner.set(outer.get(on), x));
                }};
    }

    template <class ToA>
    Prism<From, ToA> combine(Prism<To, ToA> inner) const {
        return asPrism().combine(std::move(inner));
    }

    /// A prism that never fails.
    Prism<From, To> asPrism() const {
        return {[get = get](const From& from) { return Either<std::string, To>::Right(get(from)); },
                [set = set](const From& on, const To& x) { return Either<std::string, From>::Right(set(on, x)); }};
    }
};

/// A lens onto a part that may be absent; the left side says why.
template <class From, class To>
struct Prism {
    using Get = std::function<Either<std::string, To>(const From& from)>;
    using Set = std::function<Either<std::string, From>(const From& on, const To& value)>;

    Get get;
    Set set;

    template <class ToA>
    Prism<From, ToA> combine(Prism<To, ToA> inner) const {
        return {[outer = *this, inner](const From& from) { return outer.get(from).flatMapRight(inner.get); },
                [outer = *this, inner](const From& on, const ToA& x) {
                    // Reading the outer part comes first, so an absent part fails before anything
                    // is set. The second `part` is the one `inner.set` has just updated, not the
                    // one that was read.
                    return outer.get(on)
                        .flatMapRight([&](const To& part) { return inner.set(part, x); })
                        .flatMapRight([&](const To& part) { return outer.set(on, part); });
                }};
    }

    template <class ToA>
    Prism<From, ToA> combine(const Lens<To, ToA>& inner) const {
        return combine(inner.asPrism());
    }
};

/// `Lens<>::from<Whole>().to(get, set)` takes the part's type from `get`.
template <>
struct Lens<> {
    template <class From>
    struct Builder {
        // Splitting `from` and `to` lets the caller name the whole while the part's type is still
        // deduced.
        template <class Get, class Set>
        Lens<From, HeldResult<Get, const From&>> to(Get get, Set set) const {
            return {std::move(get), std::move(set)};
        }
    };

    template <class From>
    static constexpr Builder<From> from() {
        return {};
    }
};

template <>
struct Prism<> {
    template <class From>
    struct Builder {
        // `get` must return an `Either`, whose `RightType` becomes the type of the part.
        template <class Get, class Set>
        Prism<From, typename HeldResult<Get, const From&>::RightType> to(Get get, Set set) const {
            return {std::move(get), std::move(set)};
        }
    };

    template <class From>
    static constexpr Builder<From> from() {
        return {};
    }
};

} // namespace qel::lib
