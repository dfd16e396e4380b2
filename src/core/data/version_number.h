#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "core/values/either.h"

namespace qel::lib {

struct VersionNumber {
    static constexpr char DEFAULT_SEPARATOR = '.';

    std::uint32_t major = 0;
    std::uint32_t minor = 0;
    std::uint32_t bugfix = 0;
    char separator = DEFAULT_SEPARATOR;

    /// One to three numbers, or an error text.
    static Either<std::string, VersionNumber> parseString(std::string_view text, char separator = DEFAULT_SEPARATOR);

    constexpr VersionNumber withSeparator(char other) const { return {major, minor, bugfix, other}; }
    /// Throws when the separators differ.
    VersionNumber operator+(const VersionNumber& other) const;

    /// Ignores the separator, which equality does not.
    int CompareTo(const VersionNumber& other) const;
    constexpr bool operator==(const VersionNumber&) const = default;
    int GetHashCode() const;
    /// `1.2`, or `1.2.3` when `bugfix` is not 0.
    std::string asString() const;
    std::string ToString() const;
};

} // namespace qel::lib
