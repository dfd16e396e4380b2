#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/relay/server/match_witness.h"
#include "platform/relay/server/witness_channel.h"
#include "server/base.h"

namespace server {

/// How long a witness connection may wait, in seconds.
struct WitnessLimits {
    /// A connection that has not signed in this long after it came is closed: a relay answers its challenge with its
    /// hello at once.
    double helloSeconds = 2;
    /// A relay that has signed in and sends nothing, not even its keep-alive, for this long is let go.
    double idleSeconds = 4 * corvex::witness_channel::keepAliveSeconds;
};

/// The game server's end of the witness channel: takes the records that relays in processes of their own send, each
/// checked against the secret that they share, and hands each to `witness`. A connection must sign in with its hello
/// before it holds a relay's place, so that those without the secret only ever wait a few seconds among many: of one
/// address a few wait at once, and past those, or past `maxWaiting`, a newcomer takes the place of the one that waited
/// longest unless its hello has come, so that no connection without the secret keeps a relay of the same address out.
/// Every connection that it closes is logged with the reason, those that never signed in a few a minute and the rest
/// counted. Listens on threads of its own while it lives.
class WitnessListener {
public:
    /// Relays that may be signed in at once; one more is closed.
    static constexpr std::size_t maxRelays = 16;
    /// Connections that have not signed in yet.
    static constexpr std::size_t maxWaiting = 256;

    /// Listens at once on `host`:`port`, 0 taking a free port, and on each of `alsoHosts` at the same port, as on the
    /// loopback beside a network address; one that is `host` again is left out. Each is an IPv4 address. Throws
    /// `InvalidOperationException` when it cannot, and `ArgumentException` for a secret shorter than the channel's
    /// least. `clock` is the server's, in seconds since the epoch, which it tells each relay that signs in; none takes
    /// the system's.
    WitnessListener(const std::string& host, int port, std::string secret,
                    std::function<void(const corvex::WitnessedMatch&)> witness, WitnessLimits limits = {},
                    std::function<std::int64_t()> clock = {}, const std::vector<std::string>& alsoHosts = {});
    /// Stops listening and ends every connection.
    ~WitnessListener();

    int port() const;
    /// Relays signed in now; for tests, which wait on it.
    std::size_t relays() const;

private:
    struct State;
    std::shared_ptr<State> state_;
};

} // namespace server
