#pragma once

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
    constexpr int digits = 64 / digitBits;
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

    std::array<std::array<uint32_t, buckets>, digits> counts{};
    for (const T& item : items) {
        const uint64_t own = key(item);
        for (int digit = 0; digit < digits; ++digit) ++counts[digit][own >> (digit * digitBits) & (buckets - 1)];
    }
    scratch.resize(count);
    for (int digit = 0; digit < digits; ++digit) {
        auto& starts = counts[digit];
        const uint64_t shared = key(items[0]) >> (digit * digitBits) & (buckets - 1);
        // Every item has this digit, so this pass would not move any.
        if (starts[shared] == count) continue;
        uint32_t start = 0;
        for (uint32_t& bucket : starts) start += std::exchange(bucket, start);
        for (T& item : items) scratch[starts[key(item) >> (digit * digitBits) & (buckets - 1)]++] = std::move(item);
        items.swap(scratch);
    }
}

} // namespace lockstep
