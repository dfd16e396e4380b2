/*
 * Stores flags as bits of 32-bit words. The free functions do the work on a span of words, finding
 * the word with `wordOf` and the bit in it with `maskOf`, and `BitSet` passes them its own array.
 */
#pragma once

#include <span>

#include "sim/state/fields/field_list.h"

namespace detrix {

/// Bits in 32-bit words, lowest first. A bit outside the words throws `IndexOutOfRangeException`.
namespace BitSetUtils {

// The limit is that of the whole words, not of `Size`: a `BitSet<8>` accepts bits up to 31. Bit 37
// lies in word 1, under the mask `1 << 5`.
inline size_t wordOf(size_t wordCount, int32_t bit) { return checkIndex(bit, wordCount * 32) / 32; }
constexpr uint32_t maskOf(int32_t bit) { return uint32_t{1} << (bit & 31); }

inline bool isSet(std::span<const uint32_t> words, int32_t bit) {
    return (words[wordOf(words.size(), bit)] & maskOf(bit)) != 0;
}
inline void set(std::span<uint32_t> words, int32_t bit) { words[wordOf(words.size(), bit)] |= maskOf(bit); }
inline void clear(std::span<uint32_t> words, int32_t bit) { words[wordOf(words.size(), bit)] &= ~maskOf(bit); }
inline void toggle(std::span<uint32_t> words, int32_t bit) { words[wordOf(words.size(), bit)] ^= maskOf(bit); }
inline void set(std::span<uint32_t> words, int32_t bit, bool value) { value ? set(words, bit) : clear(words, bit); }

} // namespace BitSetUtils

/// Flags inside the frame, in whole words.
template <int32_t Size>
struct BitSet {
    static constexpr int32_t BitsSize = Size;

    // Rounded up to whole words: 8 bits take 1 word, 64 take 2.
    FixedArray<uint32_t, (Size + 31) / 32> bits;

    DETRIX_FIELDS(bits)

    bool IsSet(int32_t bit) const { return BitSetUtils::isSet(bits.elements, bit); }
    void Set(int32_t bit, bool value = true) { BitSetUtils::set(bits.elements, bit, value); }
    void Clear(int32_t bit) { BitSetUtils::clear(bits.elements, bit); }
    void Toggle(int32_t bit) { BitSetUtils::toggle(bits.elements, bit); }
    void ClearAll() { bits = {}; }

    // Compares whole words, so bits set beyond `Size` count too.
    bool operator==(const BitSet&) const = default;
};

using BitSet8 = BitSet<8>;
using BitSet32 = BitSet<32>;
using BitSet64 = BitSet<64>;
using BitSet256 = BitSet<256>;
using BitSet512 = BitSet<512>;
using BitSet1024 = BitSet<1024>;
using BitSet2048 = BitSet<2048>;
using BitSet4096 = BitSet<4096>;

} // namespace detrix
