/*
 * Converts between a GUID's stored bytes and two 64-bit halves: bytes 0 to 7 make the first, 8 to
 * 15 the second, and `guid` writes them back in that order.
 */
#include "core/data/serializable_guid.h"

#include <algorithm>

#include "core/binary/bytes.h"

namespace qel::lib {

SerializableGUID::SerializableGUID(const Guid& guid)
    : long1_(readLittleEndian<std::uint64_t>(guid.toByteArray(), 0)),
      long2_(readLittleEndian<std::uint64_t>(guid.toByteArray(), sizeof long1_)) {}

Guid SerializableGUID::guid() const {
    Guid::Bytes stored;
    std::ranges::copy(littleEndianBytes(long1_), stored.begin());
    std::ranges::copy(littleEndianBytes(long2_), stored.begin() + sizeof long1_);
    return Guid::fromByteArray(stored);
}

} // namespace qel::lib
