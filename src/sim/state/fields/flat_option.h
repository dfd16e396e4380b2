#pragma once

#include <string>
#include <string_view>

#include "sim/state/fields/field_list.h"
#include "sim/state/fwd.h"
#include "sim/values/team.h"

namespace detrix {

namespace detail {
[[noreturn]] void failUnsetOption();
std::string flatOptionText(std::string_view name, bool isSome, const std::string& valueText);
} // namespace detail

/// What the text of a `FlatOption<T>` calls `T`.
template <class T>
inline constexpr std::string_view flatOptionName = T::typeName;
template <>
inline constexpr std::string_view flatOptionName<bool> = "bool";
template <>
inline constexpr std::string_view flatOptionName<int32_t> = "int";
template <>
inline constexpr std::string_view flatOptionName<Team> = "Team";

/// An optional value that can live in the frame: all zero while unset, with no hidden padding.
template <class T>
class FlatOption {
public:
    constexpr FlatOption() = default;
    constexpr FlatOption(NoneType) {}
    constexpr FlatOption(const T& value) : value_(value), isSome_{1} {}
    FlatOption(const Option<T>& option) : FlatOption(option.isSome() ? FlatOption(option.get()) : FlatOption()) {}

    constexpr bool isSome() const { return isSome_[0] != 0; }
    constexpr bool isNone() const { return !isSome(); }

    /// Throws `InvalidOperationException` while unset.
    const T& value() const {
        if (isNone()) detail::failUnsetOption();
        return value_;
    }
    const T* operator->() const { return &value(); }

    /// Writes the stored value, set or not.
    constexpr bool valueOut(T& value) const {
        value = value_;
        return isSome();
    }
    constexpr T getOrElse(const T& fallback) const { return isSome() ? value_ : fallback; }

    Option<T> toOption() const { return isSome() ? some(value_) : Option<T>(); }
    operator Option<T>() const { return toOption(); }

    bool operator==(const FlatOption&) const = default;
    std::string ToString() const { return detail::flatOptionText(flatOptionName<T>, isSome(), toText(value_)); }

    /// Hands the flag's byte and the stored value to `visit`.
    template <class Visitor>
    decltype(auto) visitStorage(Visitor&& visit) {
        return visit(isSome_[0], value_);
    }
    template <class Visitor>
    decltype(auto) visitStorage(Visitor&& visit) const {
        return visit(isSome_[0], value_);
    }

private:
    T value_{};
    /// The flag, then zeros up to the end of the word.
    uint8_t isSome_[alignof(T)] = {};
};

using NullableBool = FlatOption<bool>;
using NullableInt = FlatOption<int32_t>;

} // namespace detrix
