/*
 * Carries a player from a Play click, or a message of the friend service, to a running match. The
 * reactive value `state_` holds the current attempt, and its subscriber answers each change by
 * arranging the next step, so most handlers just put a new state in and return. A search goes
 * through ping gathering, the request, the reply and then the relay stages from `JustMatched` to
 * `StartingGame`. Relay callbacks move those stages, while the regular `update()` call retries a
 * refused room and starts the match once the room is joined. Callbacks hold the manager weakly, so
 * `self_` has to be set before any of them is made.
 */
#include "online/matchmaking/matchmaking_manager.h"

#include <cmath>

#include "game/analytics/game_analytics.h"
#include "game/binding/conversions.h"
#include "game/networking/corvex/corvex_catalogue.h"
#include "platform/engine/loop/time.h"
#include "progression/data/database/kestrum_db.h"
#include "reactive/log/default_scoped_log.h"
#include "toolkit/async/async.h"

namespace online {

namespace {

// Built on first use and not deleted, so the log can still be used by code that runs while static
// objects are destroyed at exit.
ILog& mmLog() {
    static auto* log = new DefaultScopedLog("MatchmakingManager");
    return *log;
}

// Throws on an unknown guid, so callers can use the handle without a check. `createMatchedActions`
// looks the map up first, inside the `try` of `onMatchmakingReply`, so a missing map becomes a
// fatal error message before `runLocal` asks for the same guid.
Handle<MapAsset> mapOrThrow(const std::string& guid) {
    const auto map = KestrumDB::FindAsset<MapAsset>(guid);
    if (!map) fail<Exception>("Can't find asset of type {0} with guid '{1}'!", "MapAsset", guid);
    return map;
}

PendingActionPtr roomFailure() { return std::make_shared<PendingAction::FatalError>(CorvexRoom::roomFailure); }

} // namespace

// Adapts a plain status setter to the game-started handler. A match with limits is shown with its
// end time and overtime; one without them gets the untimed status, as there is no end to show.
MatchSettings::GameStarted gameStartedChangeFriendStatus(std::function<void(const IFriendStatus&)> set) {
    return MatchSettings::gameStarted([set = std::move(set)](const Option<MatchSettings::TimeLimits>& limits) {
        if (limits) {
            set(FriendStatus::InMatch{limits.get().matchEndsAt,
                                      detrix_bind::DurationExts::toVRK(limits.get().overtimeDuration)});
        } else {
            set(FriendStatus::InNotTimedMatch{});
        }
    });
}

// ---- matched actions

MatchmakingManager::MatchedActions::MatchedActions(GameEvent::MatchStartedParameters eventParameters,
                                                   MatchmakingSession session, PreMatchStart::Response::Matched matched,
                                                   MatchSettings::GetIconForRank getIconForRank,
                                                   std::shared_ptr<IMatchmakingFriendService> friendService,
                                                   std::function<void(const LocalMatchArgs&)> localMatchInit)
    : eventParameters(std::move(eventParameters)),
      session_(std::move(session)),
      matched_(std::move(matched)),
      getIconForRank_(std::move(getIconForRank)),
      friendService_(std::move(friendService)),
      localMatchInit_(std::move(localMatchInit)) {}

// Publishes a provisional status before the real limits are known: five minutes of play and two of
// overtime, so a start at 1000 shows an end at 1300 and 120 s of overtime. In an online match the
// game-started handler set in `startMatchmakingGame` later replaces it with the actual limits.
void MatchmakingManager::MatchedActions::matchStarted() const {
    constexpr std::int64_t regularSeconds = 5 * 60;
    friendService_->setOwnStatus(FriendStatus::InMatch{UnixTime::now() + std::max<std::int64_t>(regularSeconds, 0),
                                                       qel::lib::Duration::fromSeconds(2 * 60)});
    session_.analytics->logEvent(GameEvent(GameEvent::MatchStarted{eventParameters}));
}

// Uses the parameters captured when the match was made, so this event carries the same match
// number, character, weapon and map as the match-started one.
void MatchmakingManager::MatchedActions::logMapLoaded() const {
    session_.analytics->logEvent(GameEvent(GameEvent::MatchMapLoaded{eventParameters}));
}

// Throws when the map is unknown or the reply can't be converted to server data; nothing has been
// handed to `localMatchInit_` at that point.
void MatchmakingManager::MatchedActions::runLocal(const Option<CampaignStage>& campaignStage) const {
    const auto& matched = matched_.matched;
    const auto map = mapOrThrow(matched.map.guid);
    const auto serverData = matched.toServerData().rightOrThrow();
    const auto recorder =
        session_.createReplayRecorder(ReplayId::random(), map->analyticsName, serverData->gameMode(), mmLog());
    // The callback gets its own copy, so it doesn't depend on this object still existing when the
    // map finishes loading.
    const auto self = *this;
    localMatchInit_({map, serverData, matched.nonce, MatchSettings::mapLoaded([self] { self.logMapLoaded(); }),
                     matched.rngSeed, recorder, getIconForRank_, campaignStage});
}

// Gathers what a match needs once a reply has arrived, and throws if the starting weapon or the
// map can't be found. The counter is raised here for good: after 4 started matches this one is
// number 5, the number `logMatchmakingStarted` gave when it added 1 without storing it.
std::shared_ptr<MatchmakingManager::MatchedActions> MatchmakingManager::createMatchedActions(
    const PreMatchStart::Response::Matched& matched, const Option<CampaignStage>& campaignStage) const {
    const std::int32_t count = session_.matchesStarted() + 1;
    session_.setMatchesStarted(count);
    const auto character = callbacks_.getSelectedCharacter();
    const auto weapon = session_.getStartingWeapon(character).rightOrThrow();
    const auto map = mapOrThrow(matched.matched.map.guid);
    // A Right in `sessionMode` is an online session and a Left an offline one, the same test by
    // which `onMatchmakingReply` picks its branch.
    GameEvent::MatchStartedParameters parameters{
        count, character, weapon, map, matched.sessionMode.v.isRight(), matched.matched.gameMode(), campaignStage};
    return std::make_shared<MatchedActions>(std::move(parameters), session_, matched, callbacks_.getIconForRank,
                                            friendService_, callbacks_.localMatchInit);
}

// ---- the manager

std::shared_ptr<MatchmakingManager> MatchmakingManager::create(MatchmakingSession session,
                                                               std::shared_ptr<IMatchmakingFriendService> friendService,
                                                               RegionPingsManager& pings, corvex::RelayClient& relay,
                                                               std::shared_ptr<CorvexRoom> room,
                                                               MatchmakingCallbacks callbacks) {
    std::shared_ptr<MatchmakingManager> manager(new MatchmakingManager(
        std::move(session), std::move(friendService), pings, relay, std::move(room), std::move(callbacks)));
    // Must come before `construct()`: `weakly` copies `self_` at the moment it is called, and a
    // copy of an empty pointer would turn every subscription into a call that does nothing.
    manager->self_ = manager;
    manager->construct();
    return manager;
}

// Only stores its arguments; subscribing waits for `construct()`, when `self_` is set. `pings` and
// `relay` are kept as plain pointers and not owned, so both must outlive the manager, whose
// destructor may still call the relay.
MatchmakingManager::MatchmakingManager(MatchmakingSession session,
                                       std::shared_ptr<IMatchmakingFriendService> friendService,
                                       RegionPingsManager& pings, corvex::RelayClient& relay,
                                       std::shared_ptr<CorvexRoom> room, MatchmakingCallbacks callbacks)
    : session_(std::move(session)),
      friendService_(std::move(friendService)),
      pings_(&pings),
      relay_(&relay),
      room_(std::move(room)),
      callbacks_(std::move(callbacks)),
      state_(Option<MatchmakingState>()),
      progress_(Option<ProgressTime>()) {}

MatchmakingManager::~MatchmakingManager() { Dispose(); }

// May run twice, once by an explicit call and again from the destructor. `listening_` makes the
// second run skip the relay, and also covers a manager that had not yet registered. The relay was
// given a reference to this object, so it has to be removed before the object goes.
void MatchmakingManager::Dispose() {
    if (listening_) relay_->removeListener(*this);
    listening_ = false;
    tracker_.Dispose();
}

/// Runs `action` on the manager while it lives, holding it for the call: a callback may drop its last owner.
template <class... Args, class F>
std::function<void(Args...)> MatchmakingManager::weakly(F action) const {
    // Once the manager is gone the lock fails and the call is dropped silently, so late futures
    // and queued actions need no cancelling.
    return [weak = self_, action = std::move(action)](Args... args) {
        if (const auto held = weak.lock()) action(*held, args...);
    };
}

void MatchmakingManager::construct() {
    // The initial empty state is not reported, since nothing has to react to it. Progress is
    // updated first because `matchmakingStateChanged` can itself put a new state in, as the lobby
    // stage does when it moves on to `JoiningRoom`.
    state_.subscribeWithoutEmit(tracker_, weakly<const Option<MatchmakingState>&>(
                                              [](MatchmakingManager& self, const Option<MatchmakingState>& state) {
                                                  self.updateProgressFor(state);
                                                  if (state) self.matchmakingStateChanged(state.get());
                                              }));
    friendService_->connectedAndLoggedIn().subscribe(tracker_,
                                                     weakly<const bool&>([](MatchmakingManager& self, bool connected) {
                                                         if (!connected) self.onConnectionLost();
                                                     }));
    friendService_->onMatchmakingStarted().subscribe(
        tracker_, weakly<const InMsg::MatchmakingStarted&>(
                      [](MatchmakingManager& self, const InMsg::MatchmakingStarted& started) {
                          self.onMatchmakingStartedMsg(started);
                      }));
    friendService_->onMatchmakingMatched().subscribe(
        tracker_, weakly<const InMsg::MatchmakingMatched&>(
                      [](MatchmakingManager& self, const InMsg::MatchmakingMatched& matched) {
                          self.onMatchmakingMatchedMsg(matched);
                      }));
    friendService_->onMatchmakingCancelled().subscribe(
        tracker_, weakly<const Unit&>([](MatchmakingManager& self, const Unit&) { self.onMatchmakingCancelledMsg(); }));
    relay_->addListener(*this);
    listening_ = true;
    // The room reports a match that can't be joined through this callback, and
    // `onCreateRoomFailed` ends in the same handler when the relay says the match is over.
    room_->setOnMissedMatch(weakly<CorvexRoom::MissedMatch>(
        [](MatchmakingManager& self, CorvexRoom::MissedMatch why) { self.onMissedMatch(why); }));
}

// Keeps the search clock in step with the state. `progressIs_` remembers which search the clock
// runs for; a state that isn't searching clears both it and the shown progress, and `update()`
// then stops counting.
void MatchmakingManager::updateProgressFor(const Option<MatchmakingState>& state) {
    const auto is = state ? state.get().isMatchmaking() : None;
    if (!is) {
        progressIs_ = None;
        progress_.setValue(None);
        return;
    }
    // The same search emitted again keeps its start time; without this the clock would jump back
    // to 0.
    if (progressIs_ == is) return;
    progressIs_ = is;
    progressStart_ = Time::realtimeSinceStartup();
    Option<std::int32_t> eta;
    // The estimate is there only once the server has started the search and sent one. It is
    // rounded to whole seconds, so 12.6 s is shown as 13.
    if (is.get().mmStarted && is.get().mmStarted.get().eta)
        eta = some(static_cast<std::int32_t>(std::lround(is.get().mmStarted.get().eta.get().seconds())));
    progress_.setValue(some(ProgressTime{0, eta}));
}

void MatchmakingManager::logMatchmakingStarted() const {
    session_.analytics->logEvent(GameEvent(GameEvent::MatchmakingStarted{session_.matchesStarted() + 1}));
}

// Ignored in a party and while any attempt exists. The click is logged at once, but the state is
// set after the pending actions are done, which is why it is checked again inside the callback.
void MatchmakingManager::startGameClicked() {
    if (friendService_->inParty()) {
        mmLog().error(format("{0} clicked while in party! ignoring.", "startGameClicked"));
        return;
    }
    if (state_.value()) return;
    logMatchmakingStarted();
    session_.executeAfterPendingActionsDone(weakly<>([](MatchmakingManager& self) {
        // A second click before the queued actions were sent asked for the same search.
        if (self.state_.value()) return;
        // Has to be reset before the state is set. Setting it subscribes to the pings, which may
        // complete at once and send the request; a reset afterwards would wipe that mark, and a
        // later cancel would not reach the server.
        self.requestSent_ = false;
        self.state_.setValue(some(
            MatchmakingState{Time::time(), {MatchmakingCase::PingGathering{self.pings_->getOrUpdateRegionPings()}}}));
    }));
}

// Arranges the follow-up of a state just set. The ping and search cases attach to the future they
// carry, and an online match goes on by its stage. `Canceling` needs nothing here, as it ends when
// the pings or the server's answer arrive.
void MatchmakingManager::matchmakingStateChanged(const MatchmakingState& state) {
    std::visit(
        [&](const auto& c) {
            using C = std::decay_t<decltype(c)>;
            if constexpr (std::is_same_v<C, MatchmakingCase::PingGathering>) {
                // A Play after an ended one may wait on the same measurement: only the newest gathering goes on.
                c.future.onComplete(weakly<const Either<PingFailure, Regions>&>(
                    [gathering = ++pingGatherings_](MatchmakingManager& self,
                                                    const Either<PingFailure, Regions>& result) {
                        // If the first search took number 1, was cancelled, and a second took
                        // number 2, both callbacks may fire on one measurement. The one holding 1
                        // no longer matches the counter and is dropped, so one request is sent and
                        // not two.
                        if (gathering == self.pingGatherings_) self.onPingsMeasured(result);
                    }));
            } else if constexpr (std::is_same_v<C, MatchmakingCase::Matchmaking>) {
                // The state is captured by value, since the reply may come long after this call;
                // the matched state is then derived from that copy.
                c.future.onComplete(
                    weakly<const MatchmakingReply&>([state](MatchmakingManager& self, const MatchmakingReply& reply) {
                        self.onMatchmakingReply(state, reply);
                    }));
            } else if constexpr (std::is_same_v<C, MatchmakingCase::IMatched>) {
                // The offline case needs no step here: `onMatchmakingReply` schedules the local
                // match itself right after setting that state.
                MatchmakingCase::IMatchedMatcher::voidMatch(
                    c, [](const MatchmakingCase::MatchedOffline&) {},
                    [&](const MatchmakingCase::MatchedOnline& online) { onMatchedOnlineStage(state, online); });
            }
        },
        state.state.v);
}

void MatchmakingManager::onConnectionLost() {
    // Copied and examined before the state is cleared, because afterwards there would be no
    // telling whether a search was under way.
    const auto current = state_.value();
    const bool searching = current && current.get().isMatchmakingBool();
    setStateToNone();
    // A search under way would otherwise just stop; a player with no search is told on the next Play.
    if (searching) callbacks_.onNetworkError("The connection to the friend service was lost during matchmaking");
}

void MatchmakingManager::onMissedMatch(CorvexRoom::MissedMatch why) {
    mmLog().info(format("No match to join: {0}", why == CorvexRoom::MissedMatch::Ended ? CorvexRoom::matchEndedFailure
                                                                                       : CorvexRoom::noFrameFailure));
    // As after a match: nothing more comes from this room.
    if (relay_->inRoom()) relay_->leaveRoom();
    // The room is left first, while the connection is still up, and the state is cleared before
    // the popup, so the player is out of the attempt when the message appears.
    relay_->disconnect();
    setStateToNone();
    if (why == CorvexRoom::MissedMatch::Ended) {
        callbacks_.showPopup(matchEndedMessage, matchEndedInfo);
    } else {
        callbacks_.showPopup(noFrameMessage, noFrameInfo);
    }
}

// Turns measured pings into a matchmaking request. The checks run from the attempt's own end to
// outside causes: no attempt left, a cancel, a failed measurement, a lost connection.
void MatchmakingManager::onPingsMeasured(const Either<PingFailure, Regions>& result) {
    const auto& current = state_.value();
    // Ended meanwhile, by a lost connection or an error screen: the player was told already.
    if (!current) return;
    // A cancel during the measurement sent no request, so no answer from the server would end it.
    // The `Canceling` state is cleared here instead.
    if (std::holds_alternative<MatchmakingCase::Canceling>(current.get().state.v)) {
        setStateToNone();
        return;
    }
    if (result.isLeft()) {
        const auto& failure = result.unsafeGetLeft();
        const std::string error = format("Ping gathering failed with: {0}", failure.text);
        // With the server gone the relay is usually gone too: the lost connection is what the player must hear. So it
        // is when nothing answered at all, which on a line just cut comes before the friend service notices.
        if (failure.unanswered || !friendService_->connectedAndLoggedIn().value()) {
            callbacks_.onNetworkError(error);
        } else {
            callbacks_.onFatalError(error);
        }
        return;
    }
    // Good pings don't prove that the friend service is still there, and the request goes through
    // it.
    if (!friendService_->connectedAndLoggedIn().value()) {
        callbacks_.showPopup("No connection to server.", "Please try again.");
        setStateToNone();
        return;
    }
    friendService_->startSingleMatchmaking(
        {result.unsafeGetRight(), callbacks_.getSelectedGameModes(), session_.matchmakingSettings()});
    // From now on a cancel must also tell the server. The state stays in ping gathering until the
    // server's started message comes, so the case alone doesn't show whether the request is out.
    requestSent_ = true;
}

// Ends a search with one of three results: a failed preparation, a cancel or a match. `state` is
// the one the future was attached for, and the matched states are built from it with `withState`.
void MatchmakingManager::onMatchmakingReply(const MatchmakingState& state, const MatchmakingReply& reply) {
    if (reply.isLeft()) {
        callbacks_.onFatalError(format("Matchmaking preparation failed with: {0}", reply.unsafeGetLeft()));
        return;
    }
    PreMatchStart::IResponseMatcher::voidMatch(
        reply.unsafeGetRight().get(),
        [&](const PreMatchStart::Response::Canceled&) {
            mmLog().info("Matchmaking cancelled.");
            setStateToNone();
        },
        [&](const PreMatchStart::Response::Matched& matched) {
            // A missing weapon or map throws from `createMatchedActions`; caught here, it reaches
            // the player as a fatal error instead of escaping into the code that completed the
            // future.
            try {
                const auto actions = createMatchedActions(matched, None);
                if (matched.sessionMode.v.isLeft()) {
                    state_.setValue(
                        some(state.withState({MatchmakingCase::IMatched{MatchmakingCase::MatchedOffline{}}})));
                    actions->matchStarted();
                    // Deferred by a frame, so the local match isn't started from inside the reply
                    // callback. The lambda owns `actions` and doesn't need the manager.
                    ASync::NextFrame([actions] { actions->runLocal(None); });
                } else {
                    actions->matchStarted();
                    // The retry counts belong to one match. They are reset before the state is
                    // set, because setting it begins the connection that uses them.
                    failedConnects_ = 0;
                    roomRefusals_ = 0;
                    roomAskedAgainAt_ = None;
                    state_.setValue(some(state.withState({MatchmakingCase::IMatched{
                        MatchmakingCase::MatchedOnline{matched, matched.sessionMode.v.unsafeGetRight(),
                                                       MatchSettings::mapLoaded([actions] { actions->logMapLoaded(); }),
                                                       MatchedOnlineStage::JustMatched}}})));
                }
            } catch (const std::exception& error) {
                callbacks_.onFatalError(toText(error));
            }
        });
}

// Makes the request that belongs to a newly entered stage. `JustMatched` connects to the relay and
// `InLobby` asks for the room; the answers come back as relay callbacks, which set the next stage.
void MatchmakingManager::onMatchedOnlineStage(const MatchmakingState& state,
                                              const MatchmakingCase::MatchedOnline& online) {
    switch (online.stage) {
        case MatchedOnlineStage::JustMatched:
            session_.executeAfterPendingActionsDone(weakly<>([region = online.online.region](MatchmakingManager& self) {
                self.connectToCorvex(self.session_.playerNickname(), region);
            }));
            return;
        case MatchedOnlineStage::InLobby: {
            // Properties follow the player from room to room: an earlier match's frame must not reach this one.
            relay_->removeLocalProperty(CorvexLogic::PROP_HAS_FRAME.key);
            corvex::RoomOptions options;
            // The room gets as many seats as the match has users.
            options.maxPlayers = static_cast<std::uint8_t>(online.response.matched.users());
            if (!relay_->joinOrCreateRoom(online.online.roomId.ToString(), options, online.online.seatTicket.text)) {
                // A false return means that the request itself was not made, so no relay callback
                // can be expected to move the attempt on.
                callbacks_.restartGame(roomFailure());
                return;
            }
            // Marks the request as pending. `askForTheRoomAgain` checks for this stage before it
            // repeats a refused request.
            state_.setValue(
                some(state.withState({MatchmakingCase::IMatched{online.withStage(MatchedOnlineStage::JoiningRoom)}})));
            return;
        }
        // Nothing to request: `JoiningRoom` waits for the relay, `InRoom` is picked up by
        // `update()`, and `StartingGame` is already being handed to the room.
        case MatchedOnlineStage::JoiningRoom:
        case MatchedOnlineStage::InRoom:
        case MatchedOnlineStage::StartingGame: return;
    }
    // Reached only by a value outside the stages above, since each of those returns.
    throw ArgumentOutOfRangeException("unknown value", "state", toText(online.stage));
}

void MatchmakingManager::connectToCorvex(const std::string& nickname, corvex::CloudRegionCode region) {
    mmLog().info(format("Region: {0}, game version: {1}", region, session_.gameVersion));
    relay_->connectToRegion(region, session_.gameVersion, nickname);
}

// The server confirms the search. The result arrives later as a separate message, so a promise is
// kept for it, and the state carries the matching future that `matchmakingStateChanged` attaches
// the reply handler to. The promise is stored before the state is set.
void MatchmakingManager::onMatchmakingStartedMsg(const InMsg::MatchmakingStarted& started) {
    mmLog().debug("matchmaking started from friend service");
    logMatchmakingStarted();
    Promise<MatchmakingReply> promise;
    const auto future = MatchmakingFuture::async(promise);
    maybeMmPromise_ = some(promise);
    state_.setValue(some(MatchmakingState{Time::time(), {MatchmakingCase::Matchmaking{started, future}}}));
}

// With a search under way the match completes its promise. Without one, a state is made whose
// future is already complete, so both ways lead through `onMatchmakingReply`.
void MatchmakingManager::onMatchmakingMatchedMsg(const InMsg::MatchmakingMatched& matched) {
    mmLog().debug(format("matchmaking matched from friend service: {0}", matched));
    const auto reply = MatchmakingReply::Right(std::make_shared<PreMatchStart::Response::Matched>(matched.response));
    if (maybeMmPromise_) {
        if (maybeMmPromise_.get().tryComplete(reply)) {
            maybeMmPromise_ = None;
        } else {
            mmLog().error(format("friend service matchmaking failed to complete promise for {0}!", matched));
        }
        return;
    }
    // No started message came for this match, so the search is dated now and has no estimate.
    state_.setValue(some(MatchmakingState{
        Time::time(), {MatchmakingCase::Matchmaking{{UnixTime::now(), None}, MatchmakingFuture::successful(reply)}}}));
}

void MatchmakingManager::onMatchmakingCancelledMsg() {
    mmLog().debug("matchmaking cancelled from friend service");
    if (!maybeMmPromise_) {
        mmLog().error("friend service matchmaking cancelled without promise!");
        return;
    }
    // Completing with `Canceled` runs the handler attached when the search began, which clears the
    // state. That also ends a `Canceling` set by the player's click in the meantime.
    if (maybeMmPromise_.get().tryComplete(MatchmakingReply::Right(PreMatchStart::Response::Canceled::instance()))) {
        maybeMmPromise_ = None;
    } else {
        mmLog().error("friend service matchmaking failed to complete promise with cancelled!");
    }
}

// Asks for a cancel instead of ending the attempt at once: the state becomes `Canceling` and is
// cleared when the pings complete or the server answers. A match already made is not given up.
void MatchmakingManager::cancelSinglePlayerMatchmakingClicked() {
    if (friendService_->inParty()) {
        mmLog().error(format("{0} clicked while in party! ignoring.", "cancelSinglePlayerMatchmakingClicked"));
        return;
    }
    // A copy, because the visited case and `state` are still read while `state_` is being
    // replaced.
    const auto current = state_.value();
    if (!current) {
        mmLog().error("Not in matchmaking, but got cancel matchmaking button click.");
        return;
    }
    const auto& state = current.get();
    const auto cancel = [&] {
        // Nothing is sent without a connection; `onConnectionLost` clears the attempt in that
        // case.
        if (friendService_->connectedAndLoggedIn().value()) friendService_->cancelSingleMatchmaking();
    };
    std::visit(
        [&](const auto& c) {
            using C = std::decay_t<decltype(c)>;
            if constexpr (std::is_same_v<C, MatchmakingCase::PingGathering>) {
                mmLog().debug("Cancelling matchmaking in ping gathering.");
                // The pings have usually completed at once, so the request may be out already.
                if (requestSent_) cancel();
                state_.setValue(some(state.withState({MatchmakingCase::Canceling{}})));
            } else if constexpr (std::is_same_v<C, MatchmakingCase::Matchmaking>) {
                mmLog().debug("Cancelling matchmaking.");
                cancel();
                state_.setValue(some(state.withState({MatchmakingCase::Canceling{}})));
            } else if constexpr (std::is_same_v<C, MatchmakingCase::IMatched>) {
                mmLog().debug("Not cancelling matchmaking, because we are already matched.");
            } else {
                mmLog().debug("Not cancelling when we are already in a cancelling state.");
            }
        },
        state.state.v);
}

// Moves an online match to another stage. Without an attempt, or with one that isn't an online
// match, it logs the callback's name and leaves the state alone, so a late relay callback can't
// bring an ended attempt back.
void MatchmakingManager::matchmakingStageChange(MatchedOnlineStage stage, std::string_view name) {
    const auto current = state_.value();
    if (!current) {
        mmLog().error(format("{0} while not matchmaking, WTF?", name));
        return;
    }
    const auto* online = current.get().matchedOnline();
    if (!online) {
        mmLog().error(format("{0} while {1}, WTF?", name, current.get().state));
        return;
    }
    state_.setValue(some(current.get().withState({MatchmakingCase::IMatched{online->withStage(stage)}})));
}

void MatchmakingManager::onJoinedLobby() {
    // A lobby joined anew asks for the room itself.
    roomAskedAgainAt_ = None;
    // Setting this stage is what sends the room request, through `onMatchedOnlineStage`.
    matchmakingStageChange(MatchedOnlineStage::InLobby, "onJoinedLobby");
}
void MatchmakingManager::onJoinedRoom() { matchmakingStageChange(MatchedOnlineStage::InRoom, "onJoinedRoom"); }
void MatchmakingManager::onCreateRoomFailed(std::string_view reason) {
    // The relay closed the room once its players had played and left; opening it again would start a match alone.
    if (reason == corvex::matchOverRefusal && state_.value() && state_.value().get().matchedOnline()) {
        mmLog().info("The relay would not open the room again: its match was played and its players have gone.");
        return onMissedMatch(CorvexRoom::MissedMatch::Ended);
    }
    onRoomRefused(reason, "onCorvexCreateRoomFailed");
}
// Create and join failures share one count, so changing between them doesn't earn extra tries.
void MatchmakingManager::onJoinRoomFailed(std::string_view reason) { onRoomRefused(reason, "onCorvexJoinRoomFailed"); }

void MatchmakingManager::onRoomRefused(std::string_view reason, std::string_view name) {
    const auto current = state_.value();
    // Out of an online match: logged there as any callback that comes out of turn.
    if (!current || !current.get().matchedOnline()) return matchmakingStageChange(MatchedOnlineStage::InLobby, name);
    // The count runs on when the lobby is joined anew and starts from zero with the next match, so
    // reconnecting does not extend the tries.
    if (++roomRefusals_ >= roomTries) {
        mmLog().error(format("The relay refused the match's room {0} times, the last: {1}", roomRefusals_, reason));
        roomAskedAgainAt_ = None;
        relay_->disconnect();
        setStateToNone();
        callbacks_.showPopup(roomRefusedMessage, roomRefusedInfo);
        return;
    }
    // Doubles with each refusal up to a cap: the first waits one `firstRoomPauseSeconds`, the
    // second two, the third four, none longer than `lastRoomPauseSeconds`. The shift can't go
    // negative, as the count is at least 1 here.
    const float pause =
        std::min(firstRoomPauseSeconds * static_cast<float>(1 << (roomRefusals_ - 1)), lastRoomPauseSeconds);
    mmLog().info(format("The relay refused the room ({0}); asking again in {1} s.", reason, pause));
    // Just a deadline; `update()` checks it through `askForTheRoomAgain`. Real time is used, so it
    // is compared with the same clock there.
    roomAskedAgainAt_ = some(Time::realtimeSinceStartup() + pause);
}

void MatchmakingManager::askForTheRoomAgain() {
    if (!roomAskedAgainAt_ || Time::realtimeSinceStartup() < roomAskedAgainAt_.get()) return;
    // Cleared before the checks below, so one refusal leads to at most one new request even if
    // they turn it down.
    roomAskedAgainAt_ = None;
    const auto current = state_.value();
    const auto* online = current ? current.get().matchedOnline() : nullptr;
    // Anything else that happened meanwhile (a lost connection, a lobby joined anew, the end of the attempt) has
    // taken the attempt on.
    if (!online || online->stage != MatchedOnlineStage::JoiningRoom || relay_->state() != corvex::ClientState::InLobby)
        return;
    // Going back from `JoiningRoom` to `InLobby` is a change of state, so the subscriber runs the
    // lobby step again and repeats the request.
    matchmakingStageChange(MatchedOnlineStage::InLobby, "askForTheRoomAgain");
}

// Retries the connection for a match already made. The failure that brings the count to
// `connectTries` restarts the game, which leaves `connectTries` - 1 retries. A waiting room
// request is dropped, because the lobby joined after reconnecting asks for the room itself.
void MatchmakingManager::onFailedToConnect(corvex::DisconnectCause cause) {
    roomAskedAgainAt_ = None;
    // A copy, because `online` points into it and is read again after `state_` has been replaced.
    const auto current = state_.value();
    const auto* online = current ? current.get().matchedOnline() : nullptr;
    if (online) {
        // The stage goes back to `JustMatched`, which emits nothing when it was there already: try again here.
        if (++failedConnects_ >= connectTries) {
            mmLog().error(format("Could not connect to the relay in {0} tries: {1}", connectTries, cause));
            callbacks_.restartGame(roomFailure());
            return;
        }
        mmLog().info(format("Connecting to the relay again after {0}.", cause));
        const auto region = online->online.region;
        state_.setValue(some(
            current.get().withState({MatchmakingCase::IMatched{online->withStage(MatchedOnlineStage::JustMatched)}})));
        // This is the stage before the change. Coming from any other stage, the new state has
        // already queued the connection, and doing it here as well would connect twice.
        if (online->stage == MatchedOnlineStage::JustMatched) {
            session_.executeAfterPendingActionsDone(weakly<>(
                [region](MatchmakingManager& self) { self.connectToCorvex(self.session_.playerNickname(), region); }));
        }
        return;
    }
    // With no online match this changes nothing and is logged as a callback out of turn.
    matchmakingStageChange(MatchedOnlineStage::JustMatched, "onFailedToConnectToCorvex");
}

// Advances what no callback drives: the search clock, the repeated room request and the start of
// the match.
void MatchmakingManager::update() {
    // Held for the call: starting the match may drop the manager's last other owner.
    const auto held = self_.lock();
    if (progressIs_) {
        const auto& current = progress_.value();
        // Counted from the start time and not added up call by call, so rounding errors don't
        // build up: 2.4 s gives 2 and 2.6 s gives 3.
        const std::int32_t passed =
            static_cast<std::int32_t>(std::lround(Time::realtimeSinceStartup() - progressStart_));
        progress_.setValue(some(ProgressTime{passed, current ? current.get().eta : None}));
    }
    askForTheRoomAgain();
    // Read after `askForTheRoomAgain`, which may have changed the state.
    const auto current = state_.value();
    if (!current) return;
    if (const auto* online = current.get().matchedOnline(); online && online->stage == MatchedOnlineStage::InRoom)
        startMatchmakingGame(current.get(), *online);
}

// Turns the matched reply into settings and hands the match to the room. `state` and `online`
// refer to the copy held by `update()`, so they stay valid while `state_` is replaced below. Data
// that can't be converted ends the attempt before anything is started.
void MatchmakingManager::startMatchmakingGame(const MatchmakingState& state,
                                              const MatchmakingCase::MatchedOnline& online) {
    const auto& matched = online.response.matched;
    const auto quests = session_.dailyQuestsProgress();
    const auto serverData = matched.toServerData();
    if (serverData.isLeft()) {
        mmLog().error(
            format("Error while converting server data to local representation: {0}", serverData.unsafeGetLeft()));
        setStateToNone();
        return;
    }
    // Set before the room starts, so the next `update()` no longer finds `InRoom` and doesn't
    // start the same match twice.
    state_.setValue(
        some(state.withState({MatchmakingCase::IMatched{online.withStage(MatchedOnlineStage::StartingGame)}})));
    const auto map = CorvexRoom::findMapAsset(matched.map.guid).rightOrThrow();
    const auto data = serverData.unsafeGetRight();
    const auto recorder =
        session_.createReplayRecorder(ReplayId::random(), map->analyticsName, data->gameMode(), mmLog());
    RunServerMatchFinished report;
    // Team matches report their result through the callback. The others get a function whose
    // future is already complete, so `gameFinished` can treat both alike without waiting.
    if (GameModeExts::isTeamBased(matched.gameMode())) {
        report =
            callbacks_.runServerMatchFinished({matched.map.guid, matched.gameMode(), true, quests, recorder, None});
    } else {
        report = [](const MatchResults&) { return Future<Unit>::successful(Unit()); };
    }
    const auto finished = callbacks_.gameFinished(report);
    MatchSettings settings;
    // The handlers below hold the friend service itself and not the manager, so the player's
    // status is still updated if the manager goes during the match.
    const auto friendService = friendService_;
    settings.onGameStarted = gameStartedChangeFriendStatus(
        [friendService](const IFriendStatus& status) { friendService->setOwnStatus(status); });
    settings.onGameFinished =
        MatchSettings::gameFinished([friendService, finished](const MatchResults& results, const Future<Unit>& closed) {
            // The status changes before the finishing handler runs, so friends see the match
            // ending without waiting for it.
            friendService->setOwnStatus(FriendStatus::MatchEnding{});
            return (*finished)(results, closed);
        });
    // Made when the reply arrived and tied to that match's actions, so the map-loaded event
    // carries the parameters of its match-started event.
    settings.onMapLoaded = online.onMapLoaded;
    settings.onLoadFailed = MatchSettings::loadFailed([restart = callbacks_.restartGame](const std::string& why) {
        // The callback may be unset, and calling an empty `std::function` throws.
        if (restart)
            restart(std::make_shared<PendingAction::FatalError>(PendingAction::FatalError::matchLoadFailed(why)));
    });
    settings.analytics = session_.analytics;
    settings.isTestMode = false;
    settings.dailyQuests = quests;
    settings.showInGameStats = session_.showInGameStats;
    settings.showLevels = session_.showPlayerLevels;
    settings.showBotIcons = session_.showBotIcons;
    settings.getIconForRank = callbacks_.getIconForRank;
    settings.localInputArgs = session_.localInputArgs;
    // The hand-over: from here the match reports back through the handlers in `settings`, and
    // through `onMissedMatch` if there turns out to be no match to join. The player is identified
    // by user id together with the nonce from the reply.
    room_->startRoom({RuntimePlayer{session_.userId, matched.nonce}, settings, data, map, matched.rngSeed, recorder});
}

} // namespace online
