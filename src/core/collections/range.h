#pragma once

#include <type_traits>
#include <vector>

namespace qel::lib {

/// Anything that a range-for walks.
template <class R>
concept Iterable = requires(const R& range) {
    range.begin() != range.end();
};

namespace detail {
template <class R>
struct Element {
    using type = std::decay_t<decltype(*std::declval<const R&>().begin())>;
};
[[noreturn]] void failNegativeCount(const char* paramName);
[[noreturn]] void failChangedDuringWalk();
} // namespace detail

template <class R>
using ElementOf = typename detail::Element<R>::type;

/// Walks `range` once.
template <Iterable R>
std::vector<ElementOf<R>> toVector(const R& range) {
    std::vector<ElementOf<R>> items;
    if constexpr (requires { range.size(); }) items.reserve(range.size());
    for (const auto& item : range) items.push_back(item);
    return items;
}

/// `count` as a size; a negative one throws `ArgumentOutOfRangeException`.
inline std::size_t checkCount(int count, const char* paramName) {
    if (count < 0) detail::failNegativeCount(paramName);
    return static_cast<std::size_t>(count);
}

} // namespace qel::lib
