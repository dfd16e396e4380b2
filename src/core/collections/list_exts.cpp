#include "core/collections/list_exts.h"

namespace qel::lib::detail {

void failListIndex(const std::type_info& element, int count, int index) {
    throw ArgumentOutOfRangeException(format("Index invalid for IList<{0}> (count={1}): {2}", element, count, index),
                                      "index");
}

int checkSlice(int length, int startIndex, int count) {
    constexpr const char* start = "startIndex";
    if (startIndex < 0) throw ArgumentOutOfRangeException(format("{0}({1}) < 0", start, startIndex), start);
    if (startIndex >= length) {
        throw ArgumentOutOfRangeException(format("{0}({1}) >= array length ({2})", start, startIndex, length), start);
    }
    if (count < 0) return length - startIndex;
    const std::int64_t end = std::int64_t{startIndex} + count;
    if (end > length) {
        throw ArgumentOutOfRangeException(
            format("{0}({1}) is too big (arr size: {2}, {3}={4})", "count", count, length, "endIdxExclusive", end),
            "count");
    }
    return count;
}

} // namespace qel::lib::detail
