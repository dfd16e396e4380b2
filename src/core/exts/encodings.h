#pragma once

#include <string>
#include <string_view>

#include "core/binary/bytes.h"
#include "core/values/try.h"

namespace qel::lib {

class Guid;

/// RFC 4648, with the standard alphabet.
namespace Base64 {

std::string encode(ByteSpan data);
/// Ignores white space; throws `FormatException`.
Bytes decode(std::string_view text);

} // namespace Base64

/// RFC 4648.
namespace Base32 {

std::string ToBase32String(ByteSpan data, bool padOutput = false);
std::string ToBase32String(ByteSpan data, int offset, int length, bool padOutput = false);
/// Takes either case, and white space and padding at the ends; throws `FormatException`.
Bytes FromBase32String(std::string_view encoded);
/// The value of an upper-case digit, or -1.
int CharToInt(char32_t c);

} // namespace Base32

/// How a text becomes bytes. What an encoding cannot hold becomes `?`, and bad bytes read as U+FFFD, except that
/// `StrictUtf8` throws `FormatException`.
enum class Encoding { Utf8, StrictUtf8, Ascii, Utf16LittleEndian };

namespace EncodingExts {

Bytes GetBytes(Encoding encoding, std::string_view text);
std::string GetString(Encoding encoding, ByteSpan bytes);
Try<std::string> GetStringTry(Encoding encoding, ByteSpan bytes);

} // namespace EncodingExts

/// Numbers are little-endian.
namespace ByteArrayExts {

Try<std::int32_t> toInt(ByteSpan data, int startIndex = 0);
Try<std::uint16_t> toUShort(ByteSpan data, int startIndex = 0);
/// The wrapping sum of the two halves of 16 bytes.
std::uint64_t guidAsULong(ByteSpan data);
std::string asHexString(ByteSpan data, Option<char> separator = None);

} // namespace ByteArrayExts

namespace GuidExts {
std::uint64_t asULong(const Guid& guid);
} // namespace GuidExts

} // namespace qel::lib
