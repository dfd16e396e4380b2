#pragma once

#include <iosfwd>

#include "core/binary/bytes.h"

/// Big-endian integers, as the network streams and replay records hold them. An offset that leaves the buffer throws
/// `IndexOutOfRangeException` and changes nothing.
namespace qel::lib::BinaryUtils {

/// Grows a buffer shorter than `neededSize` to that or to `factor` times its length, and tells whether it did.
bool ensureSpace(Bytes& buffer, std::int32_t neededSize, std::int32_t factor);

void WriteIntBigEndian(std::ostream& stream, std::int32_t i);
void WriteIntBigEndian(std::span<std::uint8_t> writeBuffer, std::int32_t i, std::int32_t offset);
void WriteLongBigEndian(std::span<std::uint8_t> writeBuffer, std::int64_t i, std::int32_t offset);
void WriteUShortBigEndian(std::span<std::uint8_t> writeBuffer, std::uint16_t s, std::int32_t offset);
std::int32_t ReadIntBigEndian(ByteSpan data, std::int32_t offset);
std::uint16_t ReadUShortBigEndian(ByteSpan data, std::int32_t offset);

} // namespace qel::lib::BinaryUtils
