// `kill -9` of the server program during a burst of actions: whatever it acknowledged is in its database.
#include <arpa/inet.h>
#include <gmock/gmock.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include "online/session/session_fixture.h"
#include "support/child_process.h"

namespace online {
namespace {

/// A port that nothing listens on at the moment.
int freePort() {
    const int socket = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (bind(socket, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        getsockname(socket, reinterpret_cast<sockaddr*>(&address), &length) != 0)
        throw std::runtime_error("no free port");
    close(socket);
    return ntohs(address.sin_port);
}

bool accepts(int port) {
    const int socket = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    const bool connected = connect(socket, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    close(socket);
    return connected;
}

/// The server program on the fixture's data folder, as an operator starts it.
class ServerProcess {
public:
    ServerProcess(const std::filesystem::path& dataDir, int gamePort) : gamePort_(gamePort) {
        const std::string program = STRAVELLE_SERVER_PROGRAM, data = dataDir.string(), port = toText(gamePort),
                          replay = toText(freePort());
        pid_ = support::startProcess({program, "--data-dir", data, "--game-port", port, "--replay-port", replay,
                                      "--friend-port", "0", "--relay-port", "0", "--quiet"});
        for (int waited = 0; !accepts(gamePort); ++waited) {
            if (waited == 10'000) throw std::runtime_error("the server program did not start");
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }
    ~ServerProcess() { kill9(); }

    void kill9() {
        if (pid_ <= 0) return;
        ::kill(pid_, SIGKILL);
        (void)support::waitForProcess(pid_, 10);
        pid_ = -1;
    }

private:
    int gamePort_;
    pid_t pid_ = -1;
};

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
    auto program = std::make_unique<ServerProcess>(dataDir, port);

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

    program = std::make_unique<ServerProcess>(dataDir, port);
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
