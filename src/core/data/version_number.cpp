/*
 * Parses, adds, orders and prints version numbers of up to three parts. The separator travels with
 * the numbers: it is used for printing, counts in equality and the hash, and must match in a sum,
 * but plays no part in the order.
 */
#include "core/data/version_number.h"

#include <array>

#include "core/exts/string_exts.h"

namespace qel::lib {

Either<std::string, VersionNumber> VersionNumber::parseString(std::string_view text, char separator) {
    // The names label the part that failed, and their count is the limit on parts.
    constexpr std::array partNames{"major", "minor", "bugfix"};
    const auto header = format("Can't parse '{0}' as version number with separator '{1}'", text, separator);
    const auto parts = Extensions::StringExts::split(text, separator);
    if (parts.size() > partNames.size()) return format("{0}: too many parts!", header);
    // Starts at zero so that missing parts stay 0: "1.2" becomes 1, 2, 0.
    std::array<std::uint32_t, partNames.size()> numbers{};
    for (std::size_t i = 0; i < parts.size(); ++i) {
        const auto number = Extensions::StringExts::parseUInt(parts[i]);
        // Stops at the first bad part; "1.x" is reported with "(minor)".
        if (number.isLeft()) return format("{0} ({1}): {2}", header, partNames[i], number.unsafeGetLeft());
        numbers[i] = number.unsafeGetRight();
    }
    return VersionNumber{numbers[0], numbers[1], numbers[2], separator};
}

VersionNumber VersionNumber::operator+(const VersionNumber& other) const {
    if (separator != other.separator) {
        fail<ArgumentException>("separators do not match! '{0}' / '{1}'", separator, other.separator);
    }
    // Adds part by part with no carry: 1.9 plus 0.3 is 1.12.
    return {major + other.major, minor + other.minor, bugfix + other.bugfix, separator};
}

int VersionNumber::CompareTo(const VersionNumber& other) const {
    // The arrays compare as numbers from the left, so 1.10 comes after 1.9. The next line turns
    // the order into 1, 0 or -1.
    const auto order = std::array{major, minor, bugfix} <=> std::array{other.major, other.minor, other.bugfix};
    return (order > 0) - (order < 0);
}

int VersionNumber::GetHashCode() const {
    // The cast keeps the code between 0 and 255 where `char` is signed. For '.', 46, the mixed
    // value is 46 + 46 * 65536 = 3014702.
    const int code = static_cast<unsigned char>(separator);
    return combineHash(combineHash(combineHash(hashOf(major), hashOf(minor)), hashOf(bugfix)), code | code << 16);
}

std::string VersionNumber::asString() const {
    // Argument 0 is the separator, used once or twice; the short form leaves argument 3 unused.
    return format(bugfix == 0 ? "{1}{0}{2}" : "{1}{0}{2}{0}{3}", separator, major, minor, bugfix);
}

std::string VersionNumber::ToString() const {
    const auto text = minor == 0 && bugfix == 0 ? format("{0},sep={1}", asString(), separator) : asString();
    return format("{0}[{1}]", "VersionNumber", text);
}

} // namespace qel::lib
