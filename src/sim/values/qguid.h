#pragma once

#include <compare>
#include <span>

#include "sim/base.h"

namespace lockstep {
class BitStream;
}

namespace detrix {

/// The 128-bit id of a user, a bot, a character or a message.
struct QGuid {
    std::int64_t mostSigBits = 0;
    std::int64_t leastSigBits = 0;

    constexpr QGuid() = default;
    constexpr QGuid(std::int64_t mostSigBits, std::int64_t leastSigBits)
        : mostSigBits(mostSigBits), leastSigBits(leastSigBits) {}
    /// From exactly 16 bytes, big-endian.
    explicit QGuid(std::span<const std::uint8_t> data);

    /// A version-4 id from the system's random source. Never for use inside a step.
    static QGuid random();
    /// The id that stands for `name`, the same on every machine.
    static QGuid fromName(std::string_view name);

    /// Reads five hexadecimal groups joined by "-"; their lengths are not checked.
    static QGuid fromStringAllocatingThrowing(std::string_view text);
    /// False, with the zero id, for a malformed text.
    static bool tryParseAllocating(std::string_view text, QGuid& id);
    /// Reads the 22 base64 characters of the bytes, without padding.
    static QGuid fromShortStringAllocatingThrowing(std::string_view text);

    /// The `n` lowest hexadecimal digits of `value`, in lower case.
    static std::string digits(std::int64_t value, int n);
    /// The 8-4-4-4-12 form.
    std::string asString() const;
    std::string ToString() const { return asString(); }

    void Serialize(BitStream& stream);

    auto operator<=>(const QGuid&) const = default;
    /// Both halves equal.
    constexpr bool Equals(const QGuid& other) const { return *this == other; }
    constexpr std::int32_t GetHashCode() const { return combineHash(hashOf(mostSigBits), hashOf(leastSigBits)); }
};

} // namespace detrix
