#include "platform/lockstep/physics/dynamics/key_sort.h"

#include <algorithm>
#include <random>

#include <gtest/gtest.h>

namespace lockstep::test {
namespace {

/// Keys of either sign with many ties, and each item's index, so that a tie out of order shows.
std::vector<std::pair<int64_t, size_t>> keysOf(size_t count, int64_t spread, uint32_t seed) {
    std::mt19937_64 random(seed);
    std::uniform_int_distribution<int64_t> key(-spread, spread);
    std::vector<std::pair<int64_t, size_t>> items;
    for (size_t i = 0; i < count; ++i) items.emplace_back(key(random), i);
    return items;
}

TEST(KeySort, OrdersAsAComparisonSortAndKeepsTies) {
    struct Case {
        size_t count;
        int64_t spread;
    };
    // Below and above the size at which it starts to count; keys in a few values, in 3 bytes and in all 8.
    for (const auto& [count, spread] : {Case{0, 5}, Case{1, 5}, Case{47, 3}, Case{48, 3}, Case{300, 2},
                                        Case{1000, 1 << 22}, Case{1000, INT64_MAX}, Case{3000, 0}}) {
        auto items = keysOf(count, spread, static_cast<uint32_t>(count));
        auto expected = items;
        std::sort(expected.begin(), expected.end());
        std::vector<std::pair<int64_t, size_t>> scratch;
        sortByKey(items, scratch, [](const auto& item) { return orderedKey(item.first); });
        EXPECT_EQ(items, expected) << count << " items within " << spread;
    }
}

TEST(KeySort, OrderedKeysKeepTheOrderOfSignedValues) {
    const std::vector<int64_t> values{INT64_MIN, -65536, -1, 0, 1, 65536, INT64_MAX};
    for (size_t i = 1; i < values.size(); ++i) EXPECT_LT(orderedKey(values[i - 1]), orderedKey(values[i]));
}

} // namespace
} // namespace lockstep::test
