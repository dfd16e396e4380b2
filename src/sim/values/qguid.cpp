#include "sim/values/qguid.h"

#include <algorithm>

#include "core/exts/encodings.h"
#include "core/exts/number_parsing.h"
#include "platform/lockstep/stream/bit_stream.h"
#include "sim/values/byte_tools.h"

namespace detrix {
namespace {

constexpr std::size_t guidBytes = 16;

std::int64_t bigEndian(std::span<const std::uint8_t> bytes) {
    std::uint64_t value = 0;
    for (const std::uint8_t byte : bytes) value = value << 8 | byte;
    return static_cast<std::int64_t>(value);
}

QGuid withVersion(std::span<std::uint8_t> bytes, std::uint8_t version) {
    bytes[6] = static_cast<std::uint8_t>((bytes[6] & 0x0F) | version << 4);
    bytes[8] = static_cast<std::uint8_t>((bytes[8] & 0x3F) | 0x80);
    return QGuid(bytes);
}

/// Takes the hexadecimal number before the next "-" off `text`.
std::int64_t takeGroup(std::string_view& text) {
    const std::string_view group = text.substr(0, text.find('-'));
    text.remove_prefix(std::min(group.size() + 1, text.size()));
    const auto value = parseWhole<std::uint64_t>(group, 16);
    if (!value) fail<FormatException>("'{0}' is not a hexadecimal number of up to 64 bits", group);
    return static_cast<std::int64_t>(value.get());
}

} // namespace

QGuid::QGuid(std::span<const std::uint8_t> data) {
    if (data.size() != guidBytes) fail<ArgumentException>("data must be 16 bytes in length");
    mostSigBits = bigEndian(data.first(8));
    leastSigBits = bigEndian(data.last(8));
}

QGuid QGuid::random() {
    std::array<std::uint8_t, guidBytes> bytes;
    CryptoHash::fillRandom(bytes);
    return withVersion(bytes, 4);
}

QGuid QGuid::fromName(std::string_view name) {
    Sha256Digest digest = CryptoHash::sha256({reinterpret_cast<const std::uint8_t*>(name.data()), name.size()});
    return withVersion(std::span(digest).first(guidBytes), 8);
}

QGuid QGuid::fromStringAllocatingThrowing(std::string_view text) {
    if (std::count(text.begin(), text.end(), '-') != 4) fail<FormatException>("Invalid UUID string: {0}", text);
    std::array<std::int64_t, 5> groups;
    for (std::int64_t& group : groups) group = takeGroup(text);
    return {(groups[0] << 16 | groups[1]) << 16 | groups[2], groups[3] << 48 | groups[4]};
}

bool QGuid::tryParseAllocating(std::string_view text, QGuid& id) {
    try {
        id = fromStringAllocatingThrowing(text);
        return true;
    } catch (const FormatException&) {
        id = {};
        return false;
    }
}

QGuid QGuid::fromShortStringAllocatingThrowing(std::string_view text) {
    return QGuid(Base64::decode(std::string(text) + "=="));
}

std::string QGuid::digits(std::int64_t value, int n) {
    std::string text(static_cast<std::size_t>(n), '0');
    for (auto digit = text.rbegin(); digit != text.rend(); ++digit, value >>= 4)
        *digit = "0123456789abcdef"[value & 15];
    return text;
}

std::string QGuid::asString() const {
    return digits(mostSigBits >> 32, 8) + '-' + digits(mostSigBits >> 16, 4) + '-' + digits(mostSigBits, 4) + '-' +
           digits(leastSigBits >> 48, 4) + '-' + digits(leastSigBits, 12);
}

void QGuid::Serialize(BitStream& stream) {
    stream.Serialize(mostSigBits);
    stream.Serialize(leastSigBits);
}

} // namespace detrix
