#pragma once

#include "game/support/game_test.h"
#include "online/friends/friend_service_manager.h"
#include "online/session/outside_services.h"
#include "online/session/test_server.h"

namespace online {

/// The game's assets and a local server; sessions log in to it over verified TLS.
class SessionFixture : public game::DatabaseTest, public TestServer {
protected:
    void startServer(int wantedGamePort = 0, int wantedReplayPort = 0) { start(wantedGamePort, wantedReplayPort); }
    void stopServer() { stop(); }

    LoginOutcome logIn(Session& session) { return await(session.signIn(GameConfigAsset::instance(), None, None)); }
    LoggedInSessionPtr loggedIn(Session& session);

    template <class A>
    A await(const Future<A>& future) {
        stepUntil([&] { return future.isCompleted(); });
        return future.value().get();
    }
    /// Steps frames until `done`, at most a minute.
    void stepUntil(const std::function<bool()>& done);
    /// Until the queue has sent everything and is idle.
    void drain(LoggedInSession& session);
};

/// A friend-service client that never connects, for a session whose friend service is refused or goes away.
class SilentFriendLink final : public FriendServiceLink {
public:
    void sendThreadSafe(const IOutMsg&) override {}
    bool tryPopMessage(Option<IInMsg>& msg) override {
        msg = None;
        return false;
    }
    bool closed() const override { return false; }
    void Dispose() override {}
};

/// While it lives, sessions open friend-service managers over silent clients; the real ones come back however the
/// test ends.
class SilentFriendService {
public:
    SilentFriendService()
        : opens_(std::exchange(FriendServiceManagers::factory(), [](FriendServiceManager::Args args) {
              return FriendServiceManager::create(std::move(args),
                                                  [](const FriendServiceClient::Args&, const IFriendStatusOnline&) {
                                                      return std::make_shared<SilentFriendLink>();
                                                  });
          })) {}
    ~SilentFriendService() { FriendServiceManagers::factory() = std::move(opens_); }
    SilentFriendService(const SilentFriendService&) = delete;
    SilentFriendService& operator=(const SilentFriendService&) = delete;

private:
    FriendServiceManagers::Factory opens_;
};

} // namespace online
