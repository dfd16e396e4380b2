/*
 * Keeps a GUID as sixteen bytes in the order of the text form and converts it from and to stored
 * bytes and text. Parsing trims the text, strips the accepted punctuation and then reads exactly
 * 32 digits, so any other shape ends as an empty option.
 */
#include "core/values/guid.h"

#include <algorithm>
#include <charconv>
#include <random>

#include "core/text/sequence_text.h"
#include "core/text/utf8.h"

namespace qel::lib {
namespace {

constexpr std::size_t digitCount = 32;
// Positions in the finished grouped text, each counting the hyphens before it.
constexpr std::size_t hyphens[] = {8, 13, 18, 23};
constexpr std::size_t groupedLength = digitCount + std::size(hyphens);

// Its own inverse, so it serves both directions: 00 11 22 33 44 55 66 77 becomes 33 22 11 00 55 44
// 77 66, and the last eight bytes stay.
Guid::Bytes flipFirstGroups(Guid::Bytes bytes) {
    std::reverse(bytes.begin(), bytes.begin() + 4);
    std::swap(bytes[4], bytes[5]);
    std::swap(bytes[6], bytes[7]);
    return bytes;
}

std::string withoutPunctuation(std::string_view text) {
    const bool enclosed = text.size() == groupedLength + 2 &&
                          ((text.front() == '{' && text.back() == '}') || (text.front() == '(' && text.back() == ')'));
    std::string digits(enclosed ? text.substr(1, groupedLength) : text);
    const auto isHyphen = [&](std::size_t at) { return digits[at] == '-'; };
    // The length is tested first, which keeps `digits[at]` in range. Text with a misplaced hyphen
    // stays as it is and fails on its length in `parse`.
    if (digits.size() == groupedLength && std::ranges::all_of(hyphens, isHyphen)) std::erase(digits, '-');
    return digits;
}

} // namespace

Guid Guid::fromByteArray(const Bytes& stored) { return Guid(flipFirstGroups(stored)); }

Guid::Bytes Guid::toByteArray() const { return flipFirstGroups(bytes_); }

Guid Guid::NewGuid() {
    std::random_device entropy;
    Bytes bytes;
    for (auto& byte : bytes) byte = static_cast<std::uint8_t>(entropy());
    // The high four bits become the version: 0xAB turns into 0x4B.
    bytes[6] = (bytes[6] & 0x0F) | 0x40;
    // The top two bits become the variant, binary 10: 0xFF turns into 0xBF.
    bytes[8] = (bytes[8] & 0x3F) | 0x80;
    return Guid(bytes);
}

Option<Guid> Guid::parse(std::string_view text) {
    const std::string digits = withoutPunctuation(utf8::trim(text));
    if (digits.size() != digitCount) return None;
    Bytes bytes{};
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        const char* pair = digits.data() + 2 * i;
        // Both characters must be consumed; "4g" stops after one and is refused.
        if (std::from_chars(pair, pair + 2, bytes[i], 16).ptr != pair + 2) return None;
    }
    return some(Guid(bytes));
}

Guid Guid::parseOrThrow(std::string_view text) {
    const auto guid = parse(text);
    if (!guid) fail<FormatException>("'{0}' is not a GUID.", text);
    return guid.get();
}

std::int32_t Guid::GetHashCode() const {
    return hashOf(std::string_view(reinterpret_cast<const char*>(bytes_.data()), bytes_.size()));
}

std::string Guid::ToString(std::string_view pattern) const {
    std::string text = exts::IEnumerableExts::asHexString(bytes_);
    if (pattern == "N") return text;
    // Ascending order matters: each insertion shifts the rest to where the next position expects
    // it.
    for (const std::size_t at : hyphens) text.insert(at, 1, '-');
    return text;
}

} // namespace qel::lib
