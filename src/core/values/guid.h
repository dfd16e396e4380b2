#pragma once

#include <array>
#include <compare>
#include <cstdint>
#include <string>
#include <string_view>

#include "core/values/option.h"

namespace qel::lib {

/// A 128-bit identifier. A default one has every bit clear.
class Guid {
public:
    using Bytes = std::array<std::uint8_t, 16>;

    Guid() = default;
    /// From the bytes in the order of the text form.
    explicit Guid(const Bytes& bytes) : bytes_(bytes) {}

    /// From the stored form, in which the first three groups are little-endian.
    static Guid fromByteArray(const Bytes& stored);
    /// A random one, of version 4.
    static Guid NewGuid();
    /// Reads 32 hexadecimal digits, plain or grouped 8-4-4-4-12, the latter also in braces or parentheses.
    static Option<Guid> parse(std::string_view text);
    /// Throws `FormatException` where `parse` gives nothing.
    static Guid parseOrThrow(std::string_view text);

    const Bytes& bytes() const { return bytes_; }
    Bytes toByteArray() const;

    auto operator<=>(const Guid&) const = default;
    std::int32_t GetHashCode() const;
    /// Lower case, grouped 8-4-4-4-12; the pattern "N" leaves the hyphens out.
    std::string ToString(std::string_view pattern = {}) const;

private:
    Bytes bytes_{};
};

} // namespace qel::lib
