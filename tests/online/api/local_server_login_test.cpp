#include <atomic>
#include <filesystem>

#include <unistd.h>

#include "online/api/connected_server_api.h"
#include "online/api/login.h"
#include "online/support/online_test.h"
#include "server/local_server.h"
#include "server/support/server_fixture.h"

namespace online {
namespace {

std::atomic<int> folders = 0;

/// The local server on free loopback ports, over a data folder of its own.
struct LocalServerLoginTest : OnlineTest {
    LocalServerLoginTest() {
        std::filesystem::remove_all(dataDir);
        start(options());
    }

    server::LocalServerOptions options() const {
        server::LocalServerOptions options;
        options.dataDir = dataDir;
        options.logRequests = false;
        options.handshakeMs = some(server::testing::unhurriedHandshakeMs);
        return options;
    }

    /// In place of the server running, if one is.
    void start(const server::LocalServerOptions& options) {
        api.reset();
        local.reset();
        local = std::make_unique<server::LocalServer>(options);
        ServerAPI::Options trusting;
        trusting.caFile = local->caFile().string();
        api = std::make_shared<ServerAPI>(
            ServerUrl{{{"localhost"}, {static_cast<std::uint16_t>(local->gamePort())}}, false}, trusting);
    }

    ~LocalServerLoginTest() override {
        local.reset();
        std::error_code ignored;
        std::filesystem::remove_all(dataDir, ignored);
    }

    const std::filesystem::path dataDir = std::filesystem::path(testing::TempDir()) /
                                          format("stravelle-online-{0}-{1}", ::getpid(), folders.fetch_add(1));
    std::unique_ptr<server::LocalServer> local;
    std::shared_ptr<ServerAPI> api;
};

TEST_F(LocalServerLoginTest, StopsAtOnceWhileTheClientKeepsItsConnectionAlive) {
    // The client's connection waits for its next request for an hour, and a stop as long for the requests that run:
    // a stop that waited for the idle connection, or took it for a running one, would end no sooner than the test's
    // guard against a hang. The stop comes back while the connection is still kept alive.
    auto keeping = options();
    keeping.keepAliveMs = keeping.stopGraceMs = some(3'600'000);
    start(keeping);
    ASSERT_TRUE(await(login(*api, LoginRequest{{"1.0"}, ClientPlatform::devel, None, None, None})).isC());
    local.reset();
}

TEST_F(LocalServerLoginTest, TheLocalServersReplyReadsWholeAndItsRoutesAnswer) {
    const LoginRequest request{{"1.0"}, ClientPlatform::devel, None, None, None};
    const auto first = await(login(*api, request));
    ASSERT_TRUE(first.isC()) << toText(first).substr(0, 2000);
    const LoginResult result = first.cValue().get();
    EXPECT_EQ(result.serverGameConfig.chests.wheelOfFortuneRewards.toArray().size(), 8u);
    EXPECT_FALSE(result.serverGameConfig.mmrRanks.table.empty());
    EXPECT_EQ(result.newState->user()->characterGuid.asString().size(), 36u);

    // The login token names the same account next time.
    auto again = request;
    again.serverLoginToken = some(result.loginToken);
    const auto second = await(login(*api, again));
    ASSERT_TRUE(second.isC());
    EXPECT_EQ(second.cValue().get().userId, result.userId);

    ConnectedServerAPI session(api, {second.cValue().get().sessionToken}, {"1.0"});
    // A later login hands out a new session token, so this one is used before the next login below.
    EXPECT_TRUE(await(session.setNickname("Floe")).isRight());
    // The quests are drawn again once their time has come.
    local->setNow(result.newState->user()->dailyQuestRefresh.secondsSinceEpoch);
    EXPECT_TRUE(await(session.refreshDailyQuests()).isRight());

    // The leaderboards build a body of their own; the shared empty one keeps only the three session fields.
    EXPECT_TRUE(await(session.fetchLeaderboardCasual()).isRight());
    EXPECT_TRUE(await(session.fetchLeaderboardRanked()).isRight());
    EXPECT_TRUE(await(session.listFeaturedReplays()).isRight());
    EXPECT_EQ(session.noParamsJsonDict().size(), 3u);
    ServerPrefValBackend::ServerUpdates updates;
    updates.intMap["counter:matches"] = 3;
    updates.addDeleted("gone");
    EXPECT_TRUE(await(session.storeServerPrefs(updates)).isRight());
    const auto third = await(login(*api, again));
    ASSERT_TRUE(third.isC());
    EXPECT_EQ(*third.cValue().get().serverStoredData.intMap.find("counter:matches"), 3);

    ConnectedServerAPI stale(api, {result.sessionToken}, {"1.0"});
    EXPECT_EQ(toText(await(stale.setNickname("Old")).leftOrThrow()),
              "RequestError(ExpectedError(value: BadSessionToken))");
}

} // namespace
} // namespace online
