/*
 * Wraps OpenSSL's hashing and random bytes so that failure throws instead of returning a code, and
 * reverses part of a buffer after checking both its ends.
 */
#include "sim/values/byte_tools.h"

#include <algorithm>

#include <openssl/rand.h>
#include <openssl/sha.h>

namespace detrix {

Sha256Digest CryptoHash::sha256(std::span<const std::uint8_t> bytes) {
    Sha256Digest digest;
    if (!SHA256(bytes.data(), bytes.size(), digest.data())) fail("SHA-256 is not available");
    return digest;
}

void CryptoHash::fillRandom(std::span<std::uint8_t> bytes) {
    if (RAND_bytes(bytes.data(), static_cast<int>(bytes.size())) != 1) fail("The system gives no random bytes");
}

void ByteReverser::reverse(std::span<std::uint8_t> buffer, std::int32_t startIndex, std::int32_t count) {
    if (count <= 0) return;
    // Worked out in 64 bits, so that a large start and count can't wrap past the check.
    checkIndex(std::int64_t{startIndex} + count - 1, buffer.size());
    const auto first = buffer.begin() + static_cast<std::ptrdiff_t>(checkIndex(startIndex, buffer.size()));
    std::reverse(first, first + count);
}

} // namespace detrix
