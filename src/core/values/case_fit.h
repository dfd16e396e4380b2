#pragma once

#include "core/values/option.h"

namespace qel::lib::detail {

template <class T>
concept PointerLike = std::is_pointer_v<T> || SmartPointer<T> || requires(const T& handle) {
    handle.operator->();
};

/// Whether a `T` may stand for the case `Case` of a union: the type itself, a literal for a text, a derived handle
/// for a base handle, or `None` for an option. Looser conversions would make `Either<string, bool>("x")` a Right.
template <class T, class Case>
concept FitsCase = std::is_same_v<Held<T>, Case> || std::is_same_v<std::decay_t<T>, Case> ||
                   (std::is_same_v<std::decay_t<T>, NoneType>&& isOption<Case>) ||
                   (PointerLike<std::decay_t<T>> && PointerLike<Case> && std::is_convertible_v<T, Case>);

template <class T, class... Cases>
concept FitsOneCase = (int{FitsCase<T, Cases>} + ...) == 1;

} // namespace qel::lib::detail
