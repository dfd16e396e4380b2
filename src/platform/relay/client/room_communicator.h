#pragma once

#include "core/text/format.h"
#include "platform/lockstep/session/online/communicator.h"
#include "platform/lockstep/session/online/real_time.h"
#include "platform/relay/client/relay_client.h"

namespace corvex {

/// Connects a lockstep session to the arbiter of the room that `client` is in. The client must outlive it, and is
/// best serviced just before the session is updated.
class RoomCommunicator final : public lockstep::ICommunicator {
public:
    /// For the room that `client` is in.
    explicit RoomCommunicator(RelayClient& client) : client_(client), room_(client.roomsJoined()) {}

    void send(ByteView packet) override { client_.sendToArbiter(packet); }
    bool receive(Bytes& packet) override { return client_.receiveFromArbiter(packet); }
    double now() const override { return lockstep::realSeconds(); }

    std::string failure() const override {
        if (client_.inRoom() && client_.roomsJoined() == room_) return {};
        if (client_.lastLoss().isSome())
            return format("The connection to the relay was lost: {0}", client_.lastLoss().get());
        return "This client is no longer in the match's room.";
    }

private:
    RelayClient& client_;
    std::uint32_t room_;
};

} // namespace corvex
