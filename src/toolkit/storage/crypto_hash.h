/*
 * Holds a digest together with the algorithm that made it, so equal bytes of different kinds do
 * not compare equal.
 */
#pragma once

#include "core/exts/encodings.h"
#include "toolkit/base.h"

namespace vrk::Cryptography {

struct CryptoHash {
    enum class Kind : std::uint8_t { MD5, SHA1, SHA256 };
    QEL_NESTED_ENUM_NAMES(Kind, MD5, SHA1, SHA256)

    Bytes bytes;
    Kind kind{};

    /// Safe on any thread.
    static CryptoHash calculate(ByteSpan data, Kind kind);
    // The encoding decides the bytes that are hashed, so the same text can give different digests.
    static CryptoHash calculate(std::string_view text, Kind kind, Encoding encoding = Encoding::Utf8) {
        return calculate(EncodingExts::GetBytes(encoding, text), kind);
    }

    // Hexadecimal digits, two for each byte: 32 for MD5, 40 for SHA1.
    static int stringLength_(Kind kind);
    int stringLength() const { return stringLength_(kind); }
    /// Lower-case hexadecimal.
    std::string asString() const;
    std::string ToString() const { return format("{0}[{1}, {2}]", "CryptoHash", kind, asString()); }

    bool operator==(const CryptoHash&) const = default;
    std::int32_t GetHashCode() const { return combineHash(hashOf(asString()), static_cast<int>(kind)); }
};

} // namespace vrk::Cryptography
