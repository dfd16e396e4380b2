#pragma once

#include <concepts>
#include <string>
#include <string_view>
#include <type_traits>

// Standard types are recognised by their shape, so that this header need not include theirs.
namespace qel::lib {

template <class T>
concept TextLike = !std::is_null_pointer_v<T> && std::is_convertible_v<const T&, std::string_view>;

/// `std::shared_ptr` or `std::unique_ptr`.
template <class T>
concept SmartPointer = requires(const T& pointer) {
    { pointer.get() } -> std::same_as<typename T::element_type*>;
};

/// `std::optional`.
template <class T>
concept Nullable = requires(const T& nullable) {
    typename T::value_type;
    nullable.has_value();
};

/// `std::pair`.
template <class T>
concept PairLike = requires {
    typename T::first_type;
    typename T::second_type;
};

/// How a value type stores an argument of type `T`: decayed, and a string literal as text.
template <class T>
using Held = std::conditional_t<std::is_same_v<std::decay_t<T>, const char*>, std::string, std::decay_t<T>>;

/// How a value type stores what `F` returns for `Args`.
template <class F, class... Args>
using HeldResult = Held<std::invoke_result_t<F&, Args...>>;

} // namespace qel::lib
