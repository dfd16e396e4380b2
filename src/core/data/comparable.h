#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "core/comparers/ordering.h"
#include "core/functional/shared_function.h"
#include "core/values/option.h"
#include "core/values/tpl.h"

namespace qel::lib {

enum class CompareResult : std::int8_t { LT = -1, EQ = 0, GT = 1 };
QEL_ENUM_NAMES(CompareResult, LT, EQ, GT)

namespace CompareResultExts {

constexpr int asInt(CompareResult result) { return static_cast<int>(result); }
constexpr CompareResult asCmpRes(int result) { return static_cast<CompareResult>((result > 0) - (result < 0)); }
/// Throws for a value outside the three cases.
CompareResult inverse(CompareResult result);

} // namespace CompareResultExts

enum class Operator : std::uint8_t { Less, LessOrEqual, Equals, GreaterOrEqual, Greater };
QEL_ENUM_NAMES(Operator, Less, LessOrEqual, Equals, GreaterOrEqual, Greater)

namespace OperatorUtils {

/// Whether a comparison that gave `order` satisfies `op`; throws for a value outside the five cases.
bool holds(Operator op, int order);

template <class A>
bool compare(Operator op, const A& a, const A& b) {
    return holds(op, compareValues(a, b));
}

} // namespace OperatorUtils

/// Equality of `A`, passed as a value. It also serves as an equality comparer, with the values' own hash.
template <class A>
class Eql {
public:
    using Function = SharedFunction<bool(const A&, const A&)>;

    Eql() = default;
    static Eql lambda(Function eql) { return Eql(std::move(eql)); }

    bool eql(const A& a1, const A& a2) const { return eql_(a1, a2); }
    bool Equals(const A& x, const A& y) const { return eql(x, y); }
    int GetHashCode(const A& value) const { return hashOf(value); }
    Eql asEqualityComparer() const { return *this; }

protected:
    explicit Eql(Function eql) : eql_(std::move(eql)) {}

private:
    Function eql_;
};

template <class A = void>
class Comparable;

/// An ordering of `A`, passed as a value. Called as a function it is the "less" of the standard algorithms.
template <class A>
class Comparable : public Eql<A> {
public:
    Comparable() = default;

    /// `compare` returns a `CompareResult` or a signed number.
    template <class F>
    static Comparable lambda(F compare) {
        const Order order = [compare](const A& a1, const A& a2) {
            const auto result = compare(a1, a2);
            if constexpr (std::is_enum_v<decltype(result)>) {
                return result;
            } else {
                return CompareResultExts::asCmpRes(result);
            }
        };
        return Comparable(order, [order](const A& a1, const A& a2) { return order(a1, a2) == CompareResult::EQ; });
    }

    /// Orders by `cmp` of the key that `mapper` takes.
    template <class F, class B>
    static Comparable by(F mapper, Comparable<B> cmp) {
        return lambda([mapper, cmp](const A& a1, const A& a2) {
            const B first = mapper(a1);
            return cmp.compare(first, mapper(a2));
        });
    }

    CompareResult compare(const A& a1, const A& a2) const { return compare_(a1, a2); }
    int Compare(const A& x, const A& y) const { return CompareResultExts::asInt(compare(x, y)); }
    bool operator()(const A& a1, const A& a2) const { return lt(a1, a2); }

    Comparable inverse() const {
        return lambda(
            [cmp = *this](const A& a1, const A& a2) { return CompareResultExts::inverse(cmp.compare(a1, a2)); });
    }
    /// `next` decides between values that this ordering calls equal.
    Comparable and_(Comparable next) const {
        return lambda([cmp = *this, next](const A& a1, const A& a2) {
            const auto result = cmp.compare(a1, a2);
            return result == CompareResult::EQ ? next.compare(a1, a2) : result;
        });
    }
    template <class B, class F>
    Comparable<B> comap(F mapper) const {
        return Comparable<B>::by(std::move(mapper), *this);
    }

    bool lt(const A& a1, const A& a2) const { return compare(a1, a2) == CompareResult::LT; }
    bool lte(const A& a1, const A& a2) const { return !gt(a1, a2); }
    bool eq(const A& a1, const A& a2) const { return compare(a1, a2) == CompareResult::EQ; }
    bool gt(const A& a1, const A& a2) const { return compare(a1, a2) == CompareResult::GT; }
    bool gte(const A& a1, const A& a2) const { return !lt(a1, a2); }
    /// Of two equal values, the second.
    A min(const A& a1, const A& a2) const { return lt(a1, a2) ? a1 : a2; }
    A max(const A& a1, const A& a2) const { return gt(a1, a2) ? a1 : a2; }

protected:
    using Order = SharedFunction<CompareResult(const A&, const A&)>;
    Comparable(Order compare, typename Eql<A>::Function eql) : Eql<A>(std::move(eql)), compare_(std::move(compare)) {}

private:
    Order compare_;
};

template <>
class Comparable<> {
public:
    /// The type's own order; NaN comes before every number.
    template <class A>
    static const Comparable<A>& natural() {
        static const auto& ordering = immortal(Comparable<A>::lambda(compareValues<A>));
        return ordering;
    }
    static const Comparable<std::int32_t>& integer();
    static const Comparable<std::uint32_t>& uint_();
    static const Comparable<std::int64_t>& long_();
    static const Comparable<std::int16_t>& short_();
    static const Comparable<std::uint16_t>& ushort_();
    static const Comparable<std::uint64_t>& ulong_();
    static const Comparable<float>& float_();
    static const Comparable<double>& double_();
    static const Comparable<bool>& bool_();
    /// By UTF-16 code units.
    static const Comparable<std::string>& string_();

    /// Orders tuples element by element.
    template <class... As>
    static Comparable<Tpl<As...>> tpl(Comparable<As>... orderings) {
        return Comparable<Tpl<As...>>::lambda([orderings...](const Tpl<As...>& a, const Tpl<As...>& b) {
            auto result = CompareResult::EQ;
            a.apply([&](const As&... left) {
                return b.apply([&](const As&... right) {
                    return (((result = orderings.compare(left, right)) == CompareResult::EQ) && ...);
                });
            });
            return result;
        });
    }
};

/// The extreme element of a sequence; of equal ones, the earliest.
namespace ComparableOps {

template <class Items, class B, class F>
auto extremeBy(const Items& items, const Comparable<B>& comparable, F&& extract, CompareResult wanted) {
    Option<std::decay_t<decltype(*std::begin(items))>> best;
    for (const auto& item : items) {
        if (best) {
            const B key = extract(item);
            if (comparable.compare(key, extract(best.get())) != wanted) continue;
        }
        best = some(item);
    }
    return best;
}

template <class Items, class B, class F = std::identity>
auto minBy(const Items& items, const Comparable<B>& comparable, F&& extract = {}) {
    return extremeBy(items, comparable, extract, CompareResult::LT);
}

template <class Items, class B, class F = std::identity>
auto maxBy(const Items& items, const Comparable<B>& comparable, F&& extract = {}) {
    return extremeBy(items, comparable, extract, CompareResult::GT);
}

template <class Items, class A>
Option<A> min(const Items& items, const Comparable<A>& comparable) {
    return minBy(items, comparable);
}

template <class Items, class A>
Option<A> max(const Items& items, const Comparable<A>& comparable) {
    return maxBy(items, comparable);
}

} // namespace ComparableOps
} // namespace qel::lib
