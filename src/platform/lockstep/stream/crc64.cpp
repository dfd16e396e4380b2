/*
 * Computes a CRC-64 sixteen bytes at a time from tables built at compile time, then finishes the
 * tail byte by byte. Both ways give the same result, so data may be split anywhere between calls.
 */
#include "platform/lockstep/stream/crc64.h"

#include <bit>
#include <cstring>

namespace lockstep {
namespace {

// `foldWord` takes the lowest byte of a loaded word for the first one in memory.
static_assert(std::endian::native == std::endian::little);

constexpr std::uint64_t reflectedPolynomial = 0x95AC9329AC4BC9B5;

/// `entries[k][b]` is the CRC of the byte `b` followed by `k` zero bytes, so that 16 bytes can be taken at once.
struct Tables {
    std::uint64_t entries[16][256];
};

constexpr Tables makeTables() {
    Tables tables{};
    for (unsigned byte = 0; byte < 256; ++byte) {
        std::uint64_t crc = byte;
        for (int bit = 0; bit < 8; ++bit) crc = (crc >> 1) ^ (crc & 1 ? reflectedPolynomial : 0);
        tables.entries[0][byte] = crc;
    }
    for (int zeros = 1; zeros < 16; ++zeros) {
        for (unsigned byte = 0; byte < 256; ++byte) {
            const auto shorter = tables.entries[zeros - 1][byte];
            // Appends one zero byte to the shorter case: the low byte goes through the plain table
            // and the rest moves down.
            tables.entries[zeros][byte] = tables.entries[0][shorter & 0xFF] ^ (shorter >> 8);
        }
    }
    return tables;
}

constexpr Tables tables = makeTables();

std::uint64_t foldWord(std::uint64_t word, const std::uint64_t (*table)[256]) {
    // The first byte has seven more behind it in the word, hence table 7; the last has none.
    return table[7][word & 0xFF] ^ table[6][(word >> 8) & 0xFF] ^ table[5][(word >> 16) & 0xFF] ^
           table[4][(word >> 24) & 0xFF] ^ table[3][(word >> 32) & 0xFF] ^ table[2][(word >> 40) & 0xFF] ^
           table[1][(word >> 48) & 0xFF] ^ table[0][word >> 56];
}

} // namespace

std::uint64_t crc64(const void* data, std::size_t size, std::uint64_t crc) {
    const auto* bytes = static_cast<const std::uint8_t*>(data);
    for (; size >= 16; size -= 16, bytes += 16) {
        std::uint64_t words[2];
        std::memcpy(words, bytes, sizeof words);
        // The first word has eight further bytes after it, so its tables start at 8 and its first
        // byte uses 15. The running CRC reaches only those first eight bytes.
        crc = foldWord(words[0] ^ crc, tables.entries + 8) ^ foldWord(words[1], tables.entries);
    }
    for (; size > 0; --size, ++bytes) crc = tables.entries[0][(crc ^ *bytes) & 0xFF] ^ (crc >> 8);
    return crc;
}

} // namespace lockstep
