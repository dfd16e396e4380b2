#pragma once

#include <atomic>
#include <thread>

#include "platform/relay/server/relay_server.h"

namespace corvex {

/// A relay inside this process, running on a thread of its own for as long as the object lives.
class RelayServerThread {
public:
    /// By default on a free port of the loopback interface.
    explicit RelayServerThread(ServerSettings settings = {.bind = {"127.0.0.1", 0}});

    const Endpoint& endpoint() const { return endpoint_; }
    /// From now on answers nothing, as a relay that crashed, until it goes.
    void pause() { paused_ = true; }

private:
    Endpoint endpoint_;
    std::atomic<bool> paused_ = false;
    RelayServer server_;
    std::jthread thread_;
};

} // namespace corvex
