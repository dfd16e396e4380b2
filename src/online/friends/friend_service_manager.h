#pragma once

#include <deque>
#include <memory>

#include "core/collections/dictionary.h"
#include "core/time/date_time.h"
#include "core/values/one_of.h"
#include "online/friends/friend_service_client.h"
#include "online/friends/friends_state.h"
#include "reactive/futures/future.h"
#include "reactive/futures/promise.h"
#include "reactive/log/loggers.h"
#include "reactive/streams/subject.h"
#include "reactive/trackers/disposable_tracker.h"
#include "reactive/values/rx_ref.h"

// The friend service for the time the player is logged in: one live connection at a time, reopened a second after
// it is lost, and the friends-and-party state that outlives connections.

namespace online {

/// What a connection needs of its client; `FriendServiceClient` in the game, a stand-in in tests.
class FriendServiceLink {
public:
    virtual ~FriendServiceLink() = default;
    virtual void sendThreadSafe(const IOutMsg& msg) = 0;
    virtual bool tryPopMessage(Option<IInMsg>& msg) = 0;
    /// Set by the client's threads once the connection has ended.
    virtual bool closed() const = 0;
    /// The service refused the login, being full; set before `closed`.
    virtual bool refusedFull() const { return false; }
    virtual void Dispose() = 0;
};

class FriendServiceManager : public std::enable_shared_from_this<FriendServiceManager> {
public:
    using State = FriendsState;

    struct Args {
        FriendServiceClient::Args client;
        UserId yourId;
        bool operator==(const Args&) const = default;
        std::int32_t GetHashCode() const { return combineHash(hashOf(client), hashOf(yourId)); }
        std::string ToString() const {
            return format("FriendServiceManager.Args(client: {0}, yourId: {1})", client, yourId);
        }
    };

    /// Opens a client for one connection; its first line authenticates with the status given.
    using LinkFactory =
        std::function<std::shared_ptr<FriendServiceLink>(const FriendServiceClient::Args&, const IFriendStatusOnline&)>;
    /// A real `FriendServiceClient`.
    static LinkFactory clientFactory();

    struct ConnectionError {
        std::string error;
        QEL_RECORD(ConnectionError, error)
    };
    /// What pending requests end with when their connection is lost or switched off.
    static inline const std::string clientConnectionClosed = "client connection closed";
    /// How long a login that the service refused as full waits before the next try: every player it turns away
    /// trying again each second would only keep it busy.
    static inline const TimeSpan fullRetryDelay = TimeSpan::fromSeconds(30);

    struct Disconnected {
        bool operator==(const Disconnected&) const = default;
        std::int32_t GetHashCode() const { return 7; }
        std::string ToString() const { return "Disconnected"; }
    };
    struct ReconnectAt {
        /// UTC.
        DateTime at;
        QEL_RECORD(ReconnectAt, at)
    };
    class Connected;
    using ConnectedPtr = std::shared_ptr<Connected>;
    using ConnectionState = OneOf<Disconnected, ReconnectAt, ConnectedPtr>;

    struct ConnectedWithState {
        ConnectedPtr connected;
        State state;
        bool operator==(const ConnectedWithState& o) const { return connected == o.connected && state == o.state; }
        std::int32_t GetHashCode() const { return combineHash(hashOf(connected), state.GetHashCode()); }
        std::string ToString() const;
    };

    /// Pending requests of one connection.
    using JoinResult = OneOf<ConnectionError, InMsg::JoinPartyFailedReason, Party>;

    /// A party invitation waiting to be shown; `processed` removes it once the player has answered.
    struct PendingPartyInvitation {
        Friend from;
        std::function<void()> processed;
        std::string ToString() const { return format("PendingPartyInvitation(from: {0})", from); }
    };

    using Clock = std::function<DateTime()>;

    /// Opens the first connection at once. `link` makes each connection's client; `now` gives the UTC time.
    static std::shared_ptr<FriendServiceManager> create(Args args, LinkFactory link = clientFactory(),
                                                        Clock now = &DateTime::utcNow);
    ~FriendServiceManager();

    RxVal<Option<State>> state() const { return state_; }
    /// True unless switched off.
    bool enabled() const { return !connectionState.value().isA(); }
    void setEnabled(bool enabled);
    /// Once a frame, on the main thread: handles what the service sent, notices a lost connection, reconnects.
    void update();
    /// Ends the waits of `whenConnectedAndLoggedIn` and the connection, leaving what is pending uncompleted.
    void Dispose();
    bool isDisposed() const { return disposed_; }

