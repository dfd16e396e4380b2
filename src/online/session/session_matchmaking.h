#pragma once

#include <memory>

#include "online/matchmaking/matchmaking_manager.h"
#include "online/session/logged_in_session.h"

// Matchmaking as the menu controller builds it from the logged-in session: the session's friend-service manager and
// values in the shapes matchmaking takes, and one object that owns the manager and the relay match room.

namespace online {

/// The session's friend-service manager as matchmaking sees it. Requests go to the current connection and are
/// dropped while there is none, as matchmaking only sends while connected and logged in.
class SessionFriendService final : public IMatchmakingFriendService {
public:
    explicit SessionFriendService(std::shared_ptr<FriendServiceManager> manager);

    RxVal<bool> connectedAndLoggedIn() const override;
    bool inParty() const override;
    void startSingleMatchmaking(const PreMatchStart::Request& request) override;
    void cancelSingleMatchmaking() override;
    /// An offline or pending status is not the player's own to announce: logged and ignored.
    void setOwnStatus(const IFriendStatus& status) override;
    Observable<InMsg::MatchmakingStarted> onMatchmakingStarted() const override;
    Observable<InMsg::MatchmakingMatched> onMatchmakingMatched() const override;
    Observable<Unit> onMatchmakingCancelled() const override;

private:
    FriendServiceManager::ConnectedPtr connection() const;

    std::shared_ptr<FriendServiceManager> manager_;
};

/// The session's values and operations that matchmaking uses. Each holds the session weakly: after the session is
/// gone the operations do nothing and the values read as for a new player.
MatchmakingSession matchmakingSessionOf(const LoggedInSessionPtr& session);

/// The menu's matchmaking over the logged-in session: the manager, the relay match room that starts the online match
/// and the pings it measures with. Made after login by the menu controller, which hands down its callbacks and calls
/// `update` once a frame; held by `shared_ptr`. Main thread only.
class SessionMatchmaking {
public:
    struct Options {
        /// The relay that matches are played over: it must be `game::CorvexClient::current()`, which the engine
        /// services every frame; null takes the current one, or makes the process's relay and sets it current.
        corvex::RelayClient* relay = nullptr;
        /// Null takes the process's `RegionPingsManager::instance()`.
        RegionPingsManager* pings = nullptr;
        /// How the room starts a match; null is the map loader's.
        CorvexRoom::Launch launch;
    };

    static std::shared_ptr<SessionMatchmaking> create(const LoggedInSessionPtr& session, MatchmakingCallbacks callbacks,
                                                      Options options);
    static std::shared_ptr<SessionMatchmaking> create(const LoggedInSessionPtr& session,
                                                      MatchmakingCallbacks callbacks) {
        return create(session, std::move(callbacks), Options());
    }
    ~SessionMatchmaking();
    SessionMatchmaking(const SessionMatchmaking&) = delete;
    SessionMatchmaking& operator=(const SessionMatchmaking&) = delete;

    /// The relay client of the process, made from `RegionPingsManager::processSettings()` at first use and set as
    /// `game::CorvexClient::current()`; it lives for the rest of the process.
    static corvex::RelayClient& processRelay();

    /// Once a frame, in this order: the session's friend-service manager (what the service sent, reconnection), the
    /// region pings, then matchmaking (the online match starts here once in the room). The session's action queue and
    /// server-stored preferences are pumped by the session itself.
    void update();
    /// Ends the manager's subscriptions and relay callbacks; `update` does nothing after it.
    void Dispose();
    bool isDisposed() const { return disposed_; }

    MatchmakingManager& manager() const { return *manager_; }
    const std::shared_ptr<MatchmakingManager>& managerPtr() const { return manager_; }
    CorvexRoom& room() const { return *room_; }
    corvex::RelayClient& relay() const { return *relay_; }
    RegionPingsManager& pings() const { return *pings_; }

    // The menu's buttons and reads, forwarded.
    void startGameClicked() { manager_->startGameClicked(); }
    void cancelSinglePlayerMatchmakingClicked() { manager_->cancelSinglePlayerMatchmakingClicked(); }
    void setStateToNone() { manager_->setStateToNone(); }
    RxVal<Option<MatchmakingState>> matchmakingState() const { return manager_->matchmakingState(); }
    RxVal<Option<MatchmakingManager::ProgressTime>> matchmakingProgress() const {
        return manager_->matchmakingProgress();
    }

private:
    SessionMatchmaking() = default;

    std::weak_ptr<LoggedInSession> session_;
    std::shared_ptr<FriendServiceManager> friendService_;
    corvex::RelayClient* relay_ = nullptr;
    RegionPingsManager* pings_ = nullptr;
    std::shared_ptr<CorvexRoom> room_;
    std::shared_ptr<MatchmakingManager> manager_;
    bool disposed_ = false;
};

} // namespace online
