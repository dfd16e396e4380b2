/*
 * Keeps a connection to the friend service going and offers its state and events in a form that
 * outlives it. `connectionState` is `Disconnected`, `ReconnectAt` or a live `Connected`;
 * `setEnabled` and `update` move it between them. A `Connected` pops messages, edits the shared
 * `state_` and holds the promises of its requests. The manager derives its reactive values from
 * `connectionState` and `state_` and forwards the connection's events to its own subjects, so
 * subscribers stay subscribed over a reconnect. `update` must be called regularly, as it handles
 * the messages and makes the reconnects.
 */
#include "online/friends/friend_service_manager.h"

#include "reactive/streams/observable_ops.h"
#include "reactive/values/rx_val_ops.h"

namespace online {

namespace {

/// Adapts the real client.
class ClientLink final : public FriendServiceLink {
public:
    explicit ClientLink(std::shared_ptr<FriendServiceClient> client) : client_(std::move(client)) {}
    void sendThreadSafe(const IOutMsg& msg) override { client_->sendThreadSafe(msg); }
    bool tryPopMessage(Option<IInMsg>& msg) override { return client_->tryPopMessage(msg); }
    bool closed() const override { return client_->closed(); }
    bool refusedFull() const override { return client_->refusedFull(); }
    void Dispose() override { client_->Dispose(); }

private:
    std::shared_ptr<FriendServiceClient> client_;
};

} // namespace

std::string FriendServiceManager::ConnectedWithState::ToString() const {
    return format("ConnectedWithState(connected: {0}, state: {1})", static_cast<const void*>(connected.get()), state);
}

// Each call opens a client of its own, as one client serves one connection.
FriendServiceManager::LinkFactory FriendServiceManager::clientFactory() {
    return [](const FriendServiceClient::Args& args, const IFriendStatusOnline& status) {
        return std::make_shared<ClientLink>(FriendServiceClient::open(args, status));
    };
}

// The manager must be owned by a `shared_ptr`, because `update` calls `shared_from_this`.
std::shared_ptr<FriendServiceManager> FriendServiceManager::create(Args args, LinkFactory link, Clock now) {
    return std::shared_ptr<FriendServiceManager>(
        new FriendServiceManager(std::move(args), std::move(link), std::move(now)));
}

FriendServiceManager::FriendServiceManager(Args args, LinkFactory link, Clock now)
    : args_(std::move(args)),
      link_(std::move(link)),
      now_(std::move(now)),
      log_(ScopedLogExts::withScope(Log::d(), "FriendServiceManager")) {
    connectionState.setValue(ConnectionState(createConnected()));

    connectedAndLoggedInRx =
        RxValOps::zip(connectionState, state_, [](const ConnectionState& connection, const Option<State>& state) {
            if (!connection.isC() || state.isNone()) return Option<ConnectedWithState>();
            return some(ConnectedWithState{connection.unsafeGetC(), state.get()});
        });
    connectedAndLoggedInRxEvent = connectedAndLoggedInRx.collect([](const Option<ConnectedWithState>& c) { return c; });
    connectedAndLoggedInBoolRx =
        connectedAndLoggedInRx.map([](const Option<ConnectedWithState>& c) { return c.isSome(); });
    maybePartyRx = connectedAndLoggedInRx.map([](const Option<ConnectedWithState>& c) -> Option<Party> {
        if (c.isNone() || c.get().state.maybeParty.isLeft()) return None;
        return some(c.get().state.maybeParty.unsafeGetRight());
    });
    inPartyRx = maybePartyRx.map([](const Option<Party>& p) { return p.isSome(); });
    maybePartyUsersRx =
        maybePartyRx.map([](const Option<Party>& p) { return p.map([](const Party& x) { return x.state.users; }); });
    // Events reach subscribers only while connected and logged in.
    const auto gated = [this]<class A>(const Subject<A>& subject) {
        // Asks at the moment of each event, and captures the reactive value, not the manager. An
        // event that arrives while the value is false is dropped, not kept for later.
        return Observable<A>(subject).filter([rx = connectedAndLoggedInBoolRx](const A&) { return rx.value(); });
    };
    onVersionMismatch = gated(versionMismatch_);
    // A refused login never logs in.
    onServiceFull = serviceFull_;
    // Told as the connection is gone, so not gated.
    onPartyLost = partyLost_;
    onMatchmakingStarted = gated(matchmakingStarted_);
    onMatchmakingMatched = gated(matchmakingMatched_);
    onMatchmakingCancelled = gated(matchmakingCancelled_);
    onGlobalChatHistory = gated(globalChatHistory_);
    onGlobalChatEvent = gated(globalChatEvent_);
    onPartyChatEvent = gated(partyChatEvent_);
    // Reads `state_` alone, so it depends on the friend list and not on whether a connection is
    // up.
    hasIncomingFriendRequests = state_.map([](const Option<State>& state) {
        if (state.isNone()) return false;
        for (const FriendWithStatus& entry : state.get().friends)
            if (entry.status.type() == FriendStatus::Type::PendingIncoming) return true;
        return false;
    });
}

FriendServiceManager::~FriendServiceManager() {
    if (!disposed_) Dispose();
}

// The status of this moment goes to the link factory; `Connected::create` then follows its
// changes. The subscriptions go to `connectionTracker_`, so `disposeConnection` ends them with
// this connection and leaves the manager's own subjects to the next.
FriendServiceManager::ConnectedPtr FriendServiceManager::createConnected() {
    auto connected = Connected::create(link_(args_.client, status.value()), args_.yourId, state_, status, log_);
    const auto forward = [&]<class A>(Observable<A> from, const Subject<A>& to) {
        (void)from.subscribe(connectionTracker_, [to](const A& event) { to.push(event); });
    };
    forward(connected->onVersionMismatch(), versionMismatch_);
    forward(connected->onMatchmakingStarted(), matchmakingStarted_);
    forward(connected->onMatchmakingMatched(), matchmakingMatched_);
    forward(connected->onMatchmakingCancelled(), matchmakingCancelled_);
    forward(connected->onGlobalChatHistory(), globalChatHistory_);
    forward(connected->onGlobalChatEvent(), globalChatEvent_);
    forward(connected->onPartyChatEvent(), partyChatEvent_);
    return connected;
}

// The forwards are cut first, so nothing the connection pushes while it is disposed reaches the
// manager's subscribers.
void FriendServiceManager::disposeConnection(const ConnectedPtr& connected) {
    connectionTracker_.Dispose();
    connected->Dispose();
}

// Takes one step per call: drain the queue and perhaps give up the connection, or, without one,
// end the party and perhaps reconnect. A party is thus ended in a later call than the one that saw
// the close. A close handled at 12:00:00 sets `at` to 12:00:01, and the first call at or after
// that reconnects; a full service waits `fullRetryDelay` instead.
void FriendServiceManager::update() {
    // A handler may dispose the manager's owner mid-dispatch.
    const auto self = shared_from_this();
    if (disposed_) return;
    const ConnectionState current = connectionState.value();
    if (current.isC()) {
        const ConnectedPtr connected = current.unsafeGetC();
        // Read once, before the queue is drained: a close seen now fails what is pending in this same frame.
        const bool closed = connected->client().closed();
        connected->update(closed);
        if (connected->loggedIn()) toldFull_ = false;
        // Handlers run inside `connected->update` may have disposed the manager or switched the
        // connection. `current` is then out of date, and going on would overwrite the newer state.
        if (disposed_ || !closed || connectionState.value() != current) return;
        const bool full = connected->client().refusedFull();
        const DateTime at = now_() + (full ? fullRetryDelay : TimeSpan::fromSeconds(1));
        log_.info(format(
            full ? "The service is full, reconnecting at {0}" : "Connection was closed, reconnecting at {0}", at));
        disposeConnection(connected);
        connectionState.setValue(ConnectionState(ReconnectAt{at}));
        // Told once for a run of refusals: the first finds `toldFull_` false and pushes, the next
        // find it true and stay silent, until a login clears it. The push comes after the state
        // change, so a handler sees `ReconnectAt`.
        if (full && !std::exchange(toldFull_, true)) serviceFull_.push(Unit{});
        return;
    }
    // Reached only without a live connection. The party is replaced by a `Left` before the push,
    // so the next call does not tell the loss again and handlers already see the party gone.
    if (const Option<State> state = state_.value(); state.isSome() && state.get().maybeParty.isRight()) {
        state_.setValue(some(state.get().copy(None, some(State::MaybeParty::Left(OpenParty{false})))));
        log_.info("The party ended with the connection");
        partyLost_.push(Unit{});
    }
    if (current.isB() && now_() >= current.unsafeGetB().at) {
        log_.info("Reconnecting");
        connectionState.setValue(ConnectionState(createConnected()));
    }
}

void FriendServiceManager::setEnabled(bool enabled) {
    const ConnectionState current = connectionState.value();
    if (enabled) {
        // `ReconnectAt` counts as enabled: the call neither hurries the retry nor opens a second
        // connection.
        if (!current.isA()) return log_.info("Not enabling, already enabled");
        log_.info("Enabling");
        connectionState.setValue(ConnectionState(createConnected()));
        return;
    }
    if (current.isA()) return log_.info("Not disabling, already disabled");
    log_.info("Disabling");
    if (current.isC()) {
        const ConnectedPtr connected = current.unsafeGetC();
        // What waits on this connection would otherwise never end.
        connected->clearPromisesWithError(clientConnectionClosed);
        disposeConnection(connected);
    }
    // Also drops a waiting `ReconnectAt`, so no reconnect follows. The next `update` ends the
    // party, if there is one.
    connectionState.setValue(ConnectionState(Disconnected{}));
}

void FriendServiceManager::Dispose() {
    if (disposed_) return;
    // Set first, so that a call of `Dispose` from within the disposals below returns at once.
    disposed_ = true;
    tracker_.Dispose();
    if (const ConnectionState current = connectionState.value(); current.isC()) disposeConnection(current.unsafeGetC());
}

bool FriendServiceManager::connectedAndLoggedIn_out(ConnectedPtr& connected, Option<State>& state) const {
    const auto& current = connectedAndLoggedInRx.value();
    if (current.isNone()) {
        connected = nullptr;
        state = None;
        return false;
    }
    connected = current.get().connected;
    state = some(current.get().state);
    return true;
}

// With a connection and a state at hand, `action` runs before this returns; otherwise it waits for
// the first such value. The wait is tied to `tracker_`, which `Dispose` disposes.
void FriendServiceManager::whenConnectedAndLoggedIn(std::function<void(const ConnectedWithState&)> action) {
    ConnectedPtr connected;
    Option<State> state;
    if (connectedAndLoggedIn_out(connected, state)) return action(ConnectedWithState{connected, state.get()});
    ObservableOps::toFuture(connectedAndLoggedInRxEvent, tracker_).onComplete(std::move(action));
}

// One derived value per id is made and shared by later calls. It gives `Offline` both without a
// connection and for an id not among the friends, so callers can't tell the two apart.
RxVal<IFriendStatus> FriendServiceManager::friendStatusFor(const UserId& id) {
    if (const auto* cached = friendStatusForCache_.find(id)) return *cached;
    auto value = connectedAndLoggedInRx.map([id](const Option<ConnectedWithState>& c) -> IFriendStatus {
        if (c.isNone()) return FriendStatus::Offline{};
        int index = 0;
        if (!c.get().state.findFriend(id, index)) return FriendStatus::Offline{};
        return c.get().state.friends[index].status;
    });
    friendStatusForCache_.add(id, value);
    return value;
}

// The connection.

FriendServiceManager::ConnectedPtr FriendServiceManager::Connected::create(std::shared_ptr<FriendServiceLink> client,
                                                                           UserId yourId, RxRef<Option<State>> stateRx,
                                                                           RxVal<IFriendStatusOnline> status,
                                                                           ScopedLog log) {
    // Subscribing waits until a `shared_ptr` owns the object, since the callback needs a weak
    // pointer to it. A strong one would let the connection's own subscription keep it alive.
    ConnectedPtr connected(new Connected(std::move(client), std::move(yourId), std::move(stateRx), std::move(log)));
    // The current status goes out at once, after the authentication line.
    (void)status.subscribe(connected->tracker_,
                           [weak = std::weak_ptr<Connected>(connected)](const IFriendStatusOnline& s) {
                               const auto self = weak.lock();
                               if (!self) return;
                               if (self->log_.isDebug()) self->log_.debug(format("Updating status to {0}", s));
                               self->client_->sendThreadSafe(IOutMsg(OutMsg::UpdateStatus{s}));
                           });
    return connected;
}

FriendServiceManager::Connected::Connected(std::shared_ptr<FriendServiceLink> client, UserId yourId,
                                           RxRef<Option<State>> stateRx, ScopedLog log)
    : client_(std::move(client)), yourId_(std::move(yourId)), stateRx_(std::move(stateRx)), log_(std::move(log)) {}

FriendServiceManager::Connected::~Connected() {
    if (!disposed_) Dispose();
}

void FriendServiceManager::Connected::Dispose() {
    if (disposed_) return;
    disposed_ = true;
    // Comes before the client, so that a status change can no longer send through a disposed one.
    tracker_.Dispose();
    client_->Dispose();
}

void FriendServiceManager::Connected::update(bool closed) {
    // Keeps the connection alive should a message handler drop the last other reference.
    const auto self = shared_from_this();
    Option<IInMsg> msg;
    while (!disposed_ && client_->tryPopMessage(msg)) {
        if (log_.isDebug()) log_.debug(format("Processing: {0}", msg.get()));
        handle(msg.get());
    }
    // Comes after the queue is drained, so an answer that arrived before the close can still
    // complete its promise, and only what is left gets the error.
    if (closed) clearPromisesWithError(clientConnectionClosed);
}

void FriendServiceManager::Connected::clearPromisesWithError(const std::string& error) {
    const Error e{error};
    // Each collection is taken first: a caller's callback may make a new request on this connection.
    const auto confirmations = std::exchange(pendingConfirmations_, {});
    for (const auto& entry : confirmations) (void)entry.Value.tryComplete(some(e));
    const auto withSuccess = std::exchange(pendingConfirmationsWithSuccess_, {});
    for (const auto& entry : withSuccess) (void)entry.Value.tryComplete(Either<Error, bool>::Left(e));
    const auto finds = std::exchange(findFriendPromises_, {});
    for (const auto& promise : finds) (void)promise.tryComplete(ImmutableArray<FindFriendUser>());
    const auto accepted = std::exchange(youAcceptPartyInvitationPromises_, {});
    // Emptied before the promises complete, so a callback that accepts again gets a new promise
    // and not the old future.
    youAcceptPartyInvitationFutures_ = {};
    for (const auto& entry : accepted) (void)entry.Value.tryComplete(JoinResult(e));
    const auto invited = std::exchange(joinToYourPartyInvitationPromises_, {});
    for (const auto& entry : invited) (void)entry.Value.tryComplete(some(e));
}

// The editor gets the current state and returns a whole new one; without a state it is not run.
void FriendServiceManager::Connected::editState(const std::function<State(const State&)>& editor) {
    const Option<State> state = stateRx_.value();
    if (state.isNone()) return log_.error("Trying to edit state while not logged in.");
    stateRx_.setValue(some(editor(state.get())));
}

// Unlike `editState`, lets the editor refuse: a `Left` is logged and the state keeps its value,
// with no `setValue`.
void FriendServiceManager::Connected::editStateErr(
    const std::function<Either<std::string, State>(const State&)>& editor) {
    const Option<State> state = stateRx_.value();
    if (state.isNone()) return log_.error("Trying to edit state while not logged in.");
    const auto result = editor(state.get());
    if (result.isLeft()) return log_.error(format("failed to edit state: {0}", result.unsafeGetLeft()));
    stateRx_.setValue(some(result.unsafeGetRight()));
}

} // namespace online
