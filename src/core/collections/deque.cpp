/*
 * Supplies the parts of the ring buffer that do not depend on the element type: rounding a
 * capacity up to a power of two, and the checks that throw before the template touches its
 * elements. None of the checks changes any state.
 */
#include "core/collections/deque.h"

#include <bit>

namespace qel::lib {

int Utility::ClosestPowerOfTwoGreaterThan(int x) {
    // 20 gives 32, while 16 stays 16.
    return x <= 0 ? 0 : static_cast<int>(std::bit_ceil(static_cast<unsigned>(x)));
}

namespace detail {

int DequeRing::checkInitialCapacity(int capacity) {
    if (capacity < 0) throw ArgumentOutOfRangeException("capacity is less than 0.", "capacity");
    return capacity;
}

void DequeRing::checkCapacity(int value) const {
    // The largest power of two that an int can hold; rounding up anything above it would give
    // 2^31, which does not fit.
    constexpr int largest = 1 << 30;
    if (value < 0) throw ArgumentOutOfRangeException("Capacity is less than 0.", "value");
    if (value > largest) throw ArgumentOutOfRangeException("Capacity is too large.", "value");
    if (value < count_) throw InvalidOperationException("Capacity cannot be set to a value less than Count");
}

void DequeRing::checkArgumentsOutOfRange(int length, int offset, int count) {
    if (offset < 0) throw ArgumentOutOfRangeException("Invalid offset " + toText(offset), "offset");
    if (count < 0) throw ArgumentOutOfRangeException("Invalid count " + toText(count), "count");
    // Subtracting cannot overflow once offset is known not to be negative, whereas offset + count
    // could. Length 5, offset 3 and count 3 fail, since 2 < 3.
    if (length - offset < count) {
        fail<ArgumentException>("Invalid offset ({0}) or count + ({1}) for source length {2}", offset, count, length);
    }
}

void DequeRing::checkNotEmpty() const {
    if (IsEmpty()) throw InvalidOperationException("The Deque is empty");
}

void DequeRing::checkRange(int index, int count) const {
    checkNotEmpty();
    checkCount(count, "count");
    if (index < 0 || count_ - count < index) failIndex(index);
}

void DequeRing::failIndex(int index) {
    throw IndexOutOfRangeException(index < 0 ? "The supplied index is less than 0"
                                             : "The supplied index is greater than the Count");
}

} // namespace detail
} // namespace qel::lib
