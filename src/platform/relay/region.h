#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "core/record.h"
#include "core/text/to_text.h"
#include "core/values/option.h"
#include "platform/relay/base.h"

namespace corvex {

constexpr std::uint16_t defaultRelayPort = 7340;

enum class CloudRegionCode : std::int32_t { eu, us, asia, jp, none, au, usw, sa, cae, kr, in, ru, rue, hk };
QEL_ENUM_NAMES(CloudRegionCode, eu, us, asia, jp, none, au, usw, sa, cae, kr, in, ru, rue, hk)

struct Endpoint {
    /// A name or an IPv4 address.
    std::string host;
    std::uint16_t port = defaultRelayPort;

    /// "host" or "host:port"; none for an empty host or a bad port.
    static Option<Endpoint> parse(std::string_view text);

    std::string ToString() const;
    friend bool operator==(const Endpoint&, const Endpoint&) = default;
};

/// One relay process, as a name server lists it.
struct Region {
    CloudRegionCode code = CloudRegionCode::none;
    std::string cluster;
    /// In a server's settings, empty stands for that server, under whatever address the client reached it.
    std::string hostAndPort;

    QEL_RECORD(Region, code, cluster, hostAndPort)
};

} // namespace corvex