    bool connectedAndLoggedIn_out(ConnectedPtr& connected, Option<State>& state) const;
    /// Runs `action` now, or when the manager is next connected and logged in.
    void whenConnectedAndLoggedIn(std::function<void(const ConnectedWithState&)> action);
    template <class F, class R = std::invoke_result_t<F&, const ConnectedWithState&>>
    R whenConnectedAndLoggedInF(F function);
    /// The status of a friend, offline while not logged in or for someone not in the list; one value for each user.
    RxVal<IFriendStatus> friendStatusFor(const UserId& id);

    const Args& args() const { return args_; }

    RxRef<ConnectionState> connectionState;
    /// The player's own status, as announced on every connection.
    RxRef<IFriendStatusOnline> status{IFriendStatusOnline(FriendStatus::Online{})};
    RxVal<Option<ConnectedWithState>> connectedAndLoggedInRx;
    Observable<ConnectedWithState> connectedAndLoggedInRxEvent;
    RxVal<bool> connectedAndLoggedInBoolRx;
    RxVal<Option<Party>> maybePartyRx;
    RxVal<bool> inPartyRx;
    RxVal<Option<IPartyUsers>> maybePartyUsersRx;
    Observable<InMsg::VersionMismatch> onVersionMismatch;
    /// The service refused the login, being full: once when it first does, and again only after a login it took.
    Observable<Unit> onServiceFull;
    /// The party ended with the connection: the service takes a player whose connection is lost out of its party, so
    /// the next connection comes without it. Once for each party so lost.
    Observable<Unit> onPartyLost;
    Observable<InMsg::MatchmakingStarted> onMatchmakingStarted;
    Observable<InMsg::MatchmakingMatched> onMatchmakingMatched;
    Observable<InMsg::MatchmakingCancelled> onMatchmakingCancelled;
    Observable<InMsg::GlobalChatHistory> onGlobalChatHistory;
    Observable<ChatEvent::UserMessage> onGlobalChatEvent;
    Observable<IChatEvent> onPartyChatEvent;
    RxVal<bool> hasIncomingFriendRequests;

private:
    FriendServiceManager(Args args, LinkFactory link, Clock now);
    ConnectedPtr createConnected();
    void disposeConnection(const ConnectedPtr& connected);

    Args args_;
    LinkFactory link_;
    Clock now_;
    Subject<InMsg::VersionMismatch> versionMismatch_;
    Subject<Unit> serviceFull_;
    Subject<Unit> partyLost_;
    /// The player has been told that the service is full, and no login has been taken since.
    bool toldFull_ = false;
    Subject<InMsg::MatchmakingStarted> matchmakingStarted_;
    Subject<InMsg::MatchmakingMatched> matchmakingMatched_;
    Subject<InMsg::MatchmakingCancelled> matchmakingCancelled_;
    Subject<InMsg::GlobalChatHistory> globalChatHistory_;
    Subject<ChatEvent::UserMessage> globalChatEvent_;
    Subject<IChatEvent> partyChatEvent_;
    /// The forwarding of the current connection's events.
    DisposableTracker connectionTracker_;
    RxRef<Option<State>> state_{None};
    ScopedLog log_;
    Dictionary<UserId, RxVal<IFriendStatus>> friendStatusForCache_;
    bool disposed_ = false;
    DisposableTracker tracker_;
};

/// One live connection: its client, the handlers of what the service sends and the requests waiting for an answer.
class FriendServiceManager::Connected : public std::enable_shared_from_this<FriendServiceManager::Connected> {
public:
    using Error = FriendServiceManager::ConnectionError;
    using ConfirmationFuture = Future<Option<Error>>;
    using ConfirmationWithSuccessFuture = Future<Either<Error, bool>>;

    static ConnectedPtr create(std::shared_ptr<FriendServiceLink> client, UserId yourId, RxRef<Option<State>> stateRx,
                               RxVal<IFriendStatusOnline> status, ScopedLog log);
    ~Connected();

    /// Handles every queued message; `closed` is the client's flag as read once for this frame.
    void update(bool closed);
    void Dispose();
    void clearPromisesWithError(const std::string& error);
    FriendServiceLink& client() const { return *client_; }

    template <IOutMsgWithConfirmation M>
    ConfirmationFuture sendWithConfirmation(const M& msg, std::function<void()> action = nullptr);
    template <IOutMsgWithConfirmation M>
    ConfirmationWithSuccessFuture sendWithConfirmationWithSuccess(const M& msg,
                                                                  std::function<void(bool)> action = nullptr);

    void editState(const std::function<State(const State&)>& editor);
    void editStateErr(const std::function<Either<std::string, State>(const State&)>& editor);

    // The invitation queue.
    void queuePartyInvitation(const UserId& inviter);
    bool tryDequeuePendingInvitation(PendingPartyInvitation& out);
    void setPartyReadyState(const State& state, const UserId& user, PartyLobbyState lobbyState);

