/*
 * Converts comparer objects into delegates and derives new orderings from existing ones.
 * Comparisons<T> finds or creates the delegate in a cache under a lock, whereas Comparisons<>
 * stores nothing and returns lambdas that hold a copy of the delegate they were given.
 */
#pragma once

#include <map>
#include <mutex>

#include "core/comparers/defaults.h"
#include "core/errors.h"
#include "core/values/null.h"

namespace qel::lib {

/// Turns comparers into functions, one for each comparer object. The comparers are kept for good.
template <class T = void>
class Comparisons {
public:
    static Comparison<T> Default() { return ToComparison(Comparer<T>::Default()); }
    static EqualityPredicate<T> DefaultPredicate() { return ToPredicate(EqComparer<T>::Default()); }

    static Comparison<T> ToComparison(const ComparerPtr<T>& comparer) {
        return cached<Comparison<T>>(comparer, &Comparer<T>::Compare);
    }

    static EqualityPredicate<T> ToPredicate(const EqComparerPtr<T>& comparer) {
        return cached<EqualityPredicate<T>>(comparer, &EqComparer<T>::Equals);
    }

private:
    template <class Function, class Pointer, class Member>
    static Function cached(const Pointer& comparer, Member member) {
        struct Cache {
            std::mutex mutex;
            std::map<const ComparerBase*, Function> functions;
        };
        static auto* const cache = new Cache;
        if (!comparer) throw ArgumentNullException("key");
        const std::lock_guard lock(cache->mutex);
        // The address is the key, so a comparer must stay alive as long as its entry: a new one at
        // a freed address would get the old function. A delegate is built only for an address not
        // yet present, and the result is copied before the lock is released.
        return cache->functions.try_emplace(comparer.get(), comparer, member).first->second;
    }
};

/// Makes comparison functions out of others.
template <>
class Comparisons<void> {
public:
    template <class T>
    static Comparison<T> Reverse(Comparison<T> comparison) {
        // Swaps the arguments instead of negating the result, because negating the smallest int
        // would overflow.
        return [comparison](const T& a, const T& b) { return comparison(b, a); };
    }

    template <class T>
    static Comparison<T> NullsFirst(Comparison<T> comparison) {
        return placingNulls<T>(std::move(comparison), -1);
    }

    template <class T>
    static Comparison<T> NullsLast(Comparison<T> comparison) {
        return placingNulls<T>(std::move(comparison), 1);
    }

private:
    template <class T>
    static Comparison<T> placingNulls(Comparison<T> comparison, int nullAgainstValue) {
        return [comparison, nullAgainstValue](const T& a, const T& b) {
            // With nullAgainstValue -1, null against 5 gives -1, 5 against null gives 1 and two
            // nulls tie. The wrapped comparison never receives a null.
            if (isNullValue(a)) return isNullValue(b) ? 0 : nullAgainstValue;
            return isNullValue(b) ? -nullAgainstValue : comparison(a, b);
        };
    }
};

} // namespace qel::lib
