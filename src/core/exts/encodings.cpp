/*
 * Turns bytes into text and back. Base64 and Base32 share one pair of digit routines, each driven
 * by a `Radix`, and the public functions check or normalise their input before handing it on. The
 * character encodings go through the `utf8` helpers instead. The functions that return a `Try` run
 * a throwing read inside `tryRead`, which turns the exception into a value. Digits take the high
 * bits of a byte first, while numbers and UTF-16 units are read low byte first.
 */
#include "core/exts/encodings.h"

#include <algorithm>

#include "core/text/sequence_text.h"
#include "core/text/utf8.h"
#include "core/values/guid.h"

namespace qel::lib {
namespace {

/// A way to write bits as digits.
struct Radix {
    // The position of a character is its value. The count must be a power of two, because
    // `encodeDigits` uses the count less one as a bit mask.
    std::string_view digits;
    int bitsPerDigit;
    // The digits that make up whole bytes: 4 of 6 bits are 3 bytes, and 8 of 5 bits are 5 bytes.
    std::size_t paddedLength;
};

constexpr Radix base64{"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/", 6, 4};
constexpr Radix base32{"ABCDEFGHIJKLMNOPQRSTUVWXYZ234567", 5, 8};
constexpr int maxBase32Length = 1 << 28;

std::string encodeDigits(const Radix& radix, ByteSpan data, bool pad) {
    const auto mask = radix.digits.size() - 1;
    std::string text;
    std::uint32_t bits = 0;
    int count = 0;
    for (const auto byte : data) {
        // Bits already written are not cleared; the mask hides them until they are shifted out. At
        // most 5 bits are pending when 8 more arrive, so 32 bits are enough.
        bits = bits << 8 | byte;
        for (count += 8; count >= radix.bitsPerDigit; count -= radix.bitsPerDigit) {
            text += radix.digits[bits >> (count - radix.bitsPerDigit) & mask];
        }
    }
    // The leftover bits are filled up with zeros on the right. The single byte 0x4D gives T for
    // 010011, then 01 becomes 010000, which is Q; padding makes it TQ==.
    if (count > 0) text += radix.digits[bits << (radix.bitsPerDigit - count) & mask];
    while (pad && text.size() % radix.paddedLength != 0) text += '=';
    return text;
}

int digitValue(const Radix& radix, char32_t c) {
    // A miss returns `npos`, which the cast turns into -1. Without the range test, U+0141 would be
    // narrowed to 0x41 and pass for the letter A.
    return c < 0x80 ? static_cast<int>(radix.digits.find(static_cast<char>(c))) : -1;
}

Bytes decodeDigits(const Radix& radix, std::string_view text) {
    Bytes bytes;
    std::uint32_t bits = 0;
    for (int count = 0; !text.empty();) {
        const auto rest = text;
        const int value = digitValue(radix, utf8::takeCodePoint(text));
        // `rest` still starts at the bad character, so the message shows all of its UTF-8 bytes.
        if (value < 0) fail<FormatException>("Illegal character: `{0}`", rest.substr(0, rest.size() - text.size()));
        bits = bits << radix.bitsPerDigit | value;
        count += radix.bitsPerDigit;
        // `count` drops by 8 before the shift uses it. A digit completes at most one byte, so an
        // `if` is enough. Fewer than 8 bits at the end are dropped without a check: TQ holds 12
        // bits and gives one byte.
        if (count >= 8) bytes.push_back(static_cast<std::uint8_t>(bits >> (count -= 8)));
    }
    return bytes;
}

// For an empty text, or one of padding alone, `npos` + 1 wraps to 0 and the result is empty.
std::string_view withoutPadding(std::string_view text) { return text.substr(0, text.find_last_not_of('=') + 1); }

template <class Read>
auto tryRead(Read read) -> Try<decltype(read())> {
    try {
        return read();
    } catch (...) {
        return std::current_exception();
    }
}

std::string fromUtf16Bytes(ByteSpan bytes) {
    std::u16string units;
    for (std::size_t i = 0; i + 1 < bytes.size(); i += 2) units += readLittleEndian<char16_t>(bytes, i);
    // An odd last byte is half a unit and reads as one replacement character.
    if (bytes.size() % 2 != 0) units += utf8::replacementCharacter;
    return utf8::fromUtf16(units);
}

} // namespace

std::string Base64::encode(ByteSpan data) { return encodeDigits(base64, data, true); }

Bytes Base64::decode(std::string_view text) {
    std::string packed(text);
    std::erase_if(packed, [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; });
    const auto digits = withoutPadding(packed);
    // The length counts the padding, so TQ== passes and TQ does not. A `=` between digits gets
    // past this test and is refused by `decodeDigits`.
    if (packed.size() % base64.paddedLength != 0 || packed.size() - digits.size() > 2) {
        fail<FormatException>("The length or padding of a Base64 text is wrong");
    }
    return decodeDigits(base64, digits);
}

std::string Base32::ToBase32String(ByteSpan data, bool padOutput) {
    return ToBase32String(data, 0, static_cast<int>(data.size()), padOutput);
}

std::string Base32::ToBase32String(ByteSpan data, int offset, int length, bool padOutput) {
    if (offset < 0) throw ArgumentOutOfRangeException("The offset is negative", "offset");
    if (length < 0) throw ArgumentOutOfRangeException("The length is negative", "length");
    // The sum is taken in 64 bits, since two large `int` values would overflow.
    if (std::int64_t{offset} + length > std::ssize(data))
        throw ArgumentOutOfRangeException("The range leaves the data");
    if (length >= maxBase32Length) throw ArgumentOutOfRangeException("The data is too long", "data");
    return encodeDigits(base32, data.subspan(offset, length), padOutput);
}

Bytes Base32::FromBase32String(std::string_view encoded) {
    // White space goes first, because padding is only recognised at the very end.
    std::string digits(withoutPadding(utf8::trim(encoded)));
    for (char& c : digits) {
        if (c >= 'a' && c <= 'z') c += 'A' - 'a';
    }
    return decodeDigits(base32, digits);
}

int Base32::CharToInt(char32_t c) { return digitValue(base32, c); }

Bytes EncodingExts::GetBytes(Encoding encoding, std::string_view text) {
    Bytes bytes;
    if (encoding == Encoding::Ascii) {
        // One `?` stands for a whole code point here, whereas `GetString` writes one for each byte
        // it cannot read.
        for (const char32_t c : utf8::toCodePoints(text)) bytes.push_back(c < 0x80 ? c : '?');
    } else if (encoding == Encoding::Utf16LittleEndian) {
        for (const char16_t unit : utf8::toUtf16(text))
            std::ranges::copy(littleEndianBytes(unit), back_inserter(bytes));
    } else {
        bytes = utf8::encode(text);
    }
    return bytes;
}

std::string EncodingExts::GetString(Encoding encoding, ByteSpan bytes) {
    if (encoding == Encoding::Utf16LittleEndian) return fromUtf16Bytes(bytes);
    if (encoding == Encoding::Ascii) {
        std::string text;
        for (const auto byte : bytes) text += byte < 0x80 ? static_cast<char>(byte) : '?';
        return text;
    }
    auto text = utf8::decode(bytes);
    // Decoding replaces bad bytes, so encoding the result again no longer matches the input. A
    // U+FFFD that was properly encoded in the input does match and is accepted.
    if (encoding == Encoding::StrictUtf8 && !std::ranges::equal(utf8::encode(text), bytes)) {
        fail<FormatException>("The bytes are not UTF-8");
    }
    return text;
}

Try<std::string> EncodingExts::GetStringTry(Encoding encoding, ByteSpan bytes) {
    return tryRead([&] { return GetString(encoding, bytes); });
}

Try<std::int32_t> ByteArrayExts::toInt(ByteSpan data, int startIndex) {
    return tryRead([&] { return readLittleEndian<std::int32_t>(data, startIndex); });
}

Try<std::uint16_t> ByteArrayExts::toUShort(ByteSpan data, int startIndex) {
    return tryRead([&] { return readLittleEndian<std::uint16_t>(data, startIndex); });
}

std::uint64_t ByteArrayExts::guidAsULong(ByteSpan data) {
    // Different values can share a sum; swapping the two halves does not change it.
    return readLittleEndian<std::uint64_t>(data, 0) + readLittleEndian<std::uint64_t>(data, 8);
}

std::string ByteArrayExts::asHexString(ByteSpan data, Option<char> separator) {
    std::string text;
    for (std::size_t i = 0; i < data.size(); ++i) {
        if (i > 0 && separator) text += separator.get();
        text += exts::IEnumerableExts::asHexString(data.subspan(i, 1));
    }
    return text;
}

std::uint64_t GuidExts::asULong(const Guid& guid) { return ByteArrayExts::guidAsULong(guid.toByteArray()); }

} // namespace qel::lib
