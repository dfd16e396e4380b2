#pragma once

#include "core/collections/immutable_list.h"
#include "core/collections/sequence.h"
#include "core/values/tpl.h"

namespace qel::lib {

namespace detail {
/// From 0 to `bound` - 1, or 0 for a bound of 0; different in every run.
int unseededRandomBelow(int bound);
} // namespace detail

/// An endless rotation in which each cycle holds every item as often as its count, spread over the cycle.
template <class A>
class CarouselEmitter {
public:
    /// Takes pairs of an item and its count; a count below 1 drops the item.
    template <Iterable R>
    explicit CarouselEmitter(const R& itemsWithCounts)
        : itemsWithCounts_(toImmutableArray(itemsWithCounts).removeAll([](const auto& pair) { return pair._2 <= 0; })) {
        for (const auto& pair : itemsWithCounts_) {
            totalCount_ = saturatingCast<int>(static_cast<double>(totalCount_) + pair._2);
            maxCount_ = std::max(maxCount_, pair._2);
        }
    }

    int totalCount() const { return totalCount_; }
    int maxCount() const { return maxCount_; }

    Cursor<A> GetEnumerator(int skippedElements = 0) const {
        Cursor<A> cursor(Position{itemsWithCounts_, maxCount_});
        while (skippedElements-- > 0 && cursor.MoveNext()) {
        }
        return cursor;
    }

    Cursor<A> GetRandomSkipEnumerator() const { return GetEnumerator(detail::unseededRandomBelow(totalCount_)); }

    Cursor<A> begin() const { return GetEnumerator(1); }
    std::default_sentinel_t end() const { return {}; }

private:
    struct Position {
        Option<A> operator()() {
            while (passes > 0) {
                if (index == items.size()) {
                    index = 0;
                    pass = (pass + 1) % passes;
                }
                const auto& [item, count] = items[index++];
                if (count > pass) return Option<A>(item);
            }
            return None;
        }

        ImmutableArray<Tpl<A, int>> items;
        int passes;
        int pass = 0;
        std::size_t index = 0;
    };

    ImmutableArray<Tpl<A, int>> itemsWithCounts_;
    int totalCount_ = 0;
    int maxCount_ = 0;
};

} // namespace qel::lib
