/*
 * Keeps elements in a circular buffer whose capacity is zero or a power of two, so a logical index
 * becomes a buffer position by adding the start offset and masking. Insertions go through openGap,
 * which grows the buffer if needed, shifts the shorter side and leaves the gap for its caller to
 * fill. Removing an element or a range goes through RemoveRange, which closes the hole from the
 * shorter side and resets the vacated slots. Changing the capacity moves the elements to a new
 * buffer, with the front at position 0.
 */
#pragma once

#include <algorithm>
#include <memory>
#include <span>

#include "core/collections/list_defaults.h"
#include "core/collections/list_exts.h"

namespace qel::lib {

namespace Utility {

/// The smallest power of two that is not below `x`; 0 for 0 and below.
int ClosestPowerOfTwoGreaterThan(int x);

/// Walks `source` only when it does not know its size.
template <Iterable R>
int Count(const R& source) {
    if constexpr (
        requires { source.size(); } || requires { source.Count(); }) {
        return countOf(source);
    } else {
        int count = 0;
        for ([[maybe_unused]] const auto& item : source) {
            // Tested before the increment, because overflowing a signed int is undefined.
            if (count == INT32_MAX) fail<OverflowException>("The sequence is too long to count.");
            ++count;
        }
        return count;
    }
}

} // namespace Utility

namespace detail {

/// The positions and the checks of a `Deque`, which do not depend on what it holds.
class DequeRing {
public:
    static constexpr int defaultCapacity = 16;

    int Count() const { return count_; }
    int Capacity() const { return capacity_; }
    bool IsEmpty() const { return count_ == 0; }
    bool IsFull() const { return count_ == capacity_; }
    bool IsReadOnly() const { return false; }

protected:
    /// -1 is the position just before the front.
    int toBufferIndex(int index) const { return (index + startOffset_) & (capacity_ - 1); }
    // Moves the front by `value` positions, wrapping either way: with capacity 16 and offset 0, -1
    // gives 15.
    void shiftStartOffset(int value) { startOffset_ = toBufferIndex(value); }

    void checkIndexOutOfRange(int index) const {
        if (index < 0 || index >= count_) failIndex(index);
    }

    static int checkInitialCapacity(int capacity);
    static void checkArgumentsOutOfRange(int length, int offset, int count);
    void checkCapacity(int value) const;
    void checkNotEmpty() const;
    void checkRange(int index, int count) const;
    [[noreturn]] static void failIndex(int index);

    int startOffset_ = 0;
    int capacity_ = 0;
    int count_ = 0;
};

} // namespace detail

/// A list in a ring buffer: constant time at both ends, and in the middle only the nearer side moves.
template <class T>
class Deque : public detail::DequeRing {
public:
    Deque() : Deque(defaultCapacity) {}
    explicit Deque(int capacity) { setCapacity(checkInitialCapacity(capacity)); }

    // Starts without room, so that the range sets the capacity in one step instead of growing from
    // the default.
    template <Iterable R>
    explicit Deque(const R& collection) : Deque(0) {
        AddBackRange(collection);
    }

    Deque(const Deque& other) : Deque(other.capacity_) { AddBackRange(other); }
    // Swapping with the fresh members leaves `other` empty with capacity 0, and it can still be
    // added to.
    Deque(Deque&& other) noexcept { swap(other); }

    // Taking `other` by value serves both copy and move assignment. A copy that throws does so
    // before this deque is touched, and self-assignment needs no test.
    Deque& operator=(Deque other) noexcept {
        swap(other);
        return *this;
    }

    /// Rounds up to a power of two.
    void setCapacity(int value) {
        checkCapacity(value);
        if (value == capacity_) return;
        const int length = Utility::ClosestPowerOfTwoGreaterThan(value);
        // Allocated before anything moves, so a failed allocation leaves the deque as it was. The
        // array holds value-initialized elements, hence T needs a default constructor.
        auto buffer = std::make_unique<T[]>(length);
        // slot still uses the old capacity and offset here, so both may change only after this
        // loop, which also unwinds any wrap-around.
        for (int i = 0; i < count_; ++i) buffer[i] = std::move(slot(i));
        buffer_ = std::move(buffer);
        capacity_ = length;
        startOffset_ = 0;
    }

    const T& Get(int index) const {
        checkIndexOutOfRange(index);
        return slot(index);
    }

    /// Valid until the next addition or removal.
    T& GetRef(int index) { return const_cast<T&>(Get(index)); }
    void Set(int index, T item) { GetRef(index) = std::move(item); }
    const T& operator[](int index) const { return Get(index); }
    T& operator[](int index) { return GetRef(index); }

    void AddFront(T item) { Insert(0, std::move(item)); }
    void AddBack(T item) { Insert(count_, std::move(item)); }
    void Add(T item) { AddBack(std::move(item)); }

    /// Grows before it checks `index`, so a refused index may leave the larger capacity behind.
    void Insert(int index, T item) {
        ensureCapacityFor(1);
        openGap(index, 1);
        slot(index) = std::move(item);
    }

