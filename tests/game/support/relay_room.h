#pragma once

#include <functional>

#include "platform/relay/client/relay_client.h"
#include "platform/relay/server/server_thread.h"

namespace game {

/// A relay on the loopback with two players in one room: `you`, the process's current client, which the engine's frame
/// serves, and `other`, which `serveUntil` serves.
class RelayRoom {
public:
    RelayRoom();
    RelayRoom(const RelayRoom&) = delete;
    ~RelayRoom();

    /// Serves both players an engine frame at a time until `done`; a test fails where it never comes.
    void serveUntil(const std::function<bool()>& done);

    corvex::RelayServerThread server;
    corvex::RelayClient you, other;
};

/// A relay on the loopback and one client of it, the process's current client, which the engine's frame serves.
class CurrentRelay {
public:
    CurrentRelay();
    CurrentRelay(const CurrentRelay&) = delete;
    ~CurrentRelay();

    /// Steps engine frames until `done`; false where it never comes, as the limit only guards a hang.
    bool serveUntil(const std::function<bool()>& done);

    corvex::RelayServerThread server;
    corvex::RelayClient client;
};

} // namespace game