    // Requests.
    Future<ImmutableArray<FindFriendUser>> findFriends(const std::string& nameStartsWith);
    ConfirmationFuture sendFriendRequest(const FindFriendUser& user);
    ConfirmationFuture acceptFriendRequest(const UserId& from);
    ConfirmationFuture unfriend(const UserId& id);
    /// Completes once the service has confirmed, or the connection is lost, with the future of the invitee's answer.
    Future<ConfirmationFuture> inviteToParty(const UserId& user);
    void declinePartyInvitation(const UserId& from);
    /// A second call for the same inviter while the first waits sends nothing and gives the first call's future.
    Future<JoinResult> acceptPartyInvitation(const UserId& from, Option<Regions> regions);
    ConfirmationFuture setReady(const Regions& regions);
    ConfirmationFuture setNotReady();
    void updateRegions(const Regions& regions);
    void sendChatMsg(const std::string& text, ChatType chat);
    ConfirmationFuture leaveParty();
    ConfirmationFuture setGameModes(const IGameModes& gameModes);
    ConfirmationFuture setMatchmakingSettings(const MatchmakingSettings& settings);
    ConfirmationWithSuccessFuture setSearchingForOpenParty(const Regions& regions);
    ConfirmationFuture setOpenParty(OpenParty openParty);
    void startSingleMatchmaking(const PreMatchStart::Request& request);
    void cancelSingleMatchmaking();

    Observable<InMsg::VersionMismatch> onVersionMismatch() const { return onVersionMismatch_; }
    Observable<InMsg::MatchmakingStarted> onMatchmakingStarted() const { return onMatchmakingStarted_; }
    Observable<InMsg::MatchmakingMatched> onMatchmakingMatched() const { return onMatchmakingMatched_; }
    Observable<InMsg::MatchmakingCancelled> onMatchmakingCancelled() const { return onMatchmakingCancelled_; }
    Observable<InMsg::GlobalChatHistory> onGlobalChatHistory() const { return onGlobalChatHistory_; }
    Observable<ChatEvent::UserMessage> onGlobalChatEvent() const { return onGlobalChatEvent_; }
    Observable<IChatEvent> onPartyChatEvent() const { return onPartyChatEvent_; }

    const UserId& yourId() const { return yourId_; }
    /// The service has sent this connection its login.
    bool loggedIn() const { return loggedIn_; }
    /// Inviters waiting to be shown, oldest first.
    const std::vector<UserId>& pendingInvitations() const { return pendingInvitations_; }

private:
    Connected(std::shared_ptr<FriendServiceLink> client, UserId yourId, RxRef<Option<State>> stateRx, ScopedLog log);
    void handle(const IInMsg& msg);
    template <class M>
    void loggedIn(const M& msg, void (Connected::*handler)(const State&, const M&));
    template <class V>
    void answer(const UserId& user, std::string_view name, const V& value, Dictionary<UserId, Promise<V>>& promises);
    Party partyCreated(const State& state, const PartyState& partyState, std::string_view name, bool joined);

    void onLogin(const InMsg::Login& msg);
    void onConfirmation(const InMsg::Confirmation& msg);
    void onConfirmationWithSuccess(const InMsg::ConfirmationWithSuccess& msg);
    void onFindFriendResult(const InMsg::FindFriendResult& msg);
    void onIncomingFriendRequest(const State& s, const InMsg::IncomingFriendRequest& msg);
    void onFriendshipEstablished(const InMsg::FriendshipEstablished& msg);
    void onUnfriended(const State& s, const InMsg::Unfriended& msg);
    void onNickChanged(const State& s, const InMsg::NickChanged& msg);
    void onCharacterChanged(const State& s, const InMsg::CharacterChanged& msg);
    void onUserLevelChanged(const State& s, const InMsg::UserLevelChanged& msg);
    void onUserMmrChanged(const State& s, const InMsg::UserMmrChanged& msg);
    void onPartyUserLevelChanged(const State& s, const InMsg::PartyUserLevelChanged& msg);
    void onStatusUpdate(const State& s, const InMsg::StatusUpdate& msg);
    void onYouJoinedParty(const State& s, const InMsg::YouJoinedParty& msg);
    void onPartyCreatedFromYourInvite(const State& s, const InMsg::PartyCreatedFromYourInvite& msg);
    void onJoinPartyFailed(const InMsg::JoinPartyFailed& msg);
    void onPartyInvitationDeclined(const InMsg::PartyInvitationDeclined& msg);
    void onUserJoinedParty(const State& s, const InMsg::UserJoinedParty& msg);
    void onUserLeftParty(const State& s, const InMsg::UserLeftParty& msg);
    void onStartingWeaponChanged(const State& s, const InMsg::StartingWeaponChanged& msg);
    void onSkinPartChanged(const State& s, const InMsg::SkinPartChanged& msg);
    void onLobbyStatusChanged(const State& s, const InMsg::LobbyStatusChanged& msg);
    void onPartyDismantled(const State& s, const InMsg::PartyDismantled& msg);
    void onGameModesSet(const State& s, const InMsg::GameModesSet& msg);
    void onMatchmakingSettingsSet(const State& s, const InMsg::MatchmakingSettingsSet& msg);
    void onChatMsg(const State& s, const InMsg::ChatMsg& msg);
    void onOpenPartySet(const State& s, const InMsg::OpenPartySet& msg);

