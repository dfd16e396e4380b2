#pragma once

#include <vector>

#include "platform/lockstep/math/rng_session.h"
#include "sim/base.h"

/// Access to the lists of assets by indices that come from other data.
namespace detrix::IListExts {

/// Throws `IndexOutOfRangeException`.
template <class A>
const A& at(const std::vector<A>& list, int64_t index) {
    return list[checkIndex(index, list.size())];
}

/// Null outside the list.
template <class A>
const A* getMaybe(const std::vector<A>& list, int64_t index) {
    return index >= 0 && index < std::ssize(list) ? &at(list, index) : nullptr;
}

/// The last element for an index beyond the list. Throws for an empty one.
template <class A>
const A& getClamped(const std::vector<A>& list, uint16_t index) {
    return at(list, index < list.size() ? index : std::ssize(list) - 1);
}

/// Null, without a draw, for an empty list.
template <class A>
const A* random(const std::vector<A>& list, RNGSession& rng) {
    return list.empty() ? nullptr : &at(list, rng.next(0, static_cast<int32_t>(list.size())));
}

/// The first element that `mapper` turns into `needle`.
template <class A, class Needle, class Mapper>
Option<int32_t> indexOf(const std::vector<A>& list, const Needle& needle, Mapper&& mapper) {
    for (size_t index = 0; index < list.size(); ++index) {
        if (mapper(list[index]) == needle) return some(static_cast<int32_t>(index));
    }
    return None;
}

} // namespace detrix::IListExts
