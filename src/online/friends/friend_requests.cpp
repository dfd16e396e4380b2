/*
 * Turns what the player asks for into messages on the current connection, in three ways. Requests
 * with a `MsgId` go through `sendWithConfirmation` or `sendWithConfirmationWithSuccess`, some with
 * a callback that edits the state. Searches and party invitations keep a promise in a collection,
 * which `clearPromisesWithError` completes if the connection closes first. The rest are sent and
 * nothing is waited for. Callbacks hold the connection weakly, so a waiting request does not keep
 * it alive, and they read the state when they run.
 */
#include "online/friends/friend_service_manager.h"

namespace online {

using Connected = FriendServiceManager::Connected;
using State = FriendServiceManager::State;
using MaybeParty = State::MaybeParty;

// `FindFriend` carries no `MsgId`, so the promise waits in a list and not under a key. It is
// stored before the line goes out, so it is there when the answer is handled. A connection that
// closes first completes it with an empty array, which looks the same as a search with no hits.
Future<ImmutableArray<FindFriendUser>> Connected::findFriends(const std::string& nameStartsWith) {
    Promise<ImmutableArray<FindFriendUser>> promise;
    const auto future = Future<ImmutableArray<FindFriendUser>>::async(promise);
    findFriendPromises_.push_back(promise);
    client_->sendThreadSafe(IOutMsg(OutMsg::FindFriend{nameStartsWith}));
    return future;
}

Connected::ConfirmationFuture Connected::sendFriendRequest(const FindFriendUser& user) {
    return sendWithConfirmation(OutMsg::SendFriendRequest{user.id, MsgId::random()}, [weak = weak_from_this(), user] {
        if (const auto self = weak.lock())
            self->editState([&](const State& s) {
                return s.copy(
                    some(s.friends.add(FriendWithStatus{Friend(user), FriendStatus::InvitationPendingOutgoing{}})));
            });
    });
}

// No callback is given, so the confirmation by itself leaves the friend list as it is.
Connected::ConfirmationFuture Connected::acceptFriendRequest(const UserId& from) {
    return sendWithConfirmation(OutMsg::AcceptFriendRequest{from, MsgId::random()});
}

// Matches on the id alone, whatever the status, so it also removes a request still pending in
// either direction.
Connected::ConfirmationFuture Connected::unfriend(const UserId& id) {
    return sendWithConfirmation(OutMsg::Unfriend{id, MsgId::random()}, [weak = weak_from_this(), id] {
        if (const auto self = weak.lock())
            self->editState([&](const State& s) {
                return s.copy(some(s.friends.removeAll([&](const FriendWithStatus& f) { return f.friend_.id == id; })));
            });
    });
}

// The result is nested: the outer future ends the wait for the confirmation, and its value is the
// inner future with the answer to the invitation. The promise is stored before sending, so an
// answer finds it even when handled before the confirmation.
Future<Connected::ConfirmationFuture> Connected::inviteToParty(const UserId& user) {
    Promise<Option<Error>> promise;
    const auto answerFuture = ConfirmationFuture::async(promise);
    // Inviting the same player again chains the promises: after a second call the collection holds
    // promise 2, and completing 2 completes 1. A third call makes 3 complete 2, and so 1.
    if (const Promise<Option<Error>>* earlier = joinToYourPartyInvitationPromises_.find(user)) {
        log_.error(format("{0} already contains {1}, overwriting!", "joinToYourPartyInvitationPromises", user));
        // The earlier caller waits for the same answer: it completes with the new one.
        answerFuture.onComplete(
            [replaced = *earlier](const Option<Error>& answer) { (void)replaced.tryComplete(answer); });
    }
    joinToYourPartyInvitationPromises_.set(user, promise);
    return sendWithConfirmation(OutMsg::InviteToParty{user, MsgId::random()}).map([answerFuture](const Option<Error>&) {
        return answerFuture;
    });
}

void Connected::declinePartyInvitation(const UserId& from) {
    client_->sendThreadSafe(IOutMsg(OutMsg::DeclinePartyInvitation{from}));
}

// While an acceptance is pending, a second call sends nothing and its `regions` are dropped.
Future<FriendServiceManager::JoinResult> Connected::acceptPartyInvitation(const UserId& from, Option<Regions> regions) {
    // Accepting twice is answered once by the service: the second caller waits for the first answer.
    if (const Future<JoinResult>* pending = youAcceptPartyInvitationFutures_.find(from)) return *pending;
    Promise<JoinResult> promise;
    const auto future = Future<JoinResult>::async(promise);
    // The promise and its future must stay a pair. A future left behind would be returned to later
    // callers for the same `from`, and no new acceptance would be sent.
    youAcceptPartyInvitationPromises_.add(from, promise);
    youAcceptPartyInvitationFutures_.add(from, future);
    client_->sendThreadSafe(IOutMsg(OutMsg::AcceptPartyInvitation{from, std::move(regions)}));
    return future;
}

Connected::ConfirmationFuture Connected::setReady(const Regions& regions) {
    return sendWithConfirmation(OutMsg::SetReady{regions, MsgId::random()}, [weak = weak_from_this()] {
        const auto self = weak.lock();
        if (!self) return;
        const Option<State> state = self->stateRx_.value();
        if (state.isNone()) return self->log_.error("not logged in on confirmation for set ready");
        self->setPartyReadyState(state.get(), self->yourId_, PartyLobbyState::Ready);
    });
}

Connected::ConfirmationFuture Connected::setNotReady() {
    return sendWithConfirmation(OutMsg::SetNotReady{MsgId::random()}, [weak = weak_from_this()] {
        const auto self = weak.lock();
        if (!self) return;
        const Option<State> state = self->stateRx_.value();
        if (state.isNone()) return self->log_.error("not logged in on confirmation for set not ready");
        // `None` for the first two arguments of `copy` keeps those fields. If `updateParty` itself
        // gives `None`, the state stays as it was.
        const auto party = state.get().updateParty(
            self->yourId_, [](const PartyUserState& u) { return u.copy(None, None, some(PartyLobbyState::NotReady)); });
        if (party.isNone())
            return self->log_.error(format("Can't update party user {0} to be not ready", self->yourId_));
        self->stateRx_.setValue(some(state.get().copy(None, some(MaybeParty::Right(party.get())))));
    });
}

void Connected::updateRegions(const Regions& regions) {
    client_->sendThreadSafe(IOutMsg(OutMsg::UpdateRegions{regions}));
}

void Connected::sendChatMsg(const std::string& text, ChatType chat) {
    client_->sendThreadSafe(IOutMsg(OutMsg::ChatMsg{text, chat}));
}

Connected::ConfirmationFuture Connected::leaveParty() {
    return sendWithConfirmation(OutMsg::LeaveParty{MsgId::random()}, [weak = weak_from_this()] {
        if (const auto self = weak.lock())
            self->editState([](const State& s) { return s.copy(None, some(MaybeParty::Left(OpenParty{false}))); });
    });
}

Connected::ConfirmationFuture Connected::setGameModes(const IGameModes& gameModes) {
    return sendWithConfirmation(OutMsg::SetGameModes{gameModes, MsgId::random()});
}

Connected::ConfirmationFuture Connected::setMatchmakingSettings(const MatchmakingSettings& settings) {
    return sendWithConfirmation(OutMsg::SetMatchmakingSettings{MsgId::random(), settings});
}

// The confirmation carries a yes or no. On `false` the state is untouched; on `true` the `Left`
// side replaces whatever `maybeParty` held.
Connected::ConfirmationWithSuccessFuture Connected::setSearchingForOpenParty(const Regions& regions) {
    return sendWithConfirmationWithSuccess(
        OutMsg::SearchingForOpenParty{regions, MsgId::random()}, [weak = weak_from_this()](bool success) {
            const auto self = weak.lock();
            if (!self || !success) return;
            const Option<State> state = self->stateRx_.value();
            if (state.isNone()) return;
            self->stateRx_.setValue(some(state.get().copy(None, some(MaybeParty::Left(OpenParty{true})))));
        });
}

Connected::ConfirmationFuture Connected::setOpenParty(OpenParty openParty) {
    return sendWithConfirmation(OutMsg::SetOpenParty{openParty, MsgId::random()}, [weak = weak_from_this(), openParty] {
        const auto self = weak.lock();
        if (!self) return;
        const Option<State> state = self->stateRx_.value();
        if (state.isSome()) self->stateRx_.setValue(some(State::lensOpenParty().set(state.get(), openParty)));
    });
}

void Connected::startSingleMatchmaking(const PreMatchStart::Request& request) {
    client_->sendThreadSafe(IOutMsg(OutMsg::StartSingleMatchmaking{request}));
}

void Connected::cancelSingleMatchmaking() {
    client_->sendThreadSafe(IOutMsg(OutMsg::CancelSingleMatchmaking::instance));
}

} // namespace online
