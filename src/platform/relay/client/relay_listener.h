#pragma once

#include <string_view>

#include "platform/relay/disconnect_cause.h"

namespace corvex {

/// News from a `RelayClient`, given while it dispatches. A listener may call the client, and add or remove listeners.
class RelayListener {
public:
    virtual ~RelayListener() = default;

    /// After `connectToRegion`; not after leaving a room.
    virtual void onJoinedLobby() {}
    /// The room's players and their properties are already known.
    virtual void onJoinedRoom() {}
    /// After either refusal the client is in the lobby again.
    virtual void onCreateRoomFailed(std::string_view /*reason*/) {}
    virtual void onJoinRoomFailed(std::string_view /*reason*/) {}

    /// One of these three follows every end of a connection that the client did not ask for.
    virtual void onFailedToConnect(DisconnectCause) {}
    virtual void onConnectionLost(DisconnectCause) {}
    virtual void onMaxCcuReached() {}

    /// The client is being destroyed while this listener is still registered; nothing more comes from it.
    virtual void onClientDestroyed() {}
};

} // namespace corvex
