#include "core/collections/list_defaults.h"

namespace qel::lib::detail {

void checkInsertIndex(int idx, int count) {
    if (idx > count) throw ArgumentOutOfRangeException("index is greater than the list size", "idx", toText(idx));
    if (idx < 0) throw ArgumentOutOfRangeException("index is lesser than 0", "idx", toText(idx));
}

int checkCopyRange(int count, std::size_t length, int targetStartIndex, int srcCopyFrom, int srcCopyCount) {
    constexpr const char* negative = "array index ({0}) is < 0";
    if (targetStartIndex < 0) throw ArgumentOutOfRangeException(format(negative, targetStartIndex), "targetStartIndex");
    if (srcCopyFrom < 0) throw ArgumentOutOfRangeException(format(negative, srcCopyFrom), "srcCopyFrom");
    if (srcCopyFrom > count) {
        throw ArgumentOutOfRangeException(format("array index ({0}) is > collection count ({1})", srcCopyFrom, count),
                                          "srcCopyFrom");
    }
    const std::int64_t end = std::int64_t{targetStartIndex} + (srcCopyCount < 0 ? count - srcCopyFrom : srcCopyCount);
    if (end > static_cast<std::int64_t>(length)) {
        fail<ArgumentException>("Target array is too small ({0}={1}, array length={2})", "targetEndIndex", end, length);
    }
    return static_cast<int>(end);
}

} // namespace qel::lib::detail
