#pragma once

#include <filesystem>
#include <memory>
#include <mutex>

#include "server/base.h"
#include "server/game/game_service.h"
#include "server/tls/tls_listener.h"

namespace server {

/// Receives replay uploads over TLS: a big-endian 32-bit length and the client description in ASCII, the replay id
/// and the session token as two 36-character texts, then one gzip stream until the client ends the connection.
/// An upload whose session token the game server knows is inflated as it arrives, only to check it, and written to
/// a spool file as it comes; one that is no gzip stream, or grows past a limit, is refused at once with nothing
/// kept. Once the stream ends whole, it is stored.
class ReplaySink {
public:
    static constexpr std::int32_t maxClientMetaBytes = 1024;
    static constexpr std::size_t idBytes = 36;
    /// A longer stream is dropped, as is one that inflates to more than `GZip::maxDecompressedSize`.
    static constexpr std::size_t maxReplayBytes = 64 << 20;
    /// The header must come this soon after the handshake; the stream after it may idle as the listener allows.
    static constexpr int headerSeconds = 10;
    /// Uploads open at once from one address: a player sends one replay at a time.
    static constexpr std::size_t maxUploadsPerAddress = 8;

    /// Spool files are made in `spoolDir`, and gone once their upload is stored or refused.
    ReplaySink(GameService& game, const CertificateFiles& certificates, const TlsListener::Options& options,
               std::filesystem::path spoolDir);

    int port() const { return listener_.port(); }
    void stop() { listener_.stop(); }

    /// Reads one upload from `connection` and hands it to the game server; after the header, a read may wait
    /// `idleSeconds`. False for an upload that was not stored.
    bool receive(TlsConnection& connection, int idleSeconds);

private:
    GameService& game_;
    std::filesystem::path spoolDir_;
    /// Uploads are read back from their spool file and stored one at a time, so that only one is held whole.
    std::mutex storing_;
    TlsListener listener_;
};

} // namespace server
