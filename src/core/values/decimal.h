#pragma once

#include <cstdint>
#include <string>

namespace qel::lib {

/// A 128-bit decimal number: a sign, 96 bits of digits and the place of the point. 1.5 equals 1.50.
class Decimal {
public:
    static constexpr int maxScale = 28;

    Decimal() = default;

    /// `digits` divided by 10 to the power of `scale`.
    explicit Decimal(std::int64_t digits, int scale = 0);
    Decimal(std::uint64_t low, std::uint32_t high, bool negative, int scale);

    int CompareTo(const Decimal& other) const;
    bool operator==(const Decimal& other) const { return CompareTo(other) == 0; }
    int GetHashCode() const;
    std::string ToString() const;

private:
    std::uint64_t low_ = 0;
    std::uint32_t high_ = 0;
    std::uint8_t scale_ = 0;
    bool negative_ = false;
};

} // namespace qel::lib
