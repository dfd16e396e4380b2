/*
 * Helpers behind the sequence texts: line breaks for debug output, the refusal of NUL separators,
 * and bytes as hexadecimal.
 */
#include "core/text/sequence_text.h"

namespace qel::lib {

// Two spaces per level; the outermost closing bracket passes 0 and gets none.
void detail::startDebugLine(std::string& sb, int indent) {
    sb += '\n';
    sb.append(2 * static_cast<std::size_t>(indent), ' ');
}

void exts::IEnumerableExts::throwNullStringBuilderException() {
    fail("A separator cannot hold the NUL character, because text builders mishandle it.");
}

std::string exts::IEnumerableExts::asHexString(std::span<const std::uint8_t> data) {
    constexpr std::string_view digits = "0123456789abcdef";
    std::string text;
    text.reserve(2 * data.size());
    for (const std::uint8_t byte : data) {
        text += digits[byte >> 4];
        text += digits[byte & 15];
    }
    return text;
}

} // namespace qel::lib
