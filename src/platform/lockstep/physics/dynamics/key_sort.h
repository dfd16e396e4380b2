#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <utility>
#include <vector>

namespace lockstep {

/// As an unsigned key, in the same order.
constexpr uint64_t orderedKey(int64_t value) { return static_cast<uint64_t>(value) ^ (uint64_t{1} << 63); }

/// Sorts `items` by `key(item)`, an unsigned 64-bit number, keeping items of equal keys in their order. A radix sort:
/// the step sorts a few thousand items several times, where comparing takes several times as long. `scratch` is
/// working memory, and the two may swap their storage.
template <class T, class Key>
void sortByKey(std::vector<T>& items, std::vector<T>& scratch, Key key) {
    // Below this, counting costs more than it saves.
    constexpr size_t fewest = 48;
    constexpr int digitBits = 8;
    constexpr size_t buckets = size_t{1} << digitBits;

    const size_t count = items.size();
    if (count < fewest) {
        for (size_t i = 1; i < count; ++i) {
            T item = std::move(items[i]);
            const uint64_t own = key(item);
            size_t j = i;
            for (; j > 0 && key(items[j - 1]) > own; --j) items[j] = std::move(items[j - 1]);
            items[j] = std::move(item);
        }
        return;
    }

    // Sorted by their distance from the least key, so that only the digits of the range need a pass: in the step 3
    // of the 8.
    uint64_t least = key(items[0]);
    uint64_t most = least;
    for (const T& item : items) {
        const uint64_t own = key(item);
        least = std::min(least, own);
        most = std::max(most, own);
    }
    scratch.resize(count);
    std::array<uint32_t, buckets> starts;
    for (int shift = 0; shift < 64 && (most - least) >> shift != 0; shift += digitBits) {
        starts.fill(0);
        for (const T& item : items) ++starts[(key(item) - least) >> shift & (buckets - 1)];
        uint32_t start = 0;
        for (uint32_t& bucket : starts) start += std::exchange(bucket, start);
        for (T& item : items) scratch[starts[(key(item) - least) >> shift & (buckets - 1)]++] = std::move(item);
        items.swap(scratch);
    }
}

} // namespace lockstep
