#pragma once

#include "platform/engine/content/asset.h"
#include "progression/data/server_address.h"

namespace game {

/// A server that developers may switch to, under this asset's name.
class ServerUrlSO final : public Asset {
public:
    ServerHost host{"localhost"};
    ServerPort port{8080};
    QEL_FIELDS(storedAs(host.host, "host"), storedAs(port.port, "port"))

    ServerHostAndPort hostAndPort() const { return {host, port}; }
};

} // namespace game
