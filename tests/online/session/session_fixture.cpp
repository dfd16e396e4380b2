#include "online/session/session_fixture.h"

#include <cstdlib>

#include "online/session/push_messaging.h"

namespace online {

namespace {

/// Ready at once and silent: the cloud service of a phone build, which the tests have none of.
class QuietCloudMessaging final : public ICloudMessagingService {
public:
    void checkAndFixDependencies(std::function<void(DependencyStatus)> onStatus) override {
        onStatus(DependencyStatus::Available);
    }
    void onTokenReceived(std::function<void(TokenReceivedEvent)>) override {}
    void onMessageReceived(std::function<void(MessageReceivedEvent)>) override {}
    void recordNonFatal(const FirebaseLog&) override {}
    void setUserId(const std::string&) override {}
};

} // namespace

SessionFixture::SessionFixture() {
    FirebaseInit::resetForTests();
    FirebaseInit::service() = std::make_shared<QuietCloudMessaging>();
    std::string pattern = (std::filesystem::temp_directory_path() / "stravelle-session-XXXXXX").string();
    if (!mkdtemp(pattern.data())) throw std::runtime_error("no temporary folder");
    dataDir = pattern;
    startServer();
}

SessionFixture::~SessionFixture() {
    server.reset();
    std::error_code ignored;
    std::filesystem::remove_all(dataDir, ignored);
}

void SessionFixture::startServer(int wantedGamePort, int wantedReplayPort) {
    server = std::make_unique<server::LocalServer>(server::LocalServerOptions{
        .dataDir = dataDir, .gamePort = wantedGamePort, .replayPort = wantedReplayPort, .logRequests = false});
    gamePort = server->gamePort();
    replayPort = server->replayPort();
}

std::shared_ptr<ServerAPI> SessionFixture::makeApi(std::string caFile) const {
    ServerAPI::Options options;
    options.caFile = caFile.empty() ? server->caFile().string() : std::move(caFile);
    return std::make_shared<ServerAPI>(serverUrl(), options);
}

std::unique_ptr<Session> SessionFixture::makeSession(std::string caFile) {
    return std::make_unique<Session>(makeApi(std::move(caFile)), GameInit::instance(true, false), tokens);
}

LoggedInSessionPtr SessionFixture::loggedIn(Session& session) {
    const LoginOutcome outcome = logIn(session);
    if (!outcome.isC()) throw std::runtime_error("login failed: " + toText(outcome));
    return outcome.unsafeGetC();
}

void SessionFixture::stepUntil(const std::function<bool()>& done) {
    for (int waited = 0; !done(); ++waited) {
        if (waited == 10'000) throw std::runtime_error("Not done within 10 s.");
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        step();
    }
}

void SessionFixture::drain(LoggedInSession& session) {
    const auto idle = std::make_shared<bool>(false);
    session.executeAfterPendingActionsDone([idle] { *idle = true; });
    stepUntil([&] { return *idle || session.actionQueue().halted(); });
}

} // namespace online
