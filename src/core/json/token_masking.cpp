#include "core/json/token_masking.h"

#include <algorithm>

namespace qel::lib {
namespace {

// Members whose value alone lets someone sign in, join a match or act as the player.
constexpr std::string_view tokenNames[] = {"sessionToken",
                                           "loginToken",
                                           "serverLoginToken",
                                           "steamSignInTicket",
                                           "googleSignInIdToken",
                                           "alreadyConnectedToken",
                                           "token",
                                           "nonce"};
constexpr std::string_view blanks = " \t\r\n";

std::size_t skip(std::string_view text, std::size_t at, std::string_view characters) {
    return std::min(text.find_first_not_of(characters, at), text.size());
}

std::size_t endOfString(std::string_view text, std::size_t openingQuote) {
    for (auto at = openingQuote + 1; at < text.size(); at += text[at] == '\\' ? 2 : 1) {
        if (text[at] == '"') return at + 1;
    }
    return text.size();
}

std::size_t endOfValue(std::string_view text, std::size_t at) {
    if (at < text.size() && text[at] == '"') return endOfString(text, at);
    for (int depth = 0; at < text.size();) {
        const char c = text[at];
        if (depth == 0 && (c == ',' || c == '}' || c == ']')) break;
        depth += (c == '{' || c == '[') - (c == '}' || c == ']');
        // A backslash here belongs to JSON that is quoted inside other JSON.
        at = c == '"' ? endOfString(text, at) : at + (c == '\\' ? 2 : 1);
    }
    return std::min(at, text.size());
}

// The end of a member name that opens at `quote` and is a token name, the closing quote included; zero if none.
std::size_t endOfTokenName(std::string_view text, std::size_t quote) {
    const auto name = text.substr(quote + 1);
    for (const auto tokenName : tokenNames) {
        if (!name.starts_with(tokenName)) continue;
        // Inside JSON that is quoted in other JSON the closing quote is escaped.
        const auto closingQuote = skip(text, quote + 1 + tokenName.size(), "\\");
        if (closingQuote < text.size() && text[closingQuote] == '"') return closingQuote + 1;
    }
    return 0;
}

} // namespace

bool isTokenName(std::string_view name) { return std::ranges::find(tokenNames, name) != std::end(tokenNames); }

std::string maskTokens(std::string_view json) {
    std::string masked;
    std::size_t copied = 0;
    for (auto at = json.find('"'); at != std::string_view::npos; at = json.find('"', at)) {
        const auto nameEnd = endOfTokenName(json, at);
        const auto colon = nameEnd == 0 ? json.size() : skip(json, nameEnd, blanks);
        if (colon >= json.size() || json[colon] != ':') {
            ++at;
            continue;
        }
        const auto value = skip(json, colon + 1, blanks);
        masked.append(json.substr(copied, value - copied)).append("\"").append(tokenMask).append("\"");
        copied = at = endOfValue(json, value);
    }
    return masked.append(json.substr(copied));
}

} // namespace qel::lib
