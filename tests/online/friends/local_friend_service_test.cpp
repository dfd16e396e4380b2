/*
 * Runs two players end to end against the local server: each logs in through the API, takes a
 * nickname, then uses the returned session token and friend service settings to open a friend
 * service client. From there the test works purely by messages, sending on one client and polling
 * the other, or the same one for confirmations. Waiting discards messages of other kinds, so the
 * expectations on one client have to follow the order in which its messages arrive.
 */
#include "online/api/connected_server_api.h"
#include "online/api/login.h"
#include "online/friends/friend_service_client.h"
#include "online/support/local_friend_server.h"

namespace online {
namespace {

using namespace std::chrono_literals;

/// The local server on free loopback ports, and players that log in to it and then to its friend service.
struct LocalFriendServiceTest : LocalFriendServerTest {
    struct Player {
        LoginResult login;
        std::shared_ptr<FriendServiceClient> client;
    };

    Player player(std::string_view nickname) {
        const auto result = await(login(*api, LoginRequest{{"1.0"}, ClientPlatform::devel, None, None, None}));
        const LoginResult login = result.cValue().get();
        // The nickname goes through the API before the friend client opens, and the test later
        // expects it as the friend's name and as the chat sender. A failure here is recorded but
        // does not stop the login.
        ConnectedServerAPI session(api, {login.sessionToken}, {"1.0"});
        EXPECT_TRUE(await(session.setNickname(std::string(nickname))).isRight());
        const auto& config = login.serverGameConfig.friendServiceConfig;
        // Verified against the server's own authority, under the name its certificate carries.
        FriendServiceClient::Args args{
            {"localhost", config.port.port,
             some(net::NetTcpClient::PingSettings{FriendServiceClient::pingByte,
                                                  std::chrono::milliseconds(config.pingPeriod.millis())}),
             local->caFile().string()},
            {login.sessionToken},
            ClientVersion{"1.0"},
            ClientPlatform::devel};
        return Player{login, FriendServiceClient::open(std::move(args), FriendStatus::Online{})};
    }

    /// The next message of kind `M`, skipping others; fails after a minute, which only a hang takes.
    template <class M>
    M next(FriendServiceClient& client) {
        const auto until = std::chrono::steady_clock::now() + 60s;
        while (std::chrono::steady_clock::now() < until) {
            // Popping removes the message, so one of another kind is lost to later calls. The loop
            // then retries at once and sleeps only when the queue is empty.
            if (auto msg = client.tryPopMessage(); msg.isSome()) {
                if (const M* wanted = std::get_if<M>(&msg.get().v)) return *wanted;
                continue;
            }
            std::this_thread::sleep_for(1ms);
        }
        ADD_FAILURE() << "no " << typeid(M).name() << " arrived";
        // The failure above is non-fatal, so the caller carries on with a default-constructed
        // message; M must therefore be default-constructible.
        return M{};
    }
};

TEST_F(LocalFriendServiceTest, TwoPlayersLogInBefriendEachOtherAndChat) {
    Player floe = player("Floe");
    Player kit = player("Kit");
    EXPECT_TRUE(next<InMsg::Login>(*floe.client).friends.empty());
    EXPECT_TRUE(next<InMsg::Login>(*kit.client).maybeParty.isNone());

    // A fresh random id ties the confirmation to this very request, since the sender gets the same
    // id back.
    const MsgId request = MsgId::random();
    floe.client->sendThreadSafe(IOutMsg(OutMsg::SendFriendRequest{kit.login.userId, request}));
    EXPECT_EQ(next<InMsg::Confirmation>(*floe.client).msgId, request);
    EXPECT_EQ(next<InMsg::IncomingFriendRequest>(*kit.client).friend_.id, floe.login.userId);

    const MsgId accept = MsgId::random();
    kit.client->sendThreadSafe(IOutMsg(OutMsg::AcceptFriendRequest{floe.login.userId, accept}));
    EXPECT_EQ(next<InMsg::Confirmation>(*kit.client).msgId, accept);
    const auto established = next<InMsg::FriendshipEstablished>(*floe.client);
    EXPECT_EQ(established.friend_.friend_.id, kit.login.userId);
    EXPECT_EQ(established.friend_.friend_.name, some(std::string("Kit")));
    EXPECT_TRUE(FriendStatus::isOnline(established.friend_.status.type()));

    // The status sent as MatchStarting reaches the friend as type OnlinePreMatch, so the two sides
    // are compared by type.
    kit.client->sendThreadSafe(IOutMsg(OutMsg::UpdateStatus{FriendStatus::MatchStarting{}}));
    const auto update = next<InMsg::StatusUpdate>(*floe.client);
    EXPECT_EQ(update.userId, kit.login.userId);
    EXPECT_EQ(update.status.type(), FriendStatus::Type::OnlinePreMatch);

    // The markup in the text must arrive unchanged, neither escaped nor stripped.
    floe.client->sendThreadSafe(IOutMsg(OutMsg::ChatMsg{"gg <b>all</b>", ChatType::Global}));
    const auto heard = next<InMsg::ChatMsg>(*kit.client);
    EXPECT_EQ(heard.name, "Floe");
    EXPECT_EQ(heard.text, "gg <b>all</b>");
    EXPECT_EQ(heard.chat, ChatType::Global);

    floe.client->close();
    kit.client->close();
    // Closing may finish after close() returns, so both clients are polled until a shared
    // deadline; the final check turns a timeout into a failure instead of a hang.
    const auto until = std::chrono::steady_clock::now() + 60s;
    while (!(floe.client->closed() && kit.client->closed()) && std::chrono::steady_clock::now() < until) {
        std::this_thread::sleep_for(1ms);
    }
    EXPECT_TRUE(floe.client->closed() && kit.client->closed());
}

} // namespace
} // namespace online
