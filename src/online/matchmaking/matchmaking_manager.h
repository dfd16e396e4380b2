#pragma once

#include <functional>
#include <memory>

#include "game/analytics/game_event.h"
#include "online/friends/friend_records.h"
#include "online/matchmaking/corvex_room.h"
#include "online/matchmaking/matchmaking_state.h"
#include "online/matchmaking/region_pings_manager.h"
#include "platform/relay/client/relay_client.h"
#include "progression/data/assets/character_data_asset.h"
#include "reactive/futures/promise.h"
#include "reactive/trackers/disposable_tracker.h"

namespace online {

/// The friend-service manager as matchmaking sees it.
class IMatchmakingFriendService {
public:
    virtual ~IMatchmakingFriendService() = default;
    /// Whether the connection is up and logged in.
    virtual RxVal<bool> connectedAndLoggedIn() const = 0;
    virtual bool inParty() const = 0;
    /// "start-single-matchmaking"; only while connected and logged in.
    virtual void startSingleMatchmaking(const PreMatchStart::Request& request) = 0;
    /// "cancel-single-matchmaking"; only while connected and logged in.
    virtual void cancelSingleMatchmaking() = 0;
    virtual void setOwnStatus(const IFriendStatus& status) = 0;
    virtual Observable<InMsg::MatchmakingStarted> onMatchmakingStarted() const = 0;
    virtual Observable<InMsg::MatchmakingMatched> onMatchmakingMatched() const = 0;
    virtual Observable<Unit> onMatchmakingCancelled() const = 0;
};

/// What matchmaking uses of the logged-in session.
struct MatchmakingSession {
    std::function<void(std::function<void()>)> executeAfterPendingActionsDone;
    /// The persistent count of matches started.
    std::function<std::int32_t()> matchesStarted;
    std::function<void(std::int32_t)> setMatchesStarted;
    std::function<MatchmakingSettings()> matchmakingSettings;
    std::function<std::string()> playerNickname;
    QGuid userId;
    std::shared_ptr<IGameAnalytics> analytics;
    std::function<Either<std::string, Handle<RangedWeaponDataAsset>>(const Handle<CharacterDataAsset>& character)>
        getStartingWeapon;
    /// From the daily quests of the player's state.
    std::function<std::shared_ptr<qel::replays::daily_quests::DailyQuestsProgress>()> dailyQuestsProgress;
    std::function<std::shared_ptr<control::ReplayRecorder>(const ReplayId&, const std::string& mapName, GameMode,
                                                           ILog&)>
        createReplayRecorder;
    ShowInGameStats showInGameStats = ShowInGameStats::None;
    bool showPlayerLevels = true;
    bool showBotIcons = false;
    LocalInputArgs localInputArgs;
    /// The application's version text, which is also the relay's game version.
    std::string gameVersion;
};

/// The game-started callback that shows friends the player in a match: until the match's end, with its overtime, or
/// in a match without time.
MatchSettings::GameStarted gameStartedChangeFriendStatus(std::function<void(const IFriendStatus&)> set);

/// Posts a finished match to the game server; completes with the reply.
using RunServerMatchFinished = std::function<Future<Unit>(const MatchResults& results)>;

struct LocalMatchArgs {
    Handle<MapAsset> map;
    IServerGameData::Ptr serverGameData;
    Nonce nonce;
    MatchSettings::MapLoaded onMapLoaded;
    RngSeed rngSeed;
    std::shared_ptr<control::ReplayRecorder> recorder;
    MatchSettings::GetIconForRank getIconForRank;
    Option<CampaignStage> campaignStage;
};

struct ServerMatchFinishedArgs {
    std::string mapGuid;
    GameMode gameMode{};
    bool online = true;
    std::shared_ptr<qel::replays::daily_quests::DailyQuestsProgress> dailyQuestsProgress;
    /// Its local recording goes with the result.
    std::shared_ptr<control::ReplayRecorder> recorder;
    Option<CampaignStage> campaignStage;
};

/// What the menus hand down.
struct MatchmakingCallbacks {
    std::function<void(const std::string& error)> onFatalError;
    /// The session's connection to the server was lost: the player is told that it is the connection.
    std::function<void(const std::string& error)> onNetworkError;
    /// A message popup with an info line.
    std::function<void(const std::string& message, const std::string& info)> showPopup;
    CorvexRoom::RestartGame restartGame;
    std::function<void(const LocalMatchArgs& args)> localMatchInit;
    std::function<RunServerMatchFinished(const ServerMatchFinishedArgs& args)> runServerMatchFinished;
    std::function<MatchSettings::GameFinished(RunServerMatchFinished report)> gameFinished;
    std::function<Handle<CharacterDataAsset>()> getSelectedCharacter;
    std::function<NonEmpty<ImmutableHashSet<TeamGameMode>>()> getSelectedGameModes;
    MatchSettings::GetIconForRank getIconForRank;
};

/// The menu's road from Play to a running match: pings, the friend service's search, then a local match against
/// bots or the relay room. Made with `create` and held by `shared_ptr`; main thread only.
class MatchmakingManager final : public corvex::RelayListener {
public:
    /// A failed relay connection is tried again until this many tries in all have failed.
    static constexpr int connectTries = 3;
    /// The popup of a player who came to the room of a match that had ended, and its info line.
    static constexpr const char* matchEndedMessage = "The match has ended.";
    static constexpr const char* matchEndedInfo = "It was over before you could join. Press Play for a new one.";
    /// The popup of a player whose match's master never sent its frame, and its info line.
    static constexpr const char* noFrameMessage = "Could not join the match.";
    static constexpr const char* noFrameInfo = "Please try again.";
    /// A room that the relay refuses for a reason of its own (its limit on joins from one address, no room left, a full
    /// room) is asked for again after a pause that doubles from the first up to the last, since asking at once would
    /// only meet the same limit; after this many refusals in all the attempt ends with the popup below.
    static constexpr int roomTries = 6;
    static constexpr float firstRoomPauseSeconds = 0.5f;
    static constexpr float lastRoomPauseSeconds = 4;
    static constexpr const char* roomRefusedMessage = "Could not join the match.";
    static constexpr const char* roomRefusedInfo = "The match server is busy. Please try again in a moment.";

