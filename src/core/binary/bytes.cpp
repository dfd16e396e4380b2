/*
 * Checks that a byte range lies inside a buffer, comparing count with size minus offset because
 * offset plus count could overflow.
 */
#include "core/binary/bytes.h"

#include "core/text/format.h"

namespace qel::lib {

void checkByteRange(std::int64_t offset, std::int64_t count, std::size_t size) {
    if (offset >= 0 && count >= 0 && count <= static_cast<std::int64_t>(size) - offset) return;
    fail<IndexOutOfRangeException>("{0} bytes at {1} do not lie within the {2} that there are", count, offset, size);
}

} // namespace qel::lib
