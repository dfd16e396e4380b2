#include "core/json/token_masking.h"

#include <algorithm>

namespace qel::lib {
namespace {

constexpr std::string_view nameEnding = "Token";
constexpr std::string_view tokenNames[] = {"loginToken", "sessionToken"};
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

bool endsWithTokenName(std::string_view text) {
    return std::ranges::any_of(tokenNames, [&](std::string_view name) {
        return text.size() > name.size() && text.ends_with(name) && text[text.size() - name.size() - 1] == '"';
    });
}

} // namespace

bool isTokenName(std::string_view name) { return std::ranges::find(tokenNames, name) != std::end(tokenNames); }

std::string maskTokens(std::string_view json) {
    std::string masked;
    std::size_t copied = 0;
    for (auto at = json.find(nameEnding); at != std::string_view::npos; at = json.find(nameEnding, at)) {
        at += nameEnding.size();
        const auto closingQuote = skip(json, at, "\\");
        if (!endsWithTokenName(json.substr(0, at)) || !json.substr(closingQuote).starts_with('"')) continue;
        const auto colon = skip(json, closingQuote + 1, blanks);
        if (!json.substr(colon).starts_with(':')) continue;
        const auto value = skip(json, colon + 1, blanks);
        masked.append(json.substr(copied, value - copied)).append("\"").append(tokenMask).append("\"");
        copied = at = endOfValue(json, value);
    }
    return masked.append(json.substr(copied));
}

} // namespace qel::lib
