/*
 * Moves integers to and from big-endian bytes through two templates, write and read, which the
 * exported functions apply to one width each. The range check comes before the first byte is
 * touched, so a bad offset leaves the buffer as it was. The stream overload fills a four-byte
 * array the same way and then puts it out byte by byte.
 */
#include "core/binary/binary_utils.h"

#include <algorithm>
#include <array>
#include <ostream>

#include "core/numbers.h"

namespace qel::lib::BinaryUtils {
namespace {

template <class Integer>
void write(std::span<std::uint8_t> buffer, Integer value, std::int32_t offset) {
    checkByteRange(offset, sizeof(Integer), buffer.size());
    for (std::size_t i = 0; i < sizeof(Integer); ++i) {
        // The highest byte goes first: for four bytes the shifts are 24, 16, 8 and 0.
        buffer[offset + i] = static_cast<std::uint8_t>(value >> (8 * (sizeof(Integer) - 1 - i)));
    }
}

template <class Integer>
Integer read(ByteSpan data, std::int32_t offset) {
    std::uint64_t bits = 0;
    for (const auto byte : bytesAt(data, offset, sizeof(Integer))) bits = bits << 8 | byte;
    return static_cast<Integer>(bits);
}

} // namespace

bool ensureSpace(Bytes& buffer, std::int32_t neededSize, std::int32_t factor) {
    if (std::ssize(buffer) >= neededSize) return false;
    // With 10 bytes and a factor of 2, needing 15 gives 20 and needing 50 gives 50. A product that
    // wraps to a negative number loses to neededSize.
    buffer.resize(std::max(neededSize, wrappingMul(factor, static_cast<std::int32_t>(buffer.size()))));
    return true;
}

void WriteIntBigEndian(std::ostream& stream, std::int32_t i) {
    std::array<std::uint8_t, 4> bytes{};
    write(bytes, i, 0);
    for (const auto byte : bytes) stream.put(static_cast<char>(byte));
}

void WriteIntBigEndian(std::span<std::uint8_t> writeBuffer, std::int32_t i, std::int32_t offset) {
    write(writeBuffer, i, offset);
}

void WriteLongBigEndian(std::span<std::uint8_t> writeBuffer, std::int64_t i, std::int32_t offset) {
    write(writeBuffer, i, offset);
}

void WriteUShortBigEndian(std::span<std::uint8_t> writeBuffer, std::uint16_t s, std::int32_t offset) {
    write(writeBuffer, s, offset);
}

std::int32_t ReadIntBigEndian(ByteSpan data, std::int32_t offset) { return read<std::int32_t>(data, offset); }

std::uint16_t ReadUShortBigEndian(ByteSpan data, std::int32_t offset) { return read<std::uint16_t>(data, offset); }

} // namespace qel::lib::BinaryUtils
