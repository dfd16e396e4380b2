#pragma once

#include "platform/lockstep/session/online/arbiter.h"
#include "platform/relay/region.h"

namespace corvex {

struct ServerSettings {
    /// Port 0 takes a free one.
    Endpoint bind{"127.0.0.1"};
    /// What the server answers as a name server; by default itself, as the only region.
    std::vector<Region> regions{{CloudRegionCode::eu, "default", ""}};
    /// Further clients are turned away with `MaxCcuReached`.
    std::size_t maxClients = 1000;
    std::size_t maxRooms = 500;
    /// A client that is silent for this long is dropped, as is one that has not entered the lobby in twice the time.
    int timeoutMs = 10'000;
    lockstep::ArbiterSettings arbiter;
};

} // namespace corvex
