/*
 * Holds what a player has while logged in: the game state, the server-side preferences, the friend
 * connection, the analytics counters and the queue of actions for the server. `create` builds the
 * object and then runs `construct`, which wires the parts together in a fixed order. Game changes
 * go through `queueAction`, which applies them locally at once and then sends them, with a routine
 * driving the queue, match reports and preferences on each frame. Callbacks that need the session
 * hold it weakly, and subscriptions hang on one tracker that `Dispose` ends.
 */
#include "online/session/logged_in_session.h"

#include "game/character/animations/skin_items.h"
#include "online/api/replay_sender.h"
#include "online/session/match_reports.h"
#include "online/session/push_messaging.h"
#include "online/session/rewarded_ads.h"
#include "online/session/session.h"
#include "platform/engine/system/system_info.h"
#include "reactive/values/rx_val_ops.h"
#include "toolkit/async/async.h"
#include "toolkit/console/dconsole.h"
#include "toolkit/console/dconsole_registrar.h"

namespace online {
namespace {

const char* trueFalse(bool flag) { return flag ? "True" : "False"; }

// A guid without a state entry counts as locked, and a guid listed twice is counted twice.
std::int32_t unlockedCount(const GameState& state, const std::vector<UpgradableGuid>& guids) {
    std::int32_t count = 0;
    for (const UpgradableGuid& guid : guids) {
        const UpgradableState* upgradable = state.upgradables().find(guid);
        if (upgradable && upgradable->unlocked) ++count;
    }
    return count;
}

} // namespace

// Two steps, because `construct` calls `weak_from_this`, which yields an empty pointer until a
// shared pointer owns the object.
std::shared_ptr<LoggedInSession> LoggedInSession::create(Inputs inputs) {
    const std::shared_ptr<LoggedInSession> session(new LoggedInSession(std::move(inputs)));
    session->construct();
    return session;
}

// Members are initialised in the order of their declaration. The preference backend reads the user
// id, stored data, config and API members, and the counters read `prefVal_`, so those must be
// declared earlier.
LoggedInSession::LoggedInSession(Inputs inputs)
    : globalSession_(inputs.globalSession),
      userId_(inputs.userId),
      loginToken_(inputs.loginToken),
      serverApi_(std::move(inputs.serverApi)),
      serverGameConfig_(std::move(inputs.serverGameConfig)),
      gameConfig_(inputs.gameConfig),
      serverStoredData_(std::move(inputs.serverStoredData)),
      initialState_(std::move(inputs.gameState)),
      creditedAtLogin_(std::move(inputs.creditedMatchReports)),
      log_(ScopedLogExts::withScope(Log::d(), "LoggedInSession")),
      // The store function must not keep the client alive past the session's end.
      prefValBackend_(std::make_shared<ServerPrefValBackend>(
          userId_, serverStoredData_, serverGameConfig_.serverPrefsWaitForStore,
          serverGameConfig_.serverPrefsForceStoreAfter,
          [api = std::weak_ptr<ConnectedServerAPI>(serverApi_)](const ServerPrefValBackend::ServerUpdates& batch) {
              // With the client gone the batch is reported as not stored, the same answer as for a
              // failed request.
              const auto client = api.lock();
              if (!client) return Future<bool>::successful(false);
              return client->storeServerPrefs(batch).map(
                  [](const Either<ServerAPI::RequestError, ServerAPI::Success>& result) { return result.isRight(); });
          })),
      prefVal_{prefValBackend_},
      matchmakingSettings(prefVal_.custom("MatchmakingSettingsPopup:settings", MatchmakingSettings::default_(),
                                          MatchmakingSettings::rw())),
      matchesStarted(prefVal_.integer("counter:matchesStarted", 0)),
      shopOffersBought(prefVal_.integer("counter:shopOffersBought", 0)),
      defaultWeaponChanged(prefVal_.boolean("counter:defaultWeaponChanged", false)),
      feedbackWasAsked(prefVal_.boolean("feedbackWasAsked", false)),
      googleAccountSignedIn(serverGameConfig_.isGoogleConnected),
      gameStateCell_(initialState_,
                     [](const std::shared_ptr<GameState>&, const std::shared_ptr<GameState>&) { return false; }),
      gameStateRx_(gameStateCell_) {}

LoggedInSession::~LoggedInSession() {
    // Ends the routine and the subscriptions before the members are destroyed; some of those
    // callbacks hold raw pointers to counters owned here.
    if (!isDisposed_) Dispose();
}

corvex::Endpoint LoggedInSession::relayNameServer() const {
    // The host is always the game server's; the config can change the port alone, and without it
    // the default relay port applies.
    const auto& relay = serverGameConfig_.relayConfig;
    return {serverApi_->api().serverUrl().hostAndPort.host.host,
            relay ? relay.get().port.port : corvex::defaultRelayPort};
}

// Owned by the global session, which must outlive this object.
IGameAnalytics& LoggedInSession::analytics() const { return globalSession_->analytics(); }

// The order matters: the analytics user before the first events, default items before the values
// derived from the state, and those values before the dots and counters that read them.
void LoggedInSession::construct() {
    log_.info("Creating");
    // Captured in place of a shared pointer: the queue, reports and subscriptions belong to this
    // session, and a strong capture would make a cycle that never frees it.
    const std::weak_ptr<LoggedInSession> weak = weak_from_this();

    // The friend service, off while the application is paused.
    const auto& friendConfig = serverGameConfig_.friendServiceConfig;
    FriendServiceManager::Args friendArgs;
    friendArgs.client.client = {
        serverApi_->api().serverUrl().hostAndPort.host.host, friendConfig.port.port,
        some(net::NetTcpClient::PingSettings{FriendServiceClient::pingByte,
                                             std::chrono::milliseconds(friendConfig.pingPeriod.millis())}),
        // The friend service answers under the game server's own authority.
        serverApi_->api().options().caFile};
    // The friend service gets the token of this login, so the manager belongs to this session and
    // is not carried over to the next.
    friendArgs.client.sessionToken = serverApi_->sessionToken();
    friendArgs.client.gameVersion = serverApi_->clientVersion();
    friendArgs.client.clientPlatform = ClientPlatform::current();
    friendArgs.yourId = userId_;
    friendService_ = FriendServiceManagers::factory()(std::move(friendArgs));
    // Captures the user id alone, as Firebase may become ready after this session has ended.
    FirebaseInit::firebase().onComplete([userId = userId_](const std::shared_ptr<FirebaseInit>& firebase) {
        firebase->firebaseApp()->setUserId(toText(userId));
    });

    IGameAnalytics& sink = analytics();
    // Set ahead of the events below so that they are logged under this user.
    sink.setUserId(userId_);
    sink.logEvent(GameEvent::LoggedIn{userId_});
    const bool firstSession = globalSession_->gameInit().isFirstSession();
    // Events configured by the server, each filtered by whether this is the first session.
    for (const auto& event : serverGameConfig_.analyticsEvents)
        if (event.shouldEmit(firstSession)) sink.logEvent(event.evt);

    ironSource_ = serverGameConfig_.adsEnabled ? IronSourceFactory::init(userId_, sink) : NoOpIronSource::instance();
    (void)DConsole::instance().registrarOnShow(tracker_, "Ads", [ads = ironSource_](DConsole&, DConsoleRegistrar& r) {
        r.register_("Verify integration", [ads] { ads->verifyIntegration(); });
        r.register_("Has ad?", [ads] { return ads->rewardedVideoAvailable().value(); });
        r.register_("Show ad", [ads] {
            // Asks first and answers with a text, so the command finishes even when no ad is
            // ready.
            if (!ads->rewardedVideoAvailable().value()) return Future<std::string>::successful("no ad");
            return ads->showRewardedVideo("DConsole").map([](const Unit&) { return std::string("shown"); });
        });
    });

    (void)ASync::onAppPause().subscribe(tracker_, [weak](bool paused) {
        const auto self = weak.lock();
        if (!self) return;
        self->log_.debug(format("application paused = {0}", trueFalse(paused)));
        // Pausing disables the service and resuming enables it again, so `paused` is inverted.
        self->friendService_->setEnabled(!paused);
    });
    (void)ASync::onAppQuit().subscribe(tracker_, [weak](const Unit&) {
        const auto self = weak.lock();
        if (!self) return;
        self->log_.debug("application quit");
        self->friendService_->setEnabled(false);
    });
    // Lets the tracker dispose the manager together with the subscriptions; the capture keeps the
    // manager alive until then.
    tracker_.track([manager = friendService_] { manager->Dispose(); });

    // The relay's name server is on the game server's host as well, so that a player names one server alone.
    RegionPingsManager::followNameServer(relayNameServer());

    // The party's members share the regions measured here, on every connection.
    (void)RxValOps::zip(
        friendService_->connectedAndLoggedInRx, RegionPingsManager::instance().lastRegions(),
        [](const Option<FriendServiceManager::ConnectedWithState>& connected, const Option<Regions>& regions) {
            // Both halves travel together, so the subscriber runs for a new connection as well as
            // for a new measurement.
            return Tpl<Option<FriendServiceManager::ConnectedWithState>, Option<Regions>>{connected, regions};
        })
        .subscribe(tracker_, [](const Tpl<Option<FriendServiceManager::ConnectedWithState>, Option<Regions>>& both) {
            const auto& [connected, regions] = both;
            // Sends only when all three hold: connected, in a party and regions measured. If the
            // measurement comes first, the later connection triggers the send, and the other way
            // round.
            if (connected && connected.get().state.maybeParty.isRight() && regions)
                connected.get().connected->updateRegions(regions.get());
        });

    // Edits the state without notifying anyone, so it must run before the values, dots and
    // counters below first read it.
    initializeStateFromConfig();
    PlayerValues::build({.gameStateRx = gameStateRx_,
                         .serverGameConfig = &serverGameConfig_,
                         .gameConfig = gameConfig_,
                         .ads = ironSource_,
                         .userId = userId_,
                         .tracker = &tracker_});
    // Needs `playerLevel`, which is why it follows `PlayerValues::build`.
    dotNotifications_ = std::make_unique<DotNotifications>(gameStateRx_, playerLevel, prefVal_);
    buildAnalyticsCounters();
    log_.info(gameState()->ToString());

    queue_ = std::make_shared<ActionQueue>(
        [weak](const SessionAction& action) -> Future<Either<ServerAPI::RequestError, Unit>> {
            const auto self = weak.lock();
            // A future that never completes: once the session is gone, the queue gets neither a
            // success nor an error to act on.
            if (!self) return Future<Either<ServerAPI::RequestError, Unit>>::unfulfilled();
            JsonObject body = action.toJsonObject();
            return self->serverApi_->postAction(action.route(), body)
                .map([weak](const Either<ServerAPI::RequestError, ConnectedServerAPI::ActionReply>& result) {
                    // Locks the session anew, because the reply may arrive long after the request,
                    // when the session is already gone. Offers are replaced only if the reply
                    // carries some; the queue itself just learns success or error.
                    return result.mapRight([&weak](const ConnectedServerAPI::ActionReply& reply) {
                        // An unlock of goods that an offer showed: the server filled that slot anew.
                        const auto self = weak.lock();
                        if (self && reply.shopOffers) self->shopOffersRx.setValue(reply.shopOffers.get());
                        return Unit();
                    });
                });
        },
        log_);
    // Kept in device preferences under a key for this server and passed the user's id, so reports
    // can be told apart by server and player. The reports already credited at login are handed
    // over as well.
    matchReports_ = std::make_unique<MatchReports>(
        DevicePrefsBackend::instance(), MatchReports::prefKey(serverApi_->api().serverUrl().tokenKey()),
        userId_.asString(),
        [weak](const JsonObject& body) -> ConnectedServerAPI::Result<MatchFinished::Response> {
            const auto self = weak.lock();
            if (!self) return ConnectedServerAPI::Result<MatchFinished::Response>::unfulfilled();
            return self->serverApi_->matchFinished(body);
        },
        log_, nullptr, creditedAtLogin_);
    routine_ = ASync::EveryFrame([weak] {
        // Pinned: a callback of the pump may dispose the session.
        const auto self = weak.lock();
        // Returning false ends the routine, so a dropped or disposed session stops being driven at
        // the next frame.
        if (!self || self->isDisposed_) return false;
        // If a callback of the pump disposes the session, the two updates below still run once in
        // this frame, on an object that `self` keeps alive.
        self->queue_->pump();
        self->matchReports_->update();
        self->prefValBackend_->update();
        return true;
    });

    MenuTutorialGates::watchFinishedTutorials(tracker_);
    // Comes last because it takes the finished state, the config and the `matchesStarted` counter;
    // its subscriptions end with `tracker_` too.
    MenuTutorialGates::build({.gameStateRx = gameStateRx_,
                              .serverGameConfig = &serverGameConfig_,
                              .gameConfig = gameConfig_,
                              .prefVal = prefVal_,
                              .matchesStarted = matchesStarted,
                              .startingModeTutorialPassed = startingTournamentGameModeTutorialPassed,
                              .tracker = &tracker_});
}

// Adds what each player owns by default to the state from the server. It changes the object
// directly and queues no action, so the server is told nothing and the step is repeated at each
// login.
void LoggedInSession::initializeStateFromConfig() {
    GameState& state = *initialState_;
    for (const auto& weapon : gameConfig_->weapons.normalWeapons)
        state.updateUpgradableState(state.upgradableState(UpgradableGuid(weapon->link())).unlock());
    for (const auto& [character, config] : CharacterAnimationConfig::db()) {
        const std::shared_ptr<SkinParts> parts = state.getSkinParts(*character);
        // A copy taken before anything is added, so the missing types are judged by what the
        // player had on, not by parts put on in the loop below.
        const std::vector<QGuid> activeBefore(parts->active.begin(), parts->active.end());
        // `add` returns a new collection, so the result has to be assigned back. The default item
        // of every type becomes owned, while only types without an active part get one put on.
        for (const auto& [type, items] : config.byType) parts->all = parts->all.add(items.defaultItem.guid);
        for (const SkinItem& item : config.defaultPartsOfMissingTypes(activeBefore))
            parts->active = parts->active.add(item.guid);
    }
}

void LoggedInSession::buildAnalyticsCounters() {
    // A raw pointer that the counters' callbacks keep; it stays valid as long as the global
    // session does.
    IGameAnalytics* const sink = &analytics();
    // Copied into the callback below, which runs long after this function has returned.
    const FBConversionEvents conversions = serverGameConfig_.fbConversionEvents;
    levelCounter_ = std::make_unique<StoredAnalyticsCounter>(
        prefVal_, "counter:level",
        [sink, conversions](std::int32_t level) {
            sink->logEvent(GameEvent::PlayerLevelReached{level});
            // The extra event goes out only for levels that the config gives a name; the plain
            // level event is logged regardless.
            if (const auto name = conversions.eventFor(level))
                sink->logEventToFb(GameEvent::SimpleNamedEvent{name.get()});
        },
        some(std::vector<std::int32_t>{2}), 1);
    (void)playerLevel.subscribe(tracker_, [counter = levelCounter_.get()](Level level) {
        // Takes the level counted from one. A value that isn't above the stored one changes
        // nothing, so the level reported again at the next login is not logged twice.
        counter->setValueIfBigger(static_cast<std::int32_t>(level.oneBased()));
    });
    maxScoreReached = std::make_unique<StoredAnalyticsCounter>(
        prefVal_, "counter:maxScore",
        [sink](std::int32_t score) { sink->logEvent(GameEvent::ScoreReachedFirstTime{score}); },
        some(std::vector<std::int32_t>{50}), 50);
    keysChestOpened = std::make_unique<StoredAnalyticsCounter>(
        prefVal_, "counter:keysChestOpened",
        [sink](std::int32_t count) { sink->logEvent(GameEvent::SimpleCounterEvent("keys_chest_opened", count)); }, None,
        1);
    // Captures by reference, which is fine as it is called only within this function. The inner
    // callback outlives it and therefore copies `sink` and `type`.
    const auto floorCounter = [&](const char* key, UpgradableType type) {
        return std::make_unique<StoredAnalyticsCounter>(
            prefVal_, key,
            [sink, type](std::int32_t floor) {
                sink->logEvent(GameEvent::TechnologyFloorReachedFirstTime{type, floor});
            },
            some(std::vector<std::int32_t>{2}), 1);
    };
    technologyFloorReachedCharacter =
        floorCounter("counter:technologyFloorReachedCharacter", UpgradableType::Character);
    technologyFloorReachedWeapon = floorCounter("counter:technologyFloorReachedWeapon", UpgradableType::Weapon);
    technologyFloorReachedStarterWeapon =
        floorCounter("counter:technologyFloorReachedStarterWeapon", UpgradableType::StartingWeapon);

    // The guid lists are gathered once and copied into the subscription below, so later counts
    // need no config.
    std::vector<UpgradableGuid> characters, startingWeapons;
    for (const auto& character : gameConfig_->charactersData.characters) characters.push_back(character->guid);
    for (const auto& weapon : gameConfig_->weapons.startingWeapons) startingWeapons.emplace_back(weapon->link());
    const GameState& state = *gameState();
    // Unlike the counters above, these two get no preference storage. They start from what is
    // owned now, so the items owned at login are the baseline and not news.
    charactersOwned_ = std::make_unique<AnalyticsCounter>(
        [sink](std::int32_t count) { sink->logEvent(GameEvent::CharacterUnlocked{count}); },
        unlockedCount(state, characters), std::vector<std::int32_t>{2}, 1);
    startingWeaponsOwned_ = std::make_unique<AnalyticsCounter>(
        [sink](std::int32_t count) { sink->logEvent(GameEvent::WeaponUnlocked{count}); },
        unlockedCount(state, startingWeapons), std::vector<std::int32_t>{2}, 1);
    (void)gameStateRx_.subscribe(tracker_, [characters, startingWeapons, c = charactersOwned_.get(),
                                            w = startingWeaponsOwned_.get()](const std::shared_ptr<GameState>& s) {
        // Recounts the whole list at each state change, including changes unrelated to unlocks;
        // the counter ignores a number that hasn't grown.
        c->setValueIfBigger(unlockedCount(*s, characters));
        w->setValueIfBigger(unlockedCount(*s, startingWeapons));
    });
}

// Edits the state in place, so anyone holding the shared pointer sees the change at once, even
// before subscribers are told.
void LoggedInSession::editState(const std::function<void(GameState&)>& edit) {
    const std::shared_ptr<GameState> state = gameStateCell_.value();
    edit(*state);
    // Sets the same pointer again. The cell was built with a comparison that always answers
    // "different", so this still notifies; with ordinary equality subscribers would hear nothing.
    // If `edit` throws, this line is not reached.
    gameStateCell_.setValue(state);
}

void LoggedInSession::queueAction(SessionActionPtr action) {
    // Checked before the state is touched, so a null action leaves both the state and the queue as
    // they were.
    if (!action) fail<ArgumentNullException>("action");
    // The player sees the effect without waiting for the server. This must precede the append,
    // which moves the pointer away; if applying throws, nothing is sent.
    editState([&](GameState& state) { action->applyOnState(state); });
    queue_->append(std::move(action));
}

void LoggedInSession::executeAfterPendingActionsDone(std::function<void()> callback) {
    queue_->executeAfterPendingActionsDone(std::move(callback));
}

// Five lines, one fact each: version, platform, mode and map, device model, graphics device. The
// last has no line break after it.
std::string LoggedInSession::clientDescription(GameMode gameMode, const std::string& mapName) {
    return format("v{0}\n", Session::gameVersion().asString()) + format("{0}\n", ClientPlatform::current().asString()) +
           format("{0}/{1}\n", game::detrix_bind::GameModeExts::asAnalyticsString(gameMode), mapName) +
           format("{0}\n", SystemInfo::deviceModel()) + SystemInfo::graphicsDeviceName();
}

std::shared_ptr<control::ReplayRecorder> LoggedInSession::createReplayRecorder(const ReplayId& replayId,
                                                                               const std::string& mapName,
                                                                               GameMode gameMode, ILog& log) const {
    const auto& config = serverGameConfig_.replaySenderConfig;
    // Without a sender config the caller still gets a recorder, just one with no sender, so
    // matches need no special case.
    if (!config) return control::ReplayRecorder::withSender(None, log);
    const ClientMeta meta(clientDescription(gameMode, mapName));
    // Opened with this login's token and the replay's id, so the sender is tied to one match of
    // one session.
    const std::shared_ptr<IReplaySender> sender = ReplaySender::open(
        ReplaySender::argsFor(serverApi_->api(), config.get()), {serverApi_->sessionToken(), replayId, meta});
    return control::ReplayRecorder::withSender(some(sender), log);
}

void LoggedInSession::logShopOfferBought(const ConcreteShopOffer& offer) {
    // Raised before the event is logged, so the number includes this purchase: with 4 stored, the
    // event says 5.
    shopOffersBought.setValue(shopOffersBought.value() + 1);
    analytics().logEvent(GameEvent::ShopOfferBought{shopOffersBought.value(), offer});
}

void LoggedInSession::logDefaultWeaponChanged() {
    // The flag is kept in the server-side preferences, so the event is logged once for the account
    // and not once per login.
    if (defaultWeaponChanged.value()) return;
    defaultWeaponChanged.setValue(true);
    analytics().logEvent(GameEvent::SimpleEvent{"starter_weapon_changed"});
}

void LoggedInSession::Dispose() {
    if (isDisposed_) return;
    // Set before anything is torn down, so a nested call returns at once and the frame routine
    // sees it.
    isDisposed_ = true;
    log_.info("Disposing");
    // May still be empty if `construct` failed before starting it.
    if (routine_) routine_->Dispose();
    // Ends the subscriptions and disposes the friend service through the callback tracked in
    // `construct`.
    tracker_.Dispose();
}

std::string LoggedInSession::ToString() const {
    return format("{0}(disposed={1})", "LoggedInSession", trueFalse(isDisposed_));
}

} // namespace online
