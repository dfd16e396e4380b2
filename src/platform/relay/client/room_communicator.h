#pragma once

#include "platform/lockstep/session/online/communicator.h"
#include "platform/lockstep/session/online/real_time.h"
#include "platform/relay/client/relay_client.h"

namespace corvex {

/// Connects a lockstep session to the arbiter of the room that `client` is in. The client must outlive it, and is
/// best serviced just before the session is updated.
class RoomCommunicator final : public lockstep::ICommunicator {
public:
    explicit RoomCommunicator(RelayClient& client) : client_(client) {}

    void send(ByteView packet) override { client_.sendToArbiter(packet); }
    bool receive(Bytes& packet) override { return client_.receiveFromArbiter(packet); }
    double now() const override { return lockstep::realSeconds(); }

private:
    RelayClient& client_;
};

} // namespace corvex
