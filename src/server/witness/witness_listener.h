#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/relay/server/match_witness.h"
#include "server/base.h"

namespace server {

/// The game server's end of the witness channel: takes the records that relays in processes of their own send, each
/// checked against the secret that they share, and hands each to `witness`. A connection that sends a record out of
/// turn, too long or under another secret is closed and logged. Listens on threads of its own while it lives.
class WitnessListener {
public:
    /// Relays that may be connected at once; more wait for their turn.
    static constexpr std::size_t maxConnections = 16;

    /// Listens at once on `host`:`port`, 0 taking a free port. Throws `InvalidOperationException` when it cannot,
    /// and `ArgumentException` for a secret shorter than the channel's least.
    WitnessListener(const std::string& host, int port, std::string secret,
                    std::function<void(const corvex::WitnessedMatch&)> witness);
    /// Stops listening and ends every connection.
    ~WitnessListener();

    int port() const;

private:
    struct State;
    std::shared_ptr<State> state_;
};

} // namespace server
