#pragma once

#include <atomic>
#include <deque>
#include <memory>
#include <mutex>

#include "online/api/connected_server_api.h"
#include "online/friends/in_msg.h"
#include "online/friends/out_msg.h"
#include "platform/net/net_tcp_client.h"

namespace online {

/// The long-lived connection to the friend service: one JSON object a line each way, an empty line a ping. The
/// authentication line goes first on every connection; incoming lines are read into messages on the reader thread
/// and wait in a queue for `tryPopMessage`. One client is one connection: the owner makes a new one to reconnect.
class FriendServiceClient final : public net::NetTcpClient {
public:
    struct Args {
        net::NetTcpClient::Args client;
        ConnectedServerAPI::SessionToken sessionToken;
        /// What the authentication line says of the client: the session's game version and the platform.
        ClientVersion gameVersion;
        ClientPlatform clientPlatform;

        bool operator==(const Args&) const = default;
        std::int32_t GetHashCode() const {
            return combineHash(combineHash(combineHash(hashOf(client), hashOf(sessionToken)), hashOf(gameVersion)),
                               hashOf(clientPlatform));
        }
        /// Without the session token.
        std::string ToString() const {
            return format("FriendServiceClient.Args(client: {0}, gameVersion: {1}, clientPlatform: {2})", client,
                          gameVersion, clientPlatform);
        }
    };

    /// A line (without its line feed) must be shorter than this.
    static constexpr std::size_t bufferBytes = 262'144;
    static constexpr std::uint8_t pingByte = 10;

    /// Connects at once on a thread of its own; `status` goes out with the authentication.
    static std::shared_ptr<FriendServiceClient> open(Args args, IFriendStatusOnline status);

    const Args& friendArgs() const { return args_; }

    void sendThreadSafe(const IOutMsg& msg);
    void sendThreadSafe(const JsonObject& object);
    /// One line; dropped once the client is closing or faulted.
    void sendThreadSafe(std::string_view line);

    /// The oldest message read, if any; any thread.
    bool tryPopMessage(Option<IInMsg>& msg);
    Option<IInMsg> tryPopMessage();

    /// What a line read does; the reader thread runs it. Public for tests of the framing.
    void handleLine(std::string_view line);
    /// The service refused the login for want of room, with the error "full", and the client closed; any thread.
    bool refusedFull() const { return refusedFull_; }
    /// The service's error for a login it has no room for.
    static constexpr std::string_view fullError = "full";

private:
    friend class net::NetTcpClient;
    FriendServiceClient(Args args, IFriendStatusOnline status);

    Option<ReaderLoopMain> createReaderLoopMain() override;
    std::unique_ptr<net::ByteStream> modifyStream(net::ByteStream& tls) override;
    void handleMessage(const Config& root);

    const Args args_;
    std::atomic<bool> refusedFull_ = false;
    std::mutex messagesLock_;
    std::deque<IInMsg> messages_;
};

} // namespace online
