/*
 * Keeps entries in a vector in order of addition and finds them through chains of slot numbers. A
 * lookup hashes the key, follows the chain of its bucket and compares keys only where the full
 * hash agrees. An entry and its link carry the same slot number, so whatever adds, drops or
 * renumbers slots must do so on both sides. Removal only empties a slot; a later addition may
 * close the gaps. `version_` rises on additions, clears and swaps, and an iterator checks it
 * before it steps.
 */
#pragma once

#include <cstdint>
#include <iterator>
#include <optional>
#include <vector>

#include "core/collections/range.h"
#include "core/comparers/comparer.h"
#include "core/equality.h"

namespace qel::lib::detail {

/// Finds the slots that have a given hash. Slots are numbered in the order of their addition.
class HashChains {
public:
    static constexpr int noSlot = -1;

    int first(std::int32_t hash) const { return buckets_.empty() ? noSlot : buckets_[bucketOf(hash)]; }
    int next(int slot) const { return links_[slot].next; }
    std::int32_t hashAt(int slot) const { return links_[slot].hash; }
    std::size_t size() const { return count_; }

    /// Whether removed slots outnumber the live ones enough to be worth closing up.
    bool wantsCompacting() const { return links_.size() > 2 * count_ + 8; }

    void append(std::int32_t hash);
    void remove(int slot);
    /// Renumbers the live slots from 0, in order.
    void compact();
    void clear();

private:
    // Stands in `Link::next` for a slot taken off its chain; `noSlot` there only means the end of
    // a chain.
    static constexpr int removed = -2;

    struct Link {
        std::int32_t hash;
        int next;
    };

    std::size_t bucketOf(std::int32_t hash) const {
        // The mask needs a power of two: 8 buckets give the mask 7. With no buckets it would not
        // limit the index at all, hence the check in `first`. Bits from the upper half of the
        // product depend on the whole hash, so hashes that differ only in high bits can still
        // part.
        return (static_cast<std::uint32_t>(hash) * 0x9E3779B97F4A7C15u >> 32) & (buckets_.size() - 1);
    }
    void link(int slot);
    void relink(std::size_t bucketCount);

    std::vector<int> buckets_;
    std::vector<Link> links_;
    std::size_t count_ = 0;
};

/// What `Dictionary` and `HashSet` share: entries in insertion order. A walk survives removals; an addition makes
/// its next step throw, and moves the entries.
template <class Key, class Entry>
class HashTable {
public:
    // Stands on a live entry or at the end; `settle` skips the emptied slots.
    template <class Table, class Value>
    class Iterator {
    public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = Entry;
        using difference_type = std::ptrdiff_t;
        using pointer = Value*;
        using reference = Value&;

        Iterator() = default;
        Iterator(Table* table, std::size_t slot) : table_(table), slot_(slot), version_(table->version_) { settle(); }

        Value& operator*() const { return *table_->entries_[slot_]; }
        Value* operator->() const { return &**this; }
        // Slots alone decide. A removal leaves `entries_.size()` as it is, so an end taken before
        // it still matches.
        bool operator==(const Iterator& other) const { return slot_ == other.slot_; }

        Iterator& operator++() {
            if (version_ != table_->version_) failChangedDuringWalk();
            ++slot_;
            settle();
            return *this;
        }

        Iterator operator++(int) {
            Iterator before = *this;
            ++*this;
            return before;
        }

    private:
        void settle() {
            while (slot_ < table_->entries_.size() && !table_->entries_[slot_]) ++slot_;
        }

        Table* table_ = nullptr;
        std::size_t slot_ = 0;
        std::uint32_t version_ = 0;
    };

    using value_type = Entry;
    using const_iterator = Iterator<const HashTable, const Entry>;

    HashTable() = default;
    explicit HashTable(EqComparerPtr<Key> comparer) : comparer_(std::move(comparer)) {}
    HashTable(const HashTable&) = default;
    // The members start out empty, so `other` is left empty and without a comparer.
    HashTable(HashTable&& other) noexcept { swap(other); }

    HashTable& operator=(HashTable other) noexcept {
        swap(other);
        return *this;
    }

    std::size_t size() const { return chains_.size(); }
    bool empty() const { return size() == 0; }

    /// Null when keys are compared by `equals` and `hashOf`.
    const EqComparerPtr<Key>& comparer() const { return comparer_; }

    const_iterator begin() const { return {this, 0}; }
    const_iterator end() const { return {this, entries_.size()}; }

    // Makes room for entries only; the buckets still grow as slots are added.
    void reserve(std::size_t capacity) { entries_.reserve(capacity); }

    // `key` is not read after the lookup, so it may refer to the entry that is removed.
    bool remove(const Key& key) {
        const int slot = slotOf(key);
        if (slot == HashChains::noSlot) return false;
        chains_.remove(slot);
        // The entry dies last, so that its destructor finds the table in order.
        [[maybe_unused]] const Entry dying = std::move(*entries_[slot]);
        entries_[slot].reset();
        return true;
    }

    void clear() {
        chains_.clear();
        entries_.clear();
        ++version_;
    }

protected:
    const Entry* findEntry(const Key& key) const {
        const int slot = slotOf(key);
        return slot == HashChains::noSlot ? nullptr : &*entries_[slot];
    }

    /// The key must be new.
    Entry& append(Entry entry) {
        // Hashed before anything changes, so a hash function that throws leaves the table as it
        // was.
        const std::int32_t hash = hashKey(keyOf(entry));
        if (chains_.wantsCompacting()) {
            // Both sides drop the same slots and keep the order, so their numbers still agree.
            // With 3 live entries this happens once there are 15 slots, the first count above 2 *
            // 3 + 8.
            std::erase_if(entries_, [](const auto& slot) { return !slot; });
            chains_.compact();
        }
        entries_.emplace_back(std::move(entry));
        chains_.append(hash);
        ++version_;
        return *entries_.back();
    }

    Iterator<HashTable, Entry> mutableBegin() { return {this, 0}; }
    Iterator<HashTable, Entry> mutableEnd() { return {this, entries_.size()}; }

private:
    static const Key& keyOf(const Entry& entry) {
        // In a set the entry is its own key.
        if constexpr (std::is_same_v<Key, Entry>) {
            return entry;
        } else {
            return entry.Key;
        }
    }

    std::int32_t hashKey(const Key& key) const {
        static_assert(Hashable<Key>, "A key needs a GetHashCode.");
        return comparer_ ? comparer_->GetHashCode(key) : hashOf(key);
    }

    int slotOf(const Key& key) const {
        const std::int32_t hash = hashKey(key);
        int slot = chains_.first(hash);
        for (; slot != HashChains::noSlot; slot = chains_.next(slot)) {
            // Different hashes can share a bucket; this spares a key comparison.
            if (chains_.hashAt(slot) != hash) continue;
            // The slot is surely filled, since removed ones are on no chain.
            const Key& held = keyOf(*entries_[slot]);
            if (comparer_ ? comparer_->Equals(held, key) : equals(held, key)) break;
        }
        return slot;
    }

    void swap(HashTable& other) noexcept {
        std::swap(chains_, other.chains_);
        entries_.swap(other.entries_);
        comparer_.swap(other.comparer_);
        // Walks over either table now face other entries, so both must stop.
        ++version_;
        ++other.version_;
    }

    HashChains chains_;
    // An empty optional is a removed slot.
    std::vector<std::optional<Entry>> entries_;
    EqComparerPtr<Key> comparer_;
    std::uint32_t version_ = 0;
};

} // namespace qel::lib::detail
