/*
 * Helpers over arrays held as vectors, in two styles. Those that edit and return a vector take it
 * by value, so a caller that moves its array in saves a copy, and one that passes a named array
 * keeps it unchanged. Those that take a non-const reference overwrite elements in place and leave
 * the size alone. The remaining functions wrap vectors and lists as immutable values or give read
 * access to them.
 */
#pragma once

#include <algorithm>
#include <vector>

#include "core/collections/immutable_list.h"
#include "core/collections/list_exts.h"
#include "core/comparers/defaults.h"

namespace qel::lib {

/// The comparer of a search that is given none: the one registered for the type.
struct DefaultEquality {
    template <class A>
    bool Equals(const A& x, const A& y) const {
        return EqComparer<A>::Default()->Equals(x, y);
    }
};

namespace Extensions::ArrayExts {

// `std::type_identity_t` keeps `a` out of deduction, so the array alone decides `A` and the
// argument converts to it.
template <class A>
std::vector<A> addOne(std::vector<A> array, std::type_identity_t<A> a) {
    array.push_back(std::move(a));
    return array;
}

// The fold appends the others in argument order: {1} with {2, 3} and {4} gives {1, 2, 3, 4}.
template <class A, class... Others>
std::vector<A> concat(std::vector<A> array, const Others&... others) {
    (array.insert(array.end(), others.begin(), others.end()), ...);
    return array;
}

template <class A>
std::vector<A> clone(const std::vector<A>& array) {
    return array;
}

template <Iterable R>
bool contains(const R& array, const ElementOf<R>& a) {
    return std::any_of(array.begin(), array.end(), [&](const ElementOf<R>& item) { return equals(item, a); });
}

template <Iterable R>
void fill(R& array, const ElementOf<R>& a) {
    std::fill(array.begin(), array.end(), a);
}

/// The lengths must be equal.
template <Iterable Target, Iterable Source>
void setValues(Target& target, const Source& source) {
    // `std::copy` does not look at the end of the target, so a longer source would write past it.
    if (target.size() != source.size()) {
        fail<ArgumentException>("target size {0} does not match source size {1}", target.size(), source.size());
    }
    std::copy(source.begin(), source.end(), target.begin());
}

/// The last `shiftBy` places keep their values.
template <Iterable R>
void shiftLeft(R& array, std::uint32_t shiftBy) {
    // A shift by the full size is refused too, and so is a shift by 0 of an empty array.
    if (shiftBy >= array.size()) {
        throw ArgumentException(
            format("Can't shift array elements by {0} when array size is {1}!", shiftBy, array.size()), "shiftBy");
    }
    // Going upwards reads each element before it is overwritten: {1, 2, 3, 4} shifted by 1 becomes
    // {2, 3, 4, 4}.
    for (std::size_t i = shiftBy; i < array.size(); ++i) array[i - shiftBy] = array[i];
}

/// A copy without that element.
template <class A>
[[nodiscard]] std::vector<A> removeAt(std::vector<A> source, int index) {
    if (!exts::ICollectionExts::indexValid(source, index)) {
        throw ArgumentOutOfRangeException(format("index out of range, length = {0}", source.size()), "index",
                                          toText(index));
    }
    source.erase(source.begin() + index);
    return source;
}

/// In place: the later elements move up, and the last place is refilled.
template <Iterable R>
void removeAt(R& array, int index, ElementOf<R> replaceLastElementWith) {
    // A bad index throws here, before anything moves. `std::move` then returns the place behind
    // the last element it moved, which is the one to refill: {1, 2, 3} without index 0, refilled
    // with 9, becomes {2, 3, 9}.
    const auto removed = array.begin() + checkIndex(index, array.size());
    *std::move(removed + 1, array.end(), removed) = std::move(replaceLastElementWith);
}

template <Iterable R, class Mapper>
auto toImmutable(const R& source, Mapper&& mapper) {
    return ImmutableArray<HeldResult<Mapper, const ElementOf<R>&>>(exts::ArrayExts::map(source, mapper));
}

} // namespace Extensions::ArrayExts

namespace Utilities::ArrayUtils {

template <class A>
const std::vector<A>& ensureNotNull(const std::vector<A>* array) {
    // The result refers to the caller's vector, or to one shared empty vector for null, so it must
    // not outlive the former.
    return array ? *array : EmptyArray<A>::_;
}

} // namespace Utilities::ArrayUtils

namespace ImmutableArrayUnsafe {

template <class A>
ImmutableArray<A> createByMove(std::vector<A>&& array) {
    return ImmutableArray<A>(std::move(array));
}

template <class A>
const std::vector<A>& internalArray(const ImmutableArray<A>& array) {
    return array.items();
}

} // namespace ImmutableArrayUnsafe

namespace ImmutableListExts {

/// The same list for an empty option.
template <class A>
ImmutableList<A> Add(const ImmutableList<A>& list, const Option<A>& maybeA) {
    return maybeA ? list.add(maybeA.get()) : list;
}

} // namespace ImmutableListExts
} // namespace qel::lib
