#pragma once

#include "core/data/forward.h"
#include "online/base.h"
#include "progression/data/server_address.h"

namespace online {

/// Where the relay's name server listens, on the game server's host.
struct RelayConfig {
    ServerPort port;
    QEL_RECORD(RelayConfig, port)

    /// {"port": a port number}.
    static const ConfigParser<RelayConfig>& parser();
    /// JSON null gives none.
    static const ConfigParser<Option<RelayConfig>>& optParser();
};

} // namespace online
