#pragma once

#include <cstdint>
#include <typeinfo>
#include <utility>

#include "core/numbers.h"
#include "core/traits.h"

namespace qel::lib {

/// Value equality: a member `Equals` if there is one, else `==`, except that NaN equals NaN.
template <class T>
constexpr bool equals(const T& a, const T& b) {
    if constexpr (requires { a.Equals(b); }) {
        return a.Equals(b);
    } else if constexpr (std::is_floating_point_v<T>) {
        return a == b || (a != a && b != b);
    } else if constexpr (Nullable<T>) {
        return a && b ? lib::equals(*a, *b) : a.has_value() == b.has_value();
    } else if constexpr (PairLike<T>) {
        return lib::equals(a.first, b.first) && lib::equals(a.second, b.second);
    } else {
        return a == b;
    }
}

/// Folds the hash of one more field into `hash`.
constexpr std::int32_t combineHash(std::int32_t hash, std::int32_t field) { return wrappingMul(hash, 397) ^ field; }

namespace detail {
std::int32_t hashText(std::string_view text);
std::int32_t hashReal(float value);
std::int32_t hashReal(double value);
} // namespace detail

/// Whether `hashOf` tells values of `T` apart.
template <class T>
concept Hashable = std::is_scalar_v<T> || TextLike<T> || SmartPointer<T> || Nullable<T> || PairLike<T> ||
    requires(const T& value) {
    value.GetHashCode();
};

/// A hash that agrees with `equals`: a member `GetHashCode` if there is one; 0 for a type that is not `Hashable`.
template <class T>
constexpr std::int32_t hashOf(const T& value) {
    if constexpr (requires { value.GetHashCode(); }) {
        return value.GetHashCode();
    } else if constexpr (std::is_enum_v<T>) {
        return lib::hashOf(static_cast<std::underlying_type_t<T>>(value));
    } else if constexpr (std::is_integral_v<T>) {
        const auto bits = static_cast<std::uint64_t>(value);
        return static_cast<std::int32_t>(sizeof(T) == 8 ? bits ^ (bits >> 32) : bits);
    } else if constexpr (std::is_floating_point_v<T>) {
        return detail::hashReal(value);
    } else if constexpr (std::is_pointer_v<T>) {
        return lib::hashOf(reinterpret_cast<std::uintptr_t>(value));
    } else if constexpr (TextLike<T>) {
        return detail::hashText(value);
    } else if constexpr (SmartPointer<T>) {
        return lib::hashOf(value.get());
    } else if constexpr (Nullable<T>) {
        return value ? lib::hashOf(*value) : 0;
    } else if constexpr (PairLike<T>) {
        return combineHash(lib::hashOf(value.first), lib::hashOf(value.second));
    } else {
        return 0;
    }
}

/// An enum whose `==` is its own typed equality says so by specialising this to true.
template <class T>
inline constexpr bool enumHasTypedEquality = false;

/// A type that declares its equality for itself: a member `Equals` that takes its own type, which `equals` prefers.
template <class T>
concept HasOwnEquals = requires(const T& value) {
    { value.Equals(value) } -> std::convertible_to<bool>;
};

/// Standard classes whose `==` is their own: texts, pointers, pairs and tuples, collections, durations and times.
template <class T>
concept StandardEquality = TextLike<T> || SmartPointer<T> || PairLike<T> || requires {
    std::tuple_size<T>::value;
} || requires(const T& value) {
    value.begin();
    value.end();
} || requires {
    typename T::rep;
    typename T::period;
} || requires {
    typename T::clock;
    typename T::duration;
};

/// Whether `T` is a value that is compared without an equality declared for itself: an enum, an optional, a class
/// with no `Equals` of its own (its `==` alone, however written, is not enough), or one that says so with a member
/// type `UntypedEquality`. Numbers, pointers, texts and what is held by address are not.
template <class T>
concept LacksTypedEquality = (std::is_enum_v<T> && !enumHasTypedEquality<T>) || Nullable<T> || requires {
    typename T::UntypedEquality;
}
|| (std::is_class_v<T> && !std::is_polymorphic_v<T> && !HasOwnEquals<T> && !StandardEquality<T>);

inline namespace equality {

/// The comparer through which `Option`, `Either` and `OneOf` compare and hash what they hold.
template <class A = void>
class EqCmp;

template <>
class EqCmp<> {
public:
    /// Told once of each type that `LacksTypedEquality`, when its comparer is made, if it is set then. Set it at
    /// start-up. What it throws leaves the comparer unmade.
    static inline void (*typeDoesNotImplementEquatable)(const std::type_info& type) = nullptr;

    static void report(const std::type_info& type);
};

template <class A>
class EqCmp {
public:
    /// The one comparer of `A`, made on the first call.
    static const EqCmp& Default() {
        static const EqCmp instance;
        return instance;
    }

    bool Equals(const A& x, const A& y) const { return lib::equals(x, y); }
    std::int32_t GetHashCode(const A& value) const { return lib::hashOf(value); }

private:
    EqCmp() {
        if constexpr (LacksTypedEquality<A>) EqCmp<>::report(typeid(A));
    }
};

} // namespace equality
} // namespace qel::lib
