#pragma once

#include <cstdint>
#include <string>

namespace qel::lib::inline functional {

/// The type with one value, for a result that carries nothing.
struct Unit {
    constexpr bool operator==(const Unit&) const = default;
    constexpr std::int32_t GetHashCode() const { return 848053388; }
    std::string ToString() const { return "()"; }
};

} // namespace qel::lib::inline functional
