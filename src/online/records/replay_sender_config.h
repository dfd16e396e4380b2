#pragma once

#include "core/data/forward.h"
#include "online/base.h"
#include "progression/data/server_address.h"

namespace online {

/// The port of the replay sink on the game server's host.
struct ReplaySenderConfig {
    ServerPort port;
    QEL_RECORD(ReplaySenderConfig, port)

    /// {"port": port number}.
    static const ConfigParser<ReplaySenderConfig>& parser();
    /// JSON null gives none.
    static const ConfigParser<Option<ReplaySenderConfig>>& optParser();
};

} // namespace online
