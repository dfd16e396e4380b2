#pragma once

#include <memory>

#include "game/match/session/replay_recorder.h"
#include "online/api/connected_server_api.h"
#include "online/api/server_api.h"
#include "online/base.h"
#include "online/records/replay_sender_config.h"
#include "platform/net/net_tcp_client.h"
#include "progression/metagame/client_identity.h"
#include "progression/metagame/ids.h"

namespace online {

/// Uploads one match's replay to the replay sink while it is recorded: a plain header naming the client, the replay
/// and the session, then everything queued through one gzip stream. Best effort: failures are logged, nothing is
/// read from the sink and nothing is retried.
class ReplaySender final : public net::NetTcpClient, public IReplaySender {
public:
    /// Fixed for the life of one upload.
    struct ToSend {
        ConnectedServerAPI::SessionToken sessionToken;
        ReplayId replayId;
        ClientMeta clientMeta;

        /// The header: the description's byte count as a big-endian 32-bit number, the description in ASCII ("?"
        /// for other characters), then the replay id and the session token as 36 ASCII characters each.
        void send(net::ByteStream& stream) const;
        std::vector<std::uint8_t> header() const;

        bool operator==(const ToSend&) const = default;
        std::int32_t GetHashCode() const;
        /// The session token masked.
        std::string ToString() const;
    };

    /// Connects at once on a thread of its own.
    static std::shared_ptr<ReplaySender> open(Args args, ToSend toSend);
    /// The sink on the game server's host, trusting what the game server's client trusts; no pings.
    static Args argsFor(const ServerAPI& api, const ReplaySenderConfig& config);

    const ToSend& toSend() const { return toSend_; }

    void sendThreadSafe(std::uint8_t byte) override { NetTcpClient::sendThreadSafe(byte); }
    void sendThreadSafeBE(std::int32_t value) override { NetTcpClient::sendThreadSafeBE(value); }
    void sendThreadSafe(ByteSpan bytes, std::size_t offset, std::size_t count) override {
        NetTcpClient::sendThreadSafe(bytes, offset, count);
    }
    void sendThreadSafe(ByteSpan bytes) { NetTcpClient::sendThreadSafe(bytes); }
    /// What is queued is still sent, then the gzip stream is ended.
    void close() override { NetTcpClient::close(); }

private:
    friend class net::NetTcpClient;
    ReplaySender(Args args, ToSend toSend);

    Option<ReaderLoopMain> createReaderLoopMain() override { return None; }
    std::unique_ptr<net::ByteStream> modifyStream(net::ByteStream& tls) override;

    const ToSend toSend_;
};

} // namespace online
