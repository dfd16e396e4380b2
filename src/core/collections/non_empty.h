#pragma once

#include "core/collections/immutable_list.h"
#include "core/collections/immutable_set.h"
#include "core/collections/sequence.h"

namespace qel::lib {

/// A collection or text known to hold an element. It is equal as what it wraps is: an immutable collection by
/// identity. A default one wraps nothing and only fills an empty slot, as that of an `Option`.
template <class A = void>
class NonEmpty {
public:
    NonEmpty() = default;

    /// The caller vouches that `c` is not empty.
    static NonEmpty unsafeNew(A c) {
        NonEmpty wrapped;
        wrapped.a_ = std::move(c);
        return wrapped;
    }

    template <class IsEmpty>
    static Option<NonEmpty> unsafeApply(A c, IsEmpty&& isEmpty) {
        return isEmpty(c) ? None : some(unsafeNew(std::move(c)));
    }

    const A& a() const { return a_; }
    operator const A&() const { return a_; }

    bool operator==(const NonEmpty& other) const { return equals(a_, other.a_); }
    std::int32_t GetHashCode() const { return hashOf(a_); }
    std::string ToString() const { return format("{0}({1})", "NonEmpty", a_); }

private:
    A a_{};
};

namespace detail {
template <class A>
NonEmpty<A> knownNonEmpty(A collection) {
    return NonEmpty<A>::unsafeNew(std::move(collection));
}
} // namespace detail

template <>
class NonEmpty<> {
public:
    template <class C>
    static Option<NonEmpty<Held<C>>> toNonEmpty(C&& c) {
        return NonEmpty<Held<C>>::unsafeApply(std::forward<C>(c), [](const auto& held) { return held.empty(); });
    }

    template <class E>
    static NonEmpty<ImmutableList<E>> list(E a1) {
        return detail::knownNonEmpty(ImmutableList<E>{std::move(a1)});
    }

    template <class E, std::same_as<E>... More>
    static NonEmpty<ImmutableArray<E>> array(E a1, More... more) {
        return detail::knownNonEmpty(ImmutableArray<E>{std::move(a1), std::move(more)...});
    }

    template <class E>
    static NonEmpty<ImmutableArray<E>> array(E first, std::vector<E> rest) {
        rest.insert(rest.begin(), std::move(first));
        return detail::knownNonEmpty(ImmutableArray<E>(std::move(rest)));
    }

    /// `a1` is added after `rest`.
    template <class E, Iterable R = std::vector<E>>
    static NonEmpty<ImmutableHashSet<E>> hashSet(const E& a1, const R& rest = {}) {
        return detail::knownNonEmpty(toImmutableHashSet(rest).add(a1));
    }

    template <class E, Iterable R = std::vector<E>>
    static NonEmpty<ImmutableSortedSet<E>> sortedSet(const E& a1, const R& rest = {}) {
        return detail::knownNonEmpty(toImmutableSortedSet(rest).add(a1));
    }
};

namespace NonEmptyExts {

template <class A>
ElementOf<A> head(const NonEmpty<A>& ne) {
    return ne.a()[checkIndex(0, ne.a().size())];
}

template <class E>
NonEmpty<ImmutableHashSet<E>> add(const NonEmpty<ImmutableHashSet<E>>& ne, const std::type_identity_t<E>& a) {
    return detail::knownNonEmpty(ne.a().add(a));
}

/// Lazy: `f` runs at every walk of the result, which keeps the source alive.
template <class A, class Fn>
auto map(const NonEmpty<A>& ne, Fn f) {
    return detail::knownNonEmpty(Sequence<ElementOf<A>>::of(ne.a()).map(std::move(f)));
}

template <class A>
auto toImmutableArray(const NonEmpty<A>& ne) {
    return detail::knownNonEmpty(lib::toImmutableArray(ne.a()));
}

template <class A>
auto toImmutableList(const NonEmpty<A>& ne) {
    return detail::knownNonEmpty(lib::toImmutableList(ne.a()));
}

template <class A>
auto ToImmutableArray(const NonEmpty<A>& ne) {
    return toImmutableArray(ne);
}

template <class A>
auto ToImmutableList(const NonEmpty<A>& ne) {
    return toImmutableList(ne);
}

template <class A>
auto ToImmutableHashSet(const NonEmpty<A>& ne) {
    return detail::knownNonEmpty(toImmutableHashSet(ne.a()));
}

template <class A>
auto ToImmutableSortedSet(const NonEmpty<A>& ne) {
    return detail::knownNonEmpty(toImmutableSortedSet(ne.a()));
}

/// Joins the wrapped values from left to right with `add`; empty for no input.
template <Iterable R, class Add>
Option<ElementOf<R>> flatten(const R& nonEmpties, Add&& add) {
    Option<ElementOf<R>> joined;
    for (const auto& ne : nonEmpties)
        joined = some(joined ? ElementOf<R>::unsafeNew(add(joined.get().a(), ne.a())) : ne);
    return joined;
}

} // namespace NonEmptyExts

} // namespace qel::lib
