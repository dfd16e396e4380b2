/*
 * Sorts connection segments into equal-width columns across x, so that a lookup reads one slice
 * instead of every segment. `build` counts, sums, then fills, leaving `first` as offsets into
 * `listed`; the lookups depend on both and find nothing unless a build has succeeded.
 */
#include "sim/bots/connection_segments.h"

#include <algorithm>

#include "platform/lockstep/math/fp_math.h"

namespace detrix {

ConnectionSegment ConnectionSegment::between(FPVector2 from, FPVector2 to, int16_t connectionIdx) {
    return {from, to, FPVector2(FPMath::min(from.x, to.x), FPMath::min(from.y, to.y)),
            FPVector2(FPMath::max(from.x, to.x), FPMath::max(from.y, to.y)), connectionIdx};
}

bool SegmentColumns::build(std::span<const ConnectionSegment> segments, FP reach) {
    first.clear();
    listed.clear();
    if (segments.empty() || reach.raw >= smallRaw) return false;
    int64_t right = left = segments.front().min.x.raw;
    for (const ConnectionSegment& segment : segments) {
        if (!isSmall(segment.min) || !isSmall(segment.max)) return false;
        left = std::min(left, segment.min.x.raw);
        right = std::max(right, segment.max.x.raw);
    }
    this->reach = reach.raw;
    left -= this->reach;
    right += this->reach;
    // Few enough that most segments lie in one or two.
    const auto count = static_cast<int64_t>(std::clamp<size_t>(segments.size() / 16, 1, 64));
    // The added 1 keeps the rightmost edge inside the last column: a raw span of 100 in one column
    // gives width 101, and 100 / 101 is 0.
    width = (right - left) / count + 1;
    // Counts go one place further on, so that the running sum yields starts: counts 2, 0, 3 become
    // 0, 2, 2, 5.
    first.assign(static_cast<size_t>(count) + 1, 0);
    for (const ConnectionSegment& segment : segments)
        for (int64_t column = columnOf(segment.min.x.raw - this->reach);
             column <= columnOf(segment.max.x.raw + this->reach); ++column)
            ++first[static_cast<size_t>(column) + 1];
    for (size_t column = 1; column < first.size(); ++column) first[column] += first[column - 1];
    listed.resize(static_cast<size_t>(first.back()));
    std::vector<int32_t>& next = filled;
    // Write cursors are a copy, since `first` must keep the starts.
    next.assign(first.begin(), first.end() - 1);
    for (size_t index = 0; index < segments.size(); ++index)
        for (int64_t column = columnOf(segments[index].min.x.raw - this->reach);
             column <= columnOf(segments[index].max.x.raw + this->reach); ++column)
            listed[static_cast<size_t>(next[static_cast<size_t>(column)]++)] = static_cast<int32_t>(index);
    return true;
}

} // namespace detrix
