#pragma once

#include "game/entry/analytics_counter.h"
#include "game/match/session/replay_recorder.h"
#include "online/api/connected_server_api.h"
#include "online/api/server_pref_val_backend.h"
#include "online/records/login/login_result.h"
#include "online/session/action_queue.h"
#include "online/session/dot_notifications.h"
#include "online/session/tutorial_gates.h"
#include "platform/relay/region.h"
#include "toolkit/async/frame_routine.h"

namespace online {

class Session;
class MatchReports;

/// Everything the client holds for one successful login: the session-bound client, the one player state, the
/// server-stored preferences, the friend-service connection, the ads, the action queue and its pump, and the values
/// that the menus show. Only `Session` makes one; hold it by `shared_ptr`. Main thread only.
class LoggedInSession : public std::enable_shared_from_this<LoggedInSession>,
                        public PlayerValues,
                        public MenuTutorialGates {
public:
    struct Inputs {
        Session* globalSession = nullptr;
        UserId userId;
        Guid loginToken;
        std::shared_ptr<ConnectedServerAPI> serverApi;
        std::shared_ptr<GameState> gameState;
        ServerGameConfig serverGameConfig;
        Handle<GameConfigAsset> gameConfig;
        ServerStoredData serverStoredData;
        /// The match reports whose credit `gameState` holds already.
        std::vector<Guid> creditedMatchReports;
    };

    /// Builds it whole and starts its pump.
    static std::shared_ptr<LoggedInSession> create(Inputs inputs);

private:
    // Declared first: the preferences below are made from them.
    Session* globalSession_;
    UserId userId_;
    Guid loginToken_;
    std::shared_ptr<ConnectedServerAPI> serverApi_;
    ServerGameConfig serverGameConfig_;
    Handle<GameConfigAsset> gameConfig_;
    ServerStoredData serverStoredData_;
    std::shared_ptr<GameState> initialState_;
    std::vector<Guid> creditedAtLogin_;
    ScopedLog log_;
    std::shared_ptr<ServerPrefValBackend> prefValBackend_;
    PrefValStorage prefVal_;

public:
    ~LoggedInSession();
    LoggedInSession(const LoggedInSession&) = delete;
    LoggedInSession& operator=(const LoggedInSession&) = delete;

    Session& globalSession() const { return *globalSession_; }
    const UserId& userId() const { return userId_; }
    const Guid& loginToken() const { return loginToken_; }
    const std::shared_ptr<ConnectedServerAPI>& serverApi() const { return serverApi_; }
    const ServerGameConfig& serverGameConfig() const { return serverGameConfig_; }
    const Handle<GameConfigAsset>& gameConfig() const { return gameConfig_; }
    IGameAnalytics& analytics() const;

    const std::shared_ptr<ServerPrefValBackend>& prefValBackend() const { return prefValBackend_; }
    /// Every preference of the session lives here, on the server.
    const PrefValStorage& prefVal() const { return prefVal_; }
    PrefVal<MatchmakingSettings> matchmakingSettings;
    PrefVal<std::int32_t> matchesStarted, shopOffersBought;
    PrefVal<bool> defaultWeaponChanged, feedbackWasAsked;
    RxRef<bool> googleAccountSignedIn;
    const std::shared_ptr<FriendServiceManager>& friendService() const { return friendService_; }
    /// The relay's name server: on the game server's host, at the port of the login reply or else the default one.
    corvex::Endpoint relayNameServer() const;
    const std::shared_ptr<IIronSource>& ironSource() const { return ironSource_; }
    DotNotifications& dotNotifications() const { return *dotNotifications_; }
    std::unique_ptr<StoredAnalyticsCounter> maxScoreReached, keysChestOpened, technologyFloorReachedCharacter,
        technologyFloorReachedWeapon, technologyFloorReachedStarterWeapon;

    /// The state cell; the object in it stays the same for the whole session.
    GameStateRx gameStateRx() const { return gameStateRx_; }
    const std::shared_ptr<GameState>& gameState() const { return gameStateRx_.value(); }
    /// Runs `edit` on the state and writes the same object back, which notifies every subscriber.
    void editState(const std::function<void(GameState&)>& edit);
    std::int32_t hardCurrency() const { return gameState()->user()->hardCurrency; }
    std::int32_t softCurrency() const { return gameState()->user()->softCurrency; }
    std::int32_t skinTokens() const { return gameState()->user()->skinTokens; }

    /// Applies the action's edit now, before returning, and sends it on a later frame.
    void queueAction(SessionActionPtr action);
    /// Runs `callback` once the queue is empty and nothing is in flight; never during the call.
    void executeAfterPendingActionsDone(std::function<void()> callback);
    /// Failures of queued actions; one that nobody heard reaches the next subscriber.
    Observable<ServerAPI::RequestError> connectionError() const { return queue_->connectionError(); }
    const ActionQueue& actionQueue() const { return *queue_; }
    /// The player's finished matches until the server has acknowledged them; the pump sends the kept ones again.
    MatchReports& matchReports() const { return *matchReports_; }

    /// The recorder of a match about to start; it uploads to the replay sink when the configuration names one.
    std::shared_ptr<control::ReplayRecorder> createReplayRecorder(const ReplayId& replayId, const std::string& mapName,
                                                                  GameMode gameMode, ILog& log) const;
    /// The description that goes with an upload.
    static std::string clientDescription(GameMode gameMode, const std::string& mapName);

    void logShopOfferBought(const ConcreteShopOffer& offer);
    /// Once per account.
    void logDefaultWeaponChanged();

    void Dispose();
    bool isDisposed() const { return isDisposed_; }
    std::string ToString() const;

private:
    explicit LoggedInSession(Inputs inputs);
    void construct();
    void initializeStateFromConfig();
    void buildAnalyticsCounters();

    std::shared_ptr<FriendServiceManager> friendService_;
    std::shared_ptr<IIronSource> ironSource_;
    std::unique_ptr<DotNotifications> dotNotifications_;
    RxRef<std::shared_ptr<GameState>> gameStateCell_;
    GameStateRx gameStateRx_;
    std::unique_ptr<StoredAnalyticsCounter> levelCounter_;
    std::unique_ptr<AnalyticsCounter> charactersOwned_, startingWeaponsOwned_;
    std::shared_ptr<ActionQueue> queue_;
    std::unique_ptr<MatchReports> matchReports_;
    FrameRoutinePtr routine_;
    bool isDisposed_ = false;
    /// Last: it ends every subscription above.
    DisposableTracker tracker_;
};

using LoggedInSessionPtr = std::shared_ptr<LoggedInSession>;

} // namespace online
