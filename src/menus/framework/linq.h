/*
 * Cuts a sequence into consecutive groups of copied elements; the vector overload only forwards to
 * the span one.
 */
#pragma once

#include <cstddef>
#include <span>
#include <stdexcept>
#include <vector>

namespace menus::LinqExtensions {

/// Consecutive runs of `partitionSize` elements, the last one shorter: 7 elements by 3 give 3, 3 and 1.
template <class A>
std::vector<std::vector<A>> split(std::span<const A> list, std::size_t partitionSize) {
    // Zero would divide by zero in the count and the remainder below.
    if (partitionSize < 1) throw std::invalid_argument("split: a partition holds at least one element");
    std::vector<std::vector<A>> groups;
    // Rounds up: 7 elements by 3 give (7 + 2) / 3 = 3 groups, and an empty list gives none.
    groups.reserve((list.size() + partitionSize - 1) / partitionSize);
    for (std::size_t i = 0; i < list.size(); ++i) {
        if (i % partitionSize == 0) groups.emplace_back().reserve(std::min(partitionSize, list.size() - i));
        groups.back().push_back(list[i]);
    }
    return groups;
}

template <class A>
std::vector<std::vector<A>> split(const std::vector<A>& list, std::size_t partitionSize) {
    return split(std::span<const A>(list), partitionSize);
}

} // namespace menus::LinqExtensions