    /// Counts and reports one match start.
    class MatchedActions {
    public:
        MatchedActions(GameEvent::MatchStartedParameters eventParameters, MatchmakingSession session,
                       PreMatchStart::Response::Matched matched, MatchSettings::GetIconForRank getIconForRank,
                       std::shared_ptr<IMatchmakingFriendService> friendService,
                       std::function<void(const LocalMatchArgs&)> localMatchInit);

        const GameEvent::MatchStartedParameters eventParameters;
        void matchStarted() const;
        void logMapLoaded() const;
        void runLocal(const Option<CampaignStage>& campaignStage) const;
        std::string ToString() const { return format("MatchedActions({0})", eventParameters); }

    private:
        MatchmakingSession session_;
        PreMatchStart::Response::Matched matched_;
        MatchSettings::GetIconForRank getIconForRank_;
        std::shared_ptr<IMatchmakingFriendService> friendService_;
        std::function<void(const LocalMatchArgs&)> localMatchInit_;
    };

    struct ProgressTime {
        std::int32_t secondsPassed = 0;
        Option<std::int32_t> eta;
        QEL_RECORD(ProgressTime, secondsPassed, eta)
    };

    /// `relay`, `pings` and `room` must outlive it.
    static std::shared_ptr<MatchmakingManager> create(MatchmakingSession session,
                                                      std::shared_ptr<IMatchmakingFriendService> friendService,
                                                      RegionPingsManager& pings, corvex::RelayClient& relay,
                                                      std::shared_ptr<CorvexRoom> room, MatchmakingCallbacks callbacks);
    ~MatchmakingManager() override;

