#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sched.h>
#include <sys/mount.h>
#include <unistd.h>

#include "core/json/json.h"
#include "server/store/database.h"
#include "server/support/failing_files.h"
#include "server/support/server_fixture.h"
#include "support/log_capture.h"
#include "support/small_disk.h"

namespace server::testing {
namespace {

namespace fs = std::filesystem;

TEST(FullDisk, AChangeTheStoreCannotTakeIsAnsweredBusyAndKeepsNothing) {
    if (!support::SmallDisk::possible()) GTEST_SKIP() << "the system lets this process mount no filesystem of its own";
    // A player who can pay for a few boxes, and a data folder of a few MiB.
    DataDir content, data;
    const support::SmallDisk disk(data.path(), 8 << 20);
    ASSERT_TRUE(disk.mounted()) << std::strerror(errno);
    LocalServerOptions options = servedContent(quiet(), content.path(), {{"hardCurrency: 25", "hardCurrency: 1000"}});
    options.dataDir = data.path();
    const auto server = std::make_unique<LocalServer>(options);
    GameClient player(options.host, server->gamePort(), server->caFile());
    const std::int64_t wealth = integerAt(player.login(), "state.user.hardCurrency");
    const auto purchase = [&] {
        return player.action("purchase-lootbox-for-hard-currency", {{"id", "small-box"}, {"amount", 1u}});
    };
    ASSERT_EQ(purchase().status, 200);
    const JsonNode before = player.login();
    const std::int64_t price = wealth - integerAt(before, "state.user.hardCurrency");

    ASSERT_TRUE(disk.fill());
    support::LogCapture log;
    GameClient newcomer(options.host, server->gamePort(), server->caFile());
    const JsonObject preferences{
        {"data",
         JsonObject{
             {"r", JsonList{}},
             {"a", JsonObject{{"s", JsonObject{{"name", "value"}}}, {"i", JsonObject{}}, {"f", JsonObject{}}}}}}};
    // As the game logs in: with the login token it holds, or none for a new account.
    const auto login = [](GameClient& client, const std::string& token) {
        return client.post(
            "login", Json::Serialize(JsonObject{{"gameVersion", "1.0"},
                                                {"clientPlatform", "devel"},
                                                {"steamSignInTicket", nullptr},
                                                {"googleSignInIdToken", nullptr},
                                                {"serverLoginToken", token.empty() ? JsonNode() : JsonNode(token)}}));
    };
    const std::pair<std::string_view, std::function<Reply()>> writes[] = {
        {"a new account's login", [&] { return login(newcomer, ""); }},
        {"a login", [&] { return login(player, player.loginToken); }},
        {"a purchase", purchase},
        {"preferences", [&] { return player.action("store-server-prefs", preferences); }},
        {"a campaign launch",
         [&] {
             return player.action("launch-campaign", {{"stage", 0u}});
         }},
        {"the purchase again", purchase},
    };
    for (const auto& [what, write] : writes) {
        const Reply reply = write();
        EXPECT_EQ(reply.status, 503) << what << ": " << reply.body;
        EXPECT_EQ(reply.body, R"({"error":"busy"})") << what;
        EXPECT_GT(std::atoi(reply.retryAfter.c_str()), 0) << what << ": Retry-After '" << reply.retryAfter << "'";
    }
    // What only reads is answered as ever.
    EXPECT_EQ(player.action("leaderboard-casual", {}).status, 200);
    // The log names the full disk once for all of them, with the folder that is full.
    const std::vector<std::string> errors = log.errors();
    ASSERT_EQ(errors.size(), 1u) << ::testing::PrintToString(errors);
    EXPECT_NE(errors[0].find(data.path().string()), std::string::npos) << errors[0];

    // Once there is room, the change goes through, from what was stored before the disk filled.
    disk.makeRoom();
    ASSERT_EQ(purchase().status, 200);
    const JsonNode after = player.login();
    EXPECT_GT(price, 0);
    EXPECT_EQ(integerAt(after, "state.user.hardCurrency"), integerAt(before, "state.user.hardCurrency") - price);
    EXPECT_EQ(Json::Serialize(at(after, "serverStoredData")), Json::Serialize(at(before, "serverStoredData")));
    EXPECT_EQ(integerAt(after, "state.user.campaignStage"), integerAt(before, "state.user.campaignStage"));
}

/// A player who can pay for a few boxes, on a server whose store's files fail where `files` says.
class FailingDisk : public ::testing::Test {
protected:
    FailingFiles files;
    DataDir content;
    LocalServerOptions options = servedContent(quiet(), content.path(), {{"hardCurrency: 25", "hardCurrency: 1000"}});
    ServerFixture fixture{options};
    GameClient player = fixture.client();
    std::int64_t wealth = integerAt(player.login(), "state.user.hardCurrency");