    std::shared_ptr<FriendServiceLink> client_;
    UserId yourId_;
    RxRef<Option<State>> stateRx_;
    ScopedLog log_;
    Subject<InMsg::VersionMismatch> onVersionMismatch_;
    Subject<InMsg::MatchmakingStarted> onMatchmakingStarted_;
    Subject<InMsg::MatchmakingMatched> onMatchmakingMatched_;
    Subject<InMsg::MatchmakingCancelled> onMatchmakingCancelled_;
    /// Nothing reads it: a friendly match is started by no one.
    Subject<InMsg::StartFriendlyMatch> onStartFriendlyMatch_;
    Subject<InMsg::GlobalChatHistory> onGlobalChatHistory_;
    Subject<ChatEvent::UserMessage> onGlobalChatEvent_;
    Subject<IChatEvent> onPartyChatEvent_;
    std::vector<UserId> pendingInvitations_;
    Dictionary<MsgId, Promise<Option<Error>>> pendingConfirmations_;
    Dictionary<MsgId, Promise<Either<Error, bool>>> pendingConfirmationsWithSuccess_;
    std::deque<Promise<ImmutableArray<FindFriendUser>>> findFriendPromises_;
    Dictionary<UserId, Promise<JoinResult>> youAcceptPartyInvitationPromises_;
    /// The futures handed out for them, so that a repeated accept can give the same one.
    Dictionary<UserId, Future<JoinResult>> youAcceptPartyInvitationFutures_;
    Dictionary<UserId, Promise<Option<Error>>> joinToYourPartyInvitationPromises_;
    bool loggedIn_ = false;
    bool disposed_ = false;
    DisposableTracker tracker_;
};

template <IOutMsgWithConfirmation M>
FriendServiceManager::Connected::ConfirmationFuture FriendServiceManager::Connected::sendWithConfirmation(
    const M& msg, std::function<void()> action) {
    if (log_.isDebug()) log_.debug(format("{0}: {1}", "sendWithConfirmation", msg));
    Promise<Option<Error>> promise;
    const auto future = ConfirmationFuture::async(promise);
    if (!pendingConfirmations_.tryAdd(msg.msgId, promise))
        throw InvalidOperationException(format("Message id {0} is pending already", msg.msgId));
    future.onComplete([weak = weak_from_this(), text = toText(msg), action](const Option<Error>& error) {
        if (const auto self = weak.lock(); self && self->log_.isDebug())
            self->log_.debug(format("confirmation completed for {0}: error={1}", text, error));
        if (error.isNone() && action) action();
    });
    client_->sendThreadSafe(IOutMsg(msg));
    return future;
}

template <IOutMsgWithConfirmation M>
FriendServiceManager::Connected::ConfirmationWithSuccessFuture
FriendServiceManager::Connected::sendWithConfirmationWithSuccess(const M& msg, std::function<void(bool)> action) {
    if (log_.isDebug()) log_.debug(format("{0}: {1}", "sendWithConfirmationWithSuccess", msg));
    Promise<Either<Error, bool>> promise;
    const auto future = ConfirmationWithSuccessFuture::async(promise);
    if (!pendingConfirmationsWithSuccess_.tryAdd(msg.msgId, promise))
        throw InvalidOperationException(format("Message id {0} is pending already", msg.msgId));
    future.onComplete([weak = weak_from_this(), text = toText(msg), action](const Either<Error, bool>& result) {
        if (const auto self = weak.lock(); self && self->log_.isDebug())
            self->log_.debug(format("confirmation completed for {0}: error={1}", text, result));
        if (result.isRight() && action) action(result.unsafeGetRight());
    });
    client_->sendThreadSafe(IOutMsg(msg));
    return future;
}

template <class F, class R>
R FriendServiceManager::whenConnectedAndLoggedInF(F function) {
    ConnectedPtr connected;
    Option<State> state;
    if (connectedAndLoggedIn_out(connected, state)) return function(ConnectedWithState{connected, state.get()});
    Promise<ConnectedWithState> promise;
    const auto next = Future<ConnectedWithState>::async(promise);
    whenConnectedAndLoggedIn([promise](const ConnectedWithState& c) { promise.tryComplete(c); });
    return next.flatMap(std::move(function));
}

} // namespace online