    RxVal<Option<MatchmakingState>> matchmakingState() const { return state_; }
    RxVal<Option<ProgressTime>> matchmakingProgress() const { return progress_; }

    void startGameClicked();
    void cancelSinglePlayerMatchmakingClicked();
    void update();
    void setStateToNone() { state_.setValue(None); }
    std::shared_ptr<MatchedActions> createMatchedActions(const PreMatchStart::Response::Matched& matched,
                                                         const Option<CampaignStage>& campaignStage) const;
    /// Ends every subscription; the manager ignores what comes later.
    void Dispose();

    void onJoinedLobby() override;
    void onJoinedRoom() override;
    void onCreateRoomFailed(std::string_view reason) override;
    void onJoinRoomFailed(std::string_view reason) override;
    void onFailedToConnect(corvex::DisconnectCause cause) override;

private:
    MatchmakingManager(MatchmakingSession session, std::shared_ptr<IMatchmakingFriendService> friendService,
                       RegionPingsManager& pings, corvex::RelayClient& relay, std::shared_ptr<CorvexRoom> room,
                       MatchmakingCallbacks callbacks);
    void construct();
    void logMatchmakingStarted() const;
    /// A new searching value restarts the count.
    void updateProgressFor(const Option<MatchmakingState>& state);
    void matchmakingStateChanged(const MatchmakingState& state);
    void onConnectionLost();
    /// In the menu still: the room is left, the attempt ends and the player is told why.
    void onMissedMatch(CorvexRoom::MissedMatch why);
    /// The relay refused the room: asked for again after a pause, or the attempt ends once it has refused too often.
    void onRoomRefused(std::string_view reason, std::string_view name);
    /// Asks for the refused room again once its pause is over.
    void askForTheRoomAgain();
    void onPingsMeasured(const Either<PingFailure, Regions>& result);
    void onMatchmakingReply(const MatchmakingState& state, const MatchmakingReply& reply);
    void onMatchedOnlineStage(const MatchmakingState& state, const MatchmakingCase::MatchedOnline& online);
    void matchmakingStageChange(MatchedOnlineStage stage, std::string_view name);
    void connectToCorvex(const std::string& nickname, corvex::CloudRegionCode region);
    void startMatchmakingGame(const MatchmakingState& state, const MatchmakingCase::MatchedOnline& online);
    void onMatchmakingStartedMsg(const InMsg::MatchmakingStarted& started);
    void onMatchmakingMatchedMsg(const InMsg::MatchmakingMatched& matched);
    void onMatchmakingCancelledMsg();
    template <class... Args, class F>
    std::function<void(Args...)> weakly(F action) const;

    MatchmakingSession session_;
    std::shared_ptr<IMatchmakingFriendService> friendService_;
    RegionPingsManager* pings_;
    corvex::RelayClient* relay_;
    std::shared_ptr<CorvexRoom> room_;
    MatchmakingCallbacks callbacks_;
    RxRef<Option<MatchmakingState>> state_;
    RxRef<Option<ProgressTime>> progress_;
    Option<Promise<MatchmakingReply>> maybeMmPromise_;
    /// Whether Play's request went out during the current ping gathering.
    bool requestSent_ = false;
    /// Ping gatherings begun; a measurement's end counts for the newest only.
    std::uint64_t pingGatherings_ = 0;
    int failedConnects_ = 0;
    /// The room's refusals in this match, and the real seconds at which it is asked for again while a pause runs.
    int roomRefusals_ = 0;
    Option<float> roomAskedAgainAt_;
    Option<MatchmakingState::IsMatchmaking> progressIs_;
    /// Real seconds at which the progress count began.
    float progressStart_ = 0;
    bool listening_ = false;
    std::weak_ptr<MatchmakingManager> self_;
    DisposableTracker tracker_;
};

} // namespace online
