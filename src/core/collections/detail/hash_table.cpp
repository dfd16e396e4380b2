/*
 * Chains slots by bucket, newest first, while `links_` stays in order of addition; a removed slot
 * keeps its number until `compact` or `clear`.
 */
#include "core/collections/detail/hash_table.h"

#include <algorithm>

namespace qel::lib::detail {

void HashChains::append(std::int32_t hash) {
    constexpr std::size_t fewestBuckets = 8;
    // Buckets go 8, 16, 32: `bucketOf` masks, so it needs powers of two.
    if (count_ >= buckets_.size()) relink(std::max(fewestBuckets, 2 * buckets_.size()));
    links_.push_back({hash, noSlot});
    link(static_cast<int>(links_.size() - 1));
    ++count_;
}

void HashChains::remove(int slot) {
    // The slot must be live, as the walk ends only on finding it.
    int* from = &buckets_[bucketOf(links_[slot].hash)];
    while (*from != slot) from = &links_[*from].next;
    *from = links_[slot].next;
    links_[slot].next = removed;
    --count_;
}

void HashChains::compact() {
    std::erase_if(links_, [](const Link& link) { return link.next == removed; });
    // Slot numbers shifted, so the chains are built anew.
    relink(buckets_.size());
}

void HashChains::clear() {
    links_.clear();
    count_ = 0;
    relink(buckets_.size());
}

void HashChains::link(int slot) {
    int& head = buckets_[bucketOf(links_[slot].hash)];
    links_[slot].next = head;
    head = slot;
}

void HashChains::relink(std::size_t bucketCount) {
    buckets_.assign(bucketCount, noSlot);
    for (std::size_t slot = 0; slot < links_.size(); ++slot) {
        if (links_[slot].next != removed) link(static_cast<int>(slot));
    }
}

} // namespace qel::lib::detail
