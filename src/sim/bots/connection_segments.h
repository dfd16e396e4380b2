#pragma once

#include <span>
#include <vector>

#include "platform/lockstep/math/fp_vector.h"
#include "sim/base.h"

namespace detrix {

/// A waypoint connection as a segment, with the box around it that bounds how close any of its points can be.
struct ConnectionSegment {
    FPVector2 from, to, min, max;
    int16_t connectionIdx;

    static ConnectionSegment between(FPVector2 from, FPVector2 to, int16_t connectionIdx);
};

/// Within this raw size, a squared distance is exact enough that the closest point of a segment, which lies in its
/// box, is no nearer than the box.
inline constexpr int64_t smallRaw = int64_t{1} << 30;

inline bool isSmall(FPVector2 point) {
    return point.x.raw > -smallRaw && point.x.raw < smallRaw && point.y.raw > -smallRaw && point.y.raw < smallRaw;
}

/// Columns across x, each listing in order the segments whose boxes come within reach of it.
class SegmentColumns {
public:
    /// False, and lists nothing, where the segments are not all small.
    bool build(std::span<const ConnectionSegment> segments, FP reach);

    /// Every segment whose box is within reach of `x` across x, with some more.
    std::span<const int32_t> near(FP x) const {
        if (x.raw < left || columnOf(x.raw) >= std::ssize(first) - 1) return {};
        const auto column = static_cast<size_t>(columnOf(x.raw));
        return std::span(listed).subspan(static_cast<size_t>(first[column]),
                                         static_cast<size_t>(first[column + 1] - first[column]));
    }

    /// Calls `visit(index)` for the segments listed in the column of `x`, then in those outward from it, the nearer
    /// side first, while `goOn(gap)` holds for `gap`, the raw distance across x below which no segment left unlisted
    /// lies. False, and visits nothing, where `x` lies in no column.
    template <class Visit, class GoOn>
    bool outward(FP x, Visit&& visit, GoOn&& goOn) const {
        if (x.raw < left || columnOf(x.raw) >= std::ssize(first) - 1) return false;
        const int64_t count = std::ssize(first) - 1;
        int64_t low = columnOf(x.raw), high = low;
        const auto visitColumn = [&](int64_t column) {
            for (int32_t at = first[static_cast<size_t>(column)]; at < first[static_cast<size_t>(column) + 1]; ++at)
                visit(listed[static_cast<size_t>(at)]);
        };
        visitColumn(low);
        // Every segment is listed in each column that its box, with the reach, overlaps.
        while (low > 0 || high < count - 1) {
            const int64_t leftGap = x.raw - (left + low * width);
            const int64_t rightGap = left + (high + 1) * width - x.raw;
            const bool leftward = low > 0 && (high == count - 1 || leftGap <= rightGap);
            if (!goOn(leftward ? leftGap : rightGap)) break;
            visitColumn(leftward ? --low : ++high);
        }
        return true;
    }

private:
    int64_t columnOf(int64_t x) const { return (x - left) / width; }

    int64_t left = 0, width = 1, reach = 0;
    std::vector<int32_t> first, listed, filled;
};

} // namespace detrix
