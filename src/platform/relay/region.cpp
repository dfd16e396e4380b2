/*
 * Splits "host:port" at the last colon and writes it back, with the default port where the text
 * has no colon.
 */
#include "platform/relay/region.h"

#include <charconv>

namespace corvex {

Option<Endpoint> Endpoint::parse(std::string_view text) {
    const auto colon = text.rfind(':');
    Endpoint endpoint{std::string(text.substr(0, colon))};
    if (endpoint.host.empty()) return None;
    if (colon == std::string_view::npos) return some(std::move(endpoint));

    const auto* end = text.data() + text.size();
    const auto parsed = std::from_chars(text.data() + colon + 1, end, endpoint.port);
    // Port 70000 overflows 16 bits, "relay:80x" stops short of the end and "relay:" has no digits,
    // so each gives none.
    if (parsed.ec != std::errc() || parsed.ptr != end || endpoint.port == 0) return None;
    return some(std::move(endpoint));
}

std::string Endpoint::ToString() const { return format("{0}:{1}", host, port); }

} // namespace corvex
