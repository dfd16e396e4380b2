/*
 * Turns a query string into decoded key and value pairs, and builds one by appending encoded
 * pairs.
 */
#include "toolkit/web/query_string.h"

#include <charconv>

#include "core/exts/string_exts.h"
#include "platform/net/http_message.h"

namespace vrk {
namespace {

/// A '%' that two hexadecimal digits do not follow stands for itself.
std::string percentDecode(std::string_view text) {
    std::string decoded;
    for (size_t at = 0; at < text.size(); ++at) {
        const char* digits = text.data() + at + 1;
        std::uint8_t byte = 0;
        // In "%41" both digits are read, giving 'A', and the loop skips them; in "%4G" from_chars
        // stops after one digit, so the '%' stays.
        const bool escaped =
            text[at] == '%' && at + 2 < text.size() && std::from_chars(digits, digits + 2, byte, 16).ptr == digits + 2;
        decoded += escaped ? static_cast<char>(byte) : text[at];
        if (escaped) at += 2;
    }
    return decoded;
}

} // namespace

ImmutableList<Tpl<std::string, std::string>> QueryString::parseKV(std::string_view str) {
    std::vector<Tpl<std::string, std::string>> pairs;
    if (str.empty()) return {};
    // Split before decoding, so that an encoded '&' or '=' stays inside its key or value. "a=b=c"
    // gives "a" and "b=c"; "flag" gives an empty value.
    for (const std::string& part : Extensions::StringExts::split(str, '&')) {
        const size_t equals = part.find('=');
        pairs.push_back({percentDecode(part.substr(0, equals)),
                         equals == std::string::npos ? "" : percentDecode(part.substr(equals + 1))});
    }
    return toImmutableList(pairs);
}

void QueryString::append(std::string_view key, std::string_view value) {
    if (!text_.empty()) text_ += '&';
    text_ += net::percentEncode(key) + '=' + net::percentEncode(value);
}

} // namespace vrk
