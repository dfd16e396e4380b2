/*
 * Builds matchmaking on top of a logged-in session. SessionMatchmaking::create settles which relay
 * client and pings to use, makes the match room, wraps the session in two adapters (the friend
 * service and a bundle of closures) and hands all of it to the matchmaking manager. From then on
 * control enters through update, which pumps the friend service, then the pings, then the manager,
 * until Dispose ends it. The closures hold the session weakly, while the friend-service manager is
 * held strongly. The process relay lives in one static slot shared by every SessionMatchmaking.
 */
#include "online/session/session_matchmaking.h"

#include "game/match/session/corvex_client.h"
#include "online/session/session.h"
#include "reactive/log/default_scoped_log.h"

namespace online {

namespace {

ILog& log() {
    // Created on the first call and never deleted, so it can still be used while other static
    // objects are being destroyed at exit.
    static auto* log = new DefaultScopedLog("SessionMatchmaking");
    return *log;
}

} // namespace

// ---- the friend service

SessionFriendService::SessionFriendService(std::shared_ptr<FriendServiceManager> manager)
    : manager_(std::move(manager)) {
    // Checked once here, so the methods below dereference manager_ without a test of their own.
    if (!manager_) fail<ArgumentNullException>("manager");
}

RxVal<bool> SessionFriendService::connectedAndLoggedIn() const { return manager_->connectedAndLoggedInBoolRx; }

bool SessionFriendService::inParty() const { return manager_->inPartyRx.value(); }

FriendServiceManager::ConnectedPtr SessionFriendService::connection() const {
    // Reads the value at the moment of the call. Callers fetch the connection anew for each
    // request instead of storing it, since a reconnection may replace it.
    const auto& connected = manager_->connectedAndLoggedInRx.value();
    return connected ? connected.get().connected : nullptr;
}

// A request made without a connection is not queued: a later connection will not send it, so it
// has to be made again.
void SessionFriendService::startSingleMatchmaking(const PreMatchStart::Request& request) {
    if (const auto connected = connection()) {
        connected->startSingleMatchmaking(request);
    } else {
        log().warn("start-single-matchmaking dropped: the friend service is not connected");
    }
}

void SessionFriendService::cancelSingleMatchmaking() {
    if (const auto connected = connection()) {
        connected->cancelSingleMatchmaking();
    } else {
        log().warn("cancel-single-matchmaking dropped: the friend service is not connected");
    }
}

void SessionFriendService::setOwnStatus(const IFriendStatus& status) {
    const auto online = status.asOnline();
    if (!online) {
        log().error(format("Not an own status: {0}", status));
        return;
    }
    // Unlike the two requests above, this needs no connection: the status is written to the
    // manager's own value.
    manager_->status.setValue(online.get());
}

Observable<InMsg::MatchmakingStarted> SessionFriendService::onMatchmakingStarted() const {
    return manager_->onMatchmakingStarted;
}

Observable<InMsg::MatchmakingMatched> SessionFriendService::onMatchmakingMatched() const {
    return manager_->onMatchmakingMatched;
}

Observable<Unit> SessionFriendService::onMatchmakingCancelled() const {
    // The message's content is dropped, so subscribers learn just that a cancellation happened.
    return manager_->onMatchmakingCancelled.map([](const InMsg::MatchmakingCancelled&) { return Unit(); });
}

// ---- the session

MatchmakingSession matchmakingSessionOf(const LoggedInSessionPtr& session) {
    if (!session) fail<ArgumentNullException>("session");
    // The closures below capture this weak pointer. With the shared one, whoever keeps the
    // returned bundle would also keep the session alive.
    const std::weak_ptr<LoggedInSession> weak = session;
    // The config is read during this call alone: its flags are copied into the result, so no
    // closure keeps this reference.
    const ServerGameConfig& config = session->serverGameConfig();
    const auto analytics = session->globalSession().gameInit().analytics();

    MatchmakingSession s;
    // When the session is gone or disposed the callback is dropped without being run, so nothing
    // essential may depend on it. The closures below test just for a session that is gone, so one
    // that is disposed but still held keeps answering.
    s.executeAfterPendingActionsDone = [weak](std::function<void()> callback) {
        if (const auto held = weak.lock(); held && !held->isDisposed())
            held->executeAfterPendingActionsDone(std::move(callback));
    };
    s.matchesStarted = [weak]() -> std::int32_t {
        const auto held = weak.lock();
        return held ? held->matchesStarted.value() : 0;
    };
    s.setMatchesStarted = [weak](std::int32_t count) {
        if (const auto held = weak.lock()) held->matchesStarted.setValue(count);
    };
    s.matchmakingSettings = [weak] {
        const auto held = weak.lock();
        return held ? held->matchmakingSettings.value() : MatchmakingSettings::default_();
    };
    // Read when the relay connection starts, so that a nickname set meanwhile is the one shown.
    s.playerNickname = [weak] {
        const auto held = weak.lock();
        return held ? held->gameState()->user()->nickname.getOrElse(std::string()) : std::string();
    };
    s.userId = session->userId();
    s.analytics = analytics;
    // The session is tested before the character, so with both missing the text is "the session
    // has ended". Each failure comes back as a Left with its reason, not as an exception.
    s.getStartingWeapon = [weak](const Handle<CharacterDataAsset>& character) {
        const auto held = weak.lock();
        if (!held) return Either<std::string, Handle<RangedWeaponDataAsset>>::Left("the session has ended");
        if (!character) return Either<std::string, Handle<RangedWeaponDataAsset>>::Left("no character selected");
        return held->gameState()->getStartingWeapon(UpgradableGuid(character->guid));
    };
    // Every call builds a new object, so the caller never holds the one inside the game state.
    s.dailyQuestsProgress = [weak] {
        const auto held = weak.lock();
        if (!held) return qel::replays::daily_quests::DailyQuestsProgress::createEmpty();
        return std::make_shared<qel::replays::daily_quests::DailyQuestsProgress>(
            held->gameState()->user()->dailyQuests);
    };
    // The caller gets a recorder in either case; once the session is gone it is one made with no
    // sender.
    s.createReplayRecorder = [weak](const ReplayId& replayId, const std::string& mapName, GameMode gameMode,
                                    ILog& log) {
        const auto held = weak.lock();
        return held ? held->createReplayRecorder(replayId, mapName, gameMode, log)
                    : control::ReplayRecorder::withSender(None, log);
    };
    // The two enumerations number their cases alike.
    s.showInGameStats = static_cast<game::ShowInGameStats>(config.showInGameStats);
    s.showPlayerLevels = config.showPlayerLevels;
    s.showBotIcons = config.showBotIcons;
    s.localInputArgs = LocalInputArgs{config.showAutoRunButton, analytics};
    s.gameVersion = Session::gameVersion().asString();
    return s;
}

// ---- the whole

namespace {

// The slot is apart from processRelay so that create can compare a relay with it without making
// one as a side effect.
corvex::RelayClient*& processRelaySlot() {
    static corvex::RelayClient* relay = nullptr;
    return relay;
}

} // namespace

corvex::RelayClient& SessionMatchmaking::processRelay() {
    auto& relay = processRelaySlot();
    // The name server is not set here but in create, for each session. setCurrent runs just in the
    // call that makes the client; later calls return the stored one and leave the current client
    // as it is.
    if (!relay) {
        relay = new corvex::RelayClient(RegionPingsManager::processSettings());
        game::CorvexClient::setCurrent(relay);
    }
    return *relay;
}

std::shared_ptr<SessionMatchmaking> SessionMatchmaking::create(const LoggedInSessionPtr& session,
                                                               MatchmakingCallbacks callbacks, Options options) {
    if (!session) fail<ArgumentNullException>("session");
    // The order matters: a relay given by the caller wins, then the current one, and the process
    // relay is made only when neither exists. The check that follows applies to all three
    // outcomes.
    if (!options.relay) options.relay = game::CorvexClient::current();
    if (!options.relay) options.relay = &processRelay();
    if (game::CorvexClient::current() != options.relay)
        fail<ArgumentException>("The relay of matchmaking must be the current relay client.", "options.relay");
    if (!options.pings) options.pings = &RegionPingsManager::instance();
    // Its matches go over the relay of the server that this session logged in to, which the last one may not be.
    if (options.relay == processRelaySlot()) options.relay->setNameServer(session->relayNameServer());

    // The constructor is private, out of reach of std::make_shared, hence the plain new.
    std::shared_ptr<SessionMatchmaking> made(new SessionMatchmaking());
    made->session_ = session;
    made->friendService_ = session->friendService();
    made->relay_ = options.relay;
    made->pings_ = options.pings;
    // The room comes before the manager, which takes it as an argument. It also has to copy
    // restartGame out of callbacks before the next statement moves them away.
    made->room_ = CorvexRoom::create(*options.relay, callbacks.restartGame, std::move(options.launch));
    // The adapter wraps the same friend-service manager that update pumps through friendService_,
    // so the messages received there reach matchmaking.
    made->manager_ = MatchmakingManager::create(matchmakingSessionOf(session),
                                                std::make_shared<SessionFriendService>(session->friendService()),
                                                *options.pings, *options.relay, made->room_, std::move(callbacks));
    return made;
}

SessionMatchmaking::~SessionMatchmaking() { Dispose(); }

void SessionMatchmaking::update() {
    if (disposed_) return;
    // Held for the call: a handler may restart the game, which drops the menu controller and this with it.
    const auto friendService = friendService_;
    const auto manager = manager_;
    const auto room = room_;
    if (!friendService->isDisposed()) friendService->update();
    pings_->update();
    if (!disposed_) manager->update();
}

void SessionMatchmaking::Dispose() {
    if (disposed_) return;
    // Set before the manager is disposed, so a nested call returns at once, and the destructor
    // does nothing after an explicit Dispose.
    disposed_ = true;
    // The manager is null if create threw before making it; the destructor still comes through
    // here then.
    if (manager_) manager_->Dispose();
}

} // namespace online