    Reply purchase() {
        return player.action("purchase-lootbox-for-hard-currency", {{"id", "small-box"}, {"amount", 1u}});
    }
    std::int64_t hardCurrency() { return integerAt(player.login(), "state.user.hardCurrency"); }
};

TEST_F(FailingDisk, ACommitWhoseLogWasWrittenButNotSyncedIsAnsweredAsAFaultThatIsNotSentAgain) {
    ASSERT_EQ(purchase().status, 200);
    const std::int64_t price = wealth - hardCurrency();
    ASSERT_GT(price, 0);

    support::LogCapture log;
    files.failLogSyncs = true;
    const Reply failed = purchase();
    files.failLogSyncs = false;
    ASSERT_GT(files.failed.load(), 0) << "the commit synced nothing";
    // The disk as a server that stopped now would find it: the failed commit's frames are whole in the log, and its
    // recovery takes them. A client that sent the purchase again would have paid twice.
    const DataDir stopped;
    fs::create_directories(stopped.path());
    const fs::path file = fixture.server->databaseFile();
    for (const std::string suffix : {"", "-wal"})
        fs::copy_file(file.string() + suffix, stopped.path() / (file.filename().string() + suffix));
    {
        Database restarted(stopped.path() / file.filename());
        Statement stored(restarted,
                         "SELECT json_extract(state, '$.user.hardCurrency') FROM accounts WHERE user_id = ?");
        stored.bind(1, player.userId);
        ASSERT_TRUE(stored.step());
        EXPECT_EQ(stored.integer(0), wealth - 2 * price) << "the failed purchase is on disk";
    }

    EXPECT_EQ(failed.status, 500) << failed.body;
    EXPECT_EQ(failed.body, R"({"error":"internal-error"})");
    EXPECT_EQ(failed.retryAfter, "");
    const std::vector<std::string> errors = log.errors();
    EXPECT_TRUE(std::ranges::any_of(errors, [&](const std::string& line) {
        return line.find(file.string()) != std::string::npos && line.find("may be on disk") != std::string::npos;
    })) << ::testing::PrintToString(errors);
    // The running server holds it as not made, as it answered; the next purchase is paid once.
    EXPECT_EQ(hardCurrency(), wealth - price);
    ASSERT_EQ(purchase().status, 200);
    EXPECT_EQ(hardCurrency(), wealth - 2 * price);
}

TEST_F(FailingDisk, AChangeWhoseDiskFailedBeforeItsCommitIsStillAnsweredBusyAndKeepsNothing) {
    ASSERT_EQ(purchase().status, 200);
    const std::int64_t price = wealth - hardCurrency();
    files.failWriteLocks = true;
    const Reply busy = purchase();
    files.failWriteLocks = false;
    ASSERT_GT(files.failed.load(), 0) << "the change took its lock";
    EXPECT_EQ(busy.status, 503) << busy.body;
    EXPECT_EQ(busy.body, R"({"error":"busy"})");
    EXPECT_GT(std::atoi(busy.retryAfter.c_str()), 0) << "Retry-After '" << busy.retryAfter << "'";
    EXPECT_EQ(hardCurrency(), wealth - price);
    ASSERT_EQ(purchase().status, 200) << "sent again";
    EXPECT_EQ(hardCurrency(), wealth - 2 * price);
}

} // namespace
} // namespace server::testing
