/*
 * Provides ready-made comparer classes: two that use a type's own equality, hash and ordering, and
 * two that forward to delegates made from functions or from another comparer. Comparers without
 * state can be shared through detail::sharedComparer, while FuncEqComparer and FuncComparer keep
 * their delegates as members. Wrapping another comparer needs a non-null pointer, which
 * detail::requireComparer checks.
 */
#pragma once

#include <utility>

#include "core/comparers/comparer.h"
#include "core/comparers/ordering.h"
#include "core/equality.h"
#include "core/functional/delegate.h"

namespace qel::lib {

namespace detail {
[[noreturn]] void failMissingComparer();

template <class Pointer>
const Pointer& requireComparer(const Pointer& comparer) {
    if (!comparer) failMissingComparer();
    return comparer;
}

/// The one, never destroyed, object of a stateless comparer class.
template <class C>
std::shared_ptr<const C> sharedComparer() {
    static const C* const instance = new C;
    // An aliasing pointer without an owner: it is not null, yet copies touch no reference count
    // and nothing is ever deleted through it. Its use_count is 0, which says nothing about whether
    // the object is alive.
    return {std::shared_ptr<void>(), instance};
}
} // namespace detail

template <class T>
using Comparison = Delegate<int(const T&, const T&)>;
template <class T>
using EqualityPredicate = Delegate<bool(const T&, const T&)>;
template <class T>
using HashFunction = Delegate<int(const T&)>;

/// T's own equality and hash.
template <class T>
class EquatableEqComparer final : public EqComparer<T> {
public:
    bool Equals(const T& l, const T& r) const override { return equals(l, r); }
    int GetHashCode(const T& t) const override { return hashOf(t); }
};

/// T's own ordering.
template <class T>
class IComparableComparer final : public Comparer<T> {
public:
    int Compare(const T& l, const T& r) const override { return compareValues(l, r); }
};

template <class T>
class FuncEqComparer : public EqComparer<T> {
public:
    /// Hashes with T's own hash; null hashes to 0.
    explicit FuncEqComparer(EqualityPredicate<T> equals) : FuncEqComparer(std::move(equals), defaultHash()) {}

    FuncEqComparer(EqualityPredicate<T> equals, HashFunction<T> hashCode)
        : equals_(std::move(equals)), hashCode_(std::move(hashCode)) {}

    // equals_ is declared before hashCode_ and so is initialized first, which lets its null check
    // cover both delegates.
    explicit FuncEqComparer(const EqComparerPtr<T>& comparer)
        : equals_(detail::requireComparer(comparer), &EqComparer<T>::Equals),
          hashCode_(comparer, &EqComparer<T>::GetHashCode) {}

    bool Equals(const T& t1, const T& t2) const override { return equals_(t1, t2); }
    int GetHashCode(const T& t) const override { return hashCode_(t); }

private:
    static const HashFunction<T>& defaultHash() {
        // One hash delegate for each T, built at the first use and never destroyed, so it can
        // still be copied while other statics are being torn down.
        static const auto* const hash = new HashFunction<T>([](const T& t) { return hashOf(t); });
        return *hash;
    }

    EqualityPredicate<T> equals_;
    HashFunction<T> hashCode_;
};

template <class T>
class FuncComparer : public Comparer<T> {
public:
    explicit FuncComparer(Comparison<T> comparison) : comparison_(std::move(comparison)) {}
    explicit FuncComparer(const ComparerPtr<T>& comparer)
        : comparison_(detail::requireComparer(comparer), &Comparer<T>::Compare) {}

    int Compare(const T& t1, const T& t2) const override { return comparison_(t1, t2); }

private:
    Comparison<T> comparison_;
};

} // namespace qel::lib
