#pragma once

#include "core/data/duration.h"
#include "online/base.h"
#include "progression/data/server_address.h"

namespace online {

/// Where the friend service listens, on the game server's host, and how often the client pings it.
struct FriendServiceConfig {
    ServerPort port;
    qel::lib::Duration pingPeriod;
    QEL_RECORD(FriendServiceConfig, port, pingPeriod)

    /// {"port": a port number, "pingPeriod": milliseconds}.
    static const ConfigParser<FriendServiceConfig>& parser();
};

} // namespace online
