#pragma once

#include <memory>

#include "server/base.h"
#include "server/game/game_service.h"
#include "server/tls/tls_listener.h"

namespace server {

/// Receives replay uploads over TLS: a big-endian 32-bit length and the client description in ASCII, the replay id
/// and the session token as two 36-character texts, then one gzip stream until the client ends the connection.
/// An upload whose session token the game server knows is stored whole once the stream ends.
class ReplaySink {
public:
    static constexpr std::int32_t maxClientMetaBytes = 1024;
    static constexpr std::size_t idBytes = 36;
    /// A longer stream is dropped.
    static constexpr std::size_t maxReplayBytes = 64 << 20;
    /// The header must come this soon after the handshake; the stream after it may idle as the listener allows.
    static constexpr int headerSeconds = 10;
    /// Uploads open at once from one address: a player sends one replay at a time.
    static constexpr std::size_t maxUploadsPerAddress = 8;

    ReplaySink(GameService& game, const CertificateFiles& certificates, const TlsListener::Options& options);

    int port() const { return listener_.port(); }
    void stop() { listener_.stop(); }

    /// Reads one upload from `connection` and hands it to `game`; after the header, a read may wait `idleSeconds`.
    /// False for an upload that was not stored.
    static bool receive(GameService& game, TlsConnection& connection, int idleSeconds);

private:
    TlsListener listener_;
};

} // namespace server
