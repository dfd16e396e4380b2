/*
 * Value types that nest into a server's address: a host and a port form `ServerHostAndPort`, and
 * `ServerUrl` adds whether it is production. `asString` gives the bare text, while `httpUrl` adds
 * the scheme and any brackets.
 */
#pragma once

#include "core/data/forward.h"
#include "core/data/url.h"
#include "progression/base.h"

namespace game {

struct ServerHost {
    std::string host;
    QEL_RECORD(ServerHost, host)

    const std::string& asString() const { return host; }
};

struct ServerPort {
    std::uint16_t port = 0;
    QEL_RECORD(ServerPort, port)

    static const ConfigParser<ServerPort>& parser();
    std::string asString() const { return toText(port); }
};

struct ServerHostAndPort {
    ServerHost host;
    ServerPort port;
    QEL_RECORD(ServerHostAndPort, host, port)

    static const ISerializedRW<ServerHostAndPort>& rw();
    std::string asString() const { return format("{0}:{1}", host.host, port.port); }
    /// An IPv6 address in brackets, as a URL writes it.
    Url httpUrl() const {
        // Host names and IPv4 addresses hold no colon, so one marks IPv6. The host must be stored
        // without brackets, or they would be doubled.
        const bool bracketed = host.host.find(':') != std::string::npos;
        return Url(format("https://{0}{1}{2}:{3}", bracketed ? "[" : "", host.host, bracketed ? "]" : "", port.port));
    }
};

struct ServerUrl {
    ServerHostAndPort hostAndPort;
    // When set, `tokenKey` ignores the address, so the stored token is still found after the host
    // or port changes.
    bool isProduction = false;
    QEL_RECORD(ServerUrl, hostAndPort, isProduction)

    Url httpUrl() const { return hostAndPort.httpUrl(); }
    /// Under which this server's login token is stored.
    std::string tokenKey() const { return isProduction ? "PRODUCTION-SERVER" : hostAndPort.asString(); }
};

} // namespace game
