// `kill -9` of the server program during a burst of actions: whatever it acknowledged is in its database.
#include <gmock/gmock.h>

#include "online/session/session_fixture.h"
#include "online/support/server_program.h"

namespace online {
namespace {

class ServerCrashTest : public SessionFixture {};

TEST_F(ServerCrashTest, KillingTheServerProgramLosesNoAcknowledgedAction) {
    // The friend service dies with the program too; only the game server's actions are looked at here.
    const SilentFriendService silent;
    // The in-process server made the data folder with its authority; the program takes it over on its own port.
    stopServer();
    const int port = freePort();
    gamePort = port;
    const std::string caFile = (dataDir / "ca.pem").string();
    ASSERT_TRUE(std::filesystem::exists(caFile)) << "the server writes its authority's certificate there";
    // Each purchase of the burst is paid for, or the server would refuse the second.
    const auto content = wealthyPlayerContent(dataDir / "content");
    auto program = std::make_unique<ServerProcess>(dataDir, port, 0, content);

    auto session = std::make_unique<Session>(makeApi(caFile), GameInit::instance(true, false), tokens);
    const LoggedInSessionPtr s = loggedIn(*session);
    const std::int32_t doublersBefore = s->gameState()->user()->doublers;
    const auto item = s->serverGameConfig().hardCurrencyShopItems.doublers[0];
    constexpr int burst = 60;
    for (int i = 0; i < burst; ++i)
        s->queueAction(
            std::make_shared<SessionAction::PurchaseForHardCurrency>(PurchaseForHardCurrencyKind::Doubler, item));

    const auto acknowledged = [&] {
        return burst - int(s->actionQueue().pendingCount()) - (s->actionQueue().executingAction() ? 1 : 0);
    };
    stepUntil([&] { return acknowledged() >= burst / 3; });
    program->kill9();
    const int acked = acknowledged();
    ASSERT_LT(acked, burst) << "killed during the burst";
    stepUntil([&] { return s->actionQueue().halted(); });

    program = std::make_unique<ServerProcess>(dataDir, port, 0, content);
    auto again = std::make_unique<Session>(makeApi(caFile), GameInit::instance(true, false), tokens);
    const LoggedInSessionPtr t = loggedIn(*again);
    EXPECT_EQ(t->userId(), s->userId());
    const std::int32_t stored = t->gameState()->user()->doublers - doublersBefore;
    // The one in flight at the kill may or may not have been written; none acknowledged is missing.
    EXPECT_GE(stored, acked);
    EXPECT_LE(stored, acked + 1);
}

} // namespace
} // namespace online