    /// Inserts `count` elements of `collection` (a negative count: all the rest), starting with its `fromIndex`th.
    template <Iterable R>
    void InsertRange(int index, const R& collection, int fromIndex = 0, int count = -1) {
        // Gathered first: the collection may be this deque, or may throw half-way.
        auto items = toVector(collection);
        const int length = countOf(items);
        // A fromIndex outside the collection is left for the check below to refuse: with length 3
        // and fromIndex 5, count becomes 0 and 3 - 5 < 0 throws.
        if (count < 0) count = std::max(0, length - std::max(0, fromIndex));
        checkArgumentsOutOfRange(length, fromIndex, count);
        openGap(index, count);
        for (int i = 0; i < count; ++i) slot(index + i) = std::move(items[fromIndex + i]);
    }

    template <Iterable R>
    void AddFrontRange(const R& collection, int fromIndex = 0, int count = -1) {
        InsertRange(0, collection, fromIndex, count);
    }

    template <Iterable R>
    void AddBackRange(const R& collection, int fromIndex = 0, int count = -1) {
        InsertRange(count_, collection, fromIndex, count);
    }

    template <Iterable R>
    void AddRange(const R& collection) {
        AddBackRange(collection);
    }

    T RemoveFront() { return take(0); }
    // On an empty deque this passes -1, which take refuses before using it.
    T RemoveBack() { return take(count_ - 1); }
    void RemoveAt(int index) { RemoveRange(index, 1); }

    void RemoveRange(int index, int count) {
        // An empty deque throws even when count is 0.
        checkRange(index, count);
        if (count == 0) return;
        const int behind = count_ - index - count;
        // With 10 elements, removing 3 at index 2 leaves 5 behind, so the 2 in front move: 1 to 4,
        // then 0 to 3. Slots 0 to 2 are reset and the front advances by 3. Going from the last to
        // the first keeps unmoved elements from being overwritten.
        if (index < behind) {
            for (int i = index - 1; i >= 0; --i) slot(i + count) = std::move(slot(i));
            ClearBuffer(0, count);
            shiftStartOffset(count);
        } else {
            for (int i = index; i < index + behind; ++i) slot(i) = std::move(slot(i + count));
            ClearBuffer(index + behind, count);
        }
        count_ -= count;
    }

    bool Remove(const T& item) {
        const int index = IndexOf(item);
        if (index != -1) RemoveAt(index);
        return index != -1;
    }

    void Clear() {
        // Must come before the reset, since slot finds the elements through the old offset. The
        // capacity stays.
        ClearBuffer(0, count_);
        count_ = startOffset_ = 0;
    }

    int IndexOf(const T& item) const {
        for (int i = 0; i < count_; ++i) {
            if (equals(slot(i), item)) return i;
        }
        return -1;
    }

    bool Contains(const T& item) const { return IndexOf(item) != -1; }

    void CopyTo(std::span<T> array, int arrayIndex) const {
        checkArgumentsOutOfRange(countOf(array), arrayIndex, count_);
        for (int i = 0; i < count_; ++i) array[arrayIndex + i] = slot(i);
    }

    auto begin() const { return detail::IndexIterator(*this); }
    auto end() const { return std::default_sentinel; }

private:
    // Const, yet gives a mutable reference, because constness does not pass through the pointer.
    // It checks nothing, so callers validate the index first.
    T& slot(int index) const { return buffer_[toBufferIndex(index)]; }

    void ClearBuffer(int logicalIndex, int length) {
        // Overwriting with T{} releases what the removed elements held, which would otherwise live
        // on in the buffer.
        for (int i = 0; i < length; ++i) slot(logicalIndex + i) = T{};
    }

    void ensureCapacityFor(int numElements) {
        // Asking for one more than a full buffer holds rounds up to double the capacity, so
        // repeated single additions seldom reallocate.
        if (capacity_ < count_ + numElements) setCapacity(count_ + numElements);
    }

    void openGap(int index, int count) {
        if (index < 0 || index > count_) failIndex(index);
        if (count == 0) return;
        ensureCapacityFor(count);
        // With capacity 8, offset 0 and 5 elements, a gap of 1 at index 1 moves element 0 to slot
        // -1, which is position 7. The offset becomes 7, and slot 1 is then position 0, the gap.
        if (index < count_ - index) {
            for (int i = 0; i < index; ++i) slot(i - count) = std::move(slot(i));
            shiftStartOffset(-count);
        } else {
            // Runs from the back so that no element is overwritten before it has moved.
            for (int i = count_ - 1; i >= index; --i) slot(i + count) = std::move(slot(i));
        }
        count_ += count;
    }

    T take(int index) {
        checkNotEmpty();
        // Moved out first, because RemoveAt resets or overwrites the slot.
        T item = std::move(slot(index));
        RemoveAt(index);
        return item;
    }

    void swap(Deque& other) noexcept {
        std::swap<DequeRing>(*this, other);
        buffer_.swap(other.buffer_);
    }

    std::unique_ptr<T[]> buffer_;
};

} // namespace qel::lib
