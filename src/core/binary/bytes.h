#pragma once

#include <cstdint>
#include <span>
#include <type_traits>
#include <vector>

namespace qel::lib {

using Bytes = std::vector<std::uint8_t>;
using ByteSpan = std::span<const std::uint8_t>;

/// Throws `IndexOutOfRangeException` unless `count` bytes from `offset` lie within `size`.
void checkByteRange(std::int64_t offset, std::int64_t count, std::size_t size);

/// The `count` bytes at `offset`; throws when they are not all there.
inline ByteSpan bytesAt(ByteSpan data, std::int64_t offset, std::int64_t count) {
    checkByteRange(offset, count, data.size());
    return data.subspan(static_cast<std::size_t>(offset), static_cast<std::size_t>(count));
}

/// Throws when the bytes are not all there.
template <class Integer>
Integer readLittleEndian(ByteSpan data, std::int64_t offset) {
    const auto bytes = bytesAt(data, offset, sizeof(Integer));
    std::uint64_t bits = 0;
    for (std::size_t i = 0; i < sizeof(Integer); ++i) bits |= std::uint64_t{bytes[i]} << (8 * i);
    return static_cast<Integer>(bits);
}

template <class Integer>
Bytes littleEndianBytes(Integer value) {
    Bytes bytes(sizeof(Integer));
    for (std::size_t i = 0; i < sizeof(Integer); ++i) bytes[i] = static_cast<std::uint8_t>(value >> (8 * i));
    return bytes;
}

} // namespace qel::lib
