/*
 * Pairs a function with its inverse so that both can be passed, reversed and compared as one
 * value, with a ready pair for bytes and text.
 */
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "core/equality.h"
#include "core/functional/delegate.h"

namespace qel::lib {

/// A conversion and its inverse.
template <class A = void, class B = void>
struct BiMapper {
    Delegate<B(const A&)> map;
    Delegate<A(const B&)> comap;

    static BiMapper a(Delegate<B(const A&)> map, Delegate<A(const B&)> comap) { return {map, comap}; }

    BiMapper<B, A> reverse() const { return {comap, map}; }

    // Follows delegate equality: copies of one mapper are equal, but mappers made from separately
    // wrapped lambdas differ, even if the lambdas do the same.
    bool operator==(const BiMapper&) const = default;
    std::int32_t GetHashCode() const { return combineHash(hashOf(map), hashOf(comap)); }
};

enum class Encoding;

template <>
struct BiMapper<> {
    using BytesAsText = BiMapper<std::vector<std::uint8_t>, std::string>;

    /// UTF-8.
    static const Encoding defaultEncoding;

    static BytesAsText byteArrString(Encoding encoding = defaultEncoding);
    static BytesAsText utf8ByteArrString() { return byteArrString(); }
};

} // namespace qel::lib
