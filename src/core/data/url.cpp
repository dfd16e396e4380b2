/*
 * Splits an absolute URI into its parts and joins them again. The constructor cuts pieces off the
 * text from the outside in, then leaves user info, host and port to `readAuthority`. Scheme and
 * host are lowered and a default port is dropped on the way, so equality and hashing work on one
 * normal form.
 */
#include "core/data/url.h"

#include <algorithm>

#include "core/exts/number_exts.h"
#include "core/exts/number_parsing.h"
#include "core/exts/string_exts.h"
#include "core/text/utf8.h"

namespace qel::lib {
namespace {

// Expects the scheme in lower case; -1 means that it has no known default.
int defaultPort(std::string_view scheme) {
    if (scheme == "http" || scheme == "ws") return 80;
    if (scheme == "https" || scheme == "wss") return 443;
    return scheme == "ftp" ? 21 : -1;
}

/// Cuts what begins at the first `mark` off `text`.
std::string_view takeFrom(std::string_view& text, char mark) {
    const auto tail = text.substr(std::min(text.find(mark), text.size()));
    text.remove_suffix(tail.size());
    return tail;
}

bool isScheme(std::string_view text) {
    const auto allowed = [](char c) { return CharExts::isAlphaNumeric(c) || c == '+' || c == '-' || c == '.'; };
    return !text.empty() && CharExts::isAlphabetic(text.front()) && std::ranges::all_of(text, allowed);
}

// Takes an unsigned char because a signed one would make bytes from 0x80 up negative, and UTF-8
// text would count as control characters.
bool isControl(unsigned char c) { return c < ' ' || c == 0x7F; }

} // namespace

// Only the end of this URL is looked at: "a" / "/b" gives "a//b".
Url Url::operator/(std::string_view segment) const {
    return Url(Extensions::StringExts::ensureEndsWith(url_, "/").append(segment));
}

std::string Url::ToString() const { return format("{0}({1})", "Url", url_); }

Uri::Uri(std::string_view text) {
    text = utf8::trim(text);
    auto rest = takeFrom(text, ':');
    // `rest` still starts with the colon, so a size below 2 means that nothing follows the scheme.
    if (!isScheme(text) || rest.size() < 2 || std::ranges::any_of(rest, isControl)) {
        fail<UriFormatException>("Invalid URI: it is not an absolute URI.");
    }
    scheme_ = Extensions::StringExts::toLowerAscii(text);
    rest.remove_prefix(1);
    // The fragment goes first, since a `?` after the `#` belongs to it: "a?b#c?d" has the query
    // "?b" and the fragment "#c?d".
    fragment_ = takeFrom(rest, '#');
    query_ = takeFrom(rest, '?');
    hasAuthority_ = rest.starts_with("//");
    if (hasAuthority_) {
        rest.remove_prefix(2);
        path_ = takeFrom(rest, '/');
        if (path_.empty()) path_ = "/";
        readAuthority(rest);
    } else {
        path_ = rest;
    }
    // Schemes with a default port need a host; others, such as "mailto:x", may go without.
    if (host_.empty() && defaultPort(scheme_) != -1) fail<UriFormatException>("Invalid URI: the host is missing.");
}

void Uri::readAuthority(std::string_view authority) {
    // The last `@` ends the user info, so earlier ones stay part of it.
    if (const auto at = authority.rfind('@'); at != std::string_view::npos) {
        userInfo_ = authority.substr(0, at);
        authority.remove_prefix(at + 1);
    }
    const bool bracketed = authority.starts_with('[');
    // In a bracketed host the search starts at the `]`, past the colons of an IPv6 address:
    // "[::1]:8080" splits at index 5. Without a `]` the whole text becomes the host and the check
    // below rejects it.
    const auto hostEnd = std::min(authority.find(':', bracketed ? authority.find(']') : 0), authority.size());
    host_ = Extensions::StringExts::toLowerAscii(authority.substr(0, hostEnd));
    if (bracketed != host_.ends_with(']') || host_.find_first_of(" <>\"\\^`{|}") != std::string::npos) {
        fail<UriFormatException>("Invalid URI: the host cannot be read.");
    }
    // A bare colon, as in "host:", counts as no port.
    if (hostEnd + 1 >= authority.size()) return;
    const auto digits = authority.substr(hostEnd + 1);
    // The digit check rejects signs and spaces, whatever the parser accepts.
    const auto port = parseInteger<std::uint16_t>(digits).filter(std::ranges::all_of(digits, CharExts::isNumeric));
    if (!port) fail<UriFormatException>("Invalid URI: the port cannot be read.");
    if (port.get() != defaultPort(scheme_)) explicitPort_ = port.get();
}

int Uri::port() const { return explicitPort_ == -1 ? defaultPort(scheme_) : explicitPort_; }

std::string Uri::ToString() const {
    auto text = scheme_ + (hasAuthority_ ? "://" : ":");
    if (!userInfo_.empty()) text += userInfo_ + '@';
    text += host_;
    if (explicitPort_ != -1) text += ':' + toText(explicitPort_);
    return text + path_ + query_ + fragment_;
}

} // namespace qel::lib
