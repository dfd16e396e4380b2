/*
 * Turns incoming messages into new states, chat and matchmaking events, completed promises and
 * queued party invitations. A dispatcher picks the handler by message kind, and handlers that need
 * a State receive a snapshot of stateRx_. State is replaced, not edited in place: a handler copies
 * the snapshot with the changed parts and publishes the copy. Promises of outstanding requests are
 * found by message id, by user or by order of sending, and leave their container before they are
 * completed. Party invitations wait in pendingInvitations_ and are looked up among the friends
 * only when they are handed out.
 */
#include "online/friends/friend_service_manager.h"

namespace online {

using Connected = FriendServiceManager::Connected;
using State = FriendServiceManager::State;
using MaybeParty = State::MaybeParty;

// Runs handler with the current State, or logs the message and drops it when there is none yet.
// The local Option is a copy, so the reference given to the handler stays valid after the handler
// sets stateRx_. The handler computes from that snapshot, so a change made to stateRx_ in the
// meantime is overwritten when it publishes its own copy.
template <class M>
void Connected::loggedIn(const M& msg, void (Connected::*handler)(const State&, const M&)) {
    const Option<State> state = stateRx_.value();
    if (state.isNone()) return log_.error(format("Got {0} while not logged in.", msg));
    (this->*handler)(state.get(), msg);
}

// Completes the promise kept for user and forgets it; name serves only the log. V is deduced from
// both value and promises, so a caller must build the exact type, as in JoinResult(party) or
// Option<Error>(). user must not refer to a key inside promises, because it is read again after
// the entry is removed; the callers here pass a field of the message.
template <class V>
void Connected::answer(const UserId& user, std::string_view name, const V& value,
                       Dictionary<UserId, Promise<V>>& promises) {
    if (const Promise<V>* found = promises.find(user)) {
        // Copied out because found points into the dictionary and must not be used once remove has
        // run. Removing before completing also means that code run by the completion finds no old
        // entry and can register a new promise for the same user.
        const Promise<V> promise = *found;
        promises.remove(user);
        // Accepted invitations are tracked in a second dictionary under the same user, and both
        // entries have to go together.
        if constexpr (std::is_same_v<V, JoinResult>) youAcceptPartyInvitationFutures_.remove(user);
        if (!promise.tryComplete(value))
            log_.error(format("Can't complete {0} from {1} with {2}", name, user, value));
        else if (log_.isDebug())
            log_.debug(format("Completed {0} promise from {1} with {2}", name, user, value));
        return;
    }
    // Nobody waits for this user's answer, so it is dropped. The log lists the entries that do
    // exist, to show whose answers are still awaited.
    std::string entries;
    for (const auto& entry : promises) entries += (entries.empty() ? "" : ",\n  ") + toText(entry);
    log_.error(format("Received {0} from {1}, but can't find the promise. {2}\n", name, user, value) +
               format("Dictionary: {0}", "[\n  " + entries + "\n]"));
}

// Kinds that need a State go through loggedIn. Confirmations, search results, failed or declined
// invitations, new invitations and the kinds pushed on unchanged do not read it, so they are
// handled before login too. The condition in the last else depends on M, so it breaks the build
// only when the variant holds a kind without a branch: a new message kind must get its branch
// here.
void Connected::handle(const IInMsg& msg) {
    std::visit(
        [&]<class M>(const M& m) {
            using namespace InMsg;
            if constexpr (std::is_same_v<M, Login>)
                onLogin(m);
            else if constexpr (std::is_same_v<M, VersionMismatch>)
                onVersionMismatch_.push(m);
            else if constexpr (std::is_same_v<M, Confirmation>)
                onConfirmation(m);
            else if constexpr (std::is_same_v<M, ConfirmationWithSuccess>)
                onConfirmationWithSuccess(m);
            else if constexpr (std::is_same_v<M, FindFriendResult>)
                onFindFriendResult(m);
            else if constexpr (std::is_same_v<M, IncomingFriendRequest>)
                loggedIn(m, &Connected::onIncomingFriendRequest);
            else if constexpr (std::is_same_v<M, FriendshipEstablished>)
                onFriendshipEstablished(m);
            else if constexpr (std::is_same_v<M, Unfriended>)
                loggedIn(m, &Connected::onUnfriended);
            else if constexpr (std::is_same_v<M, NickChanged>)
                loggedIn(m, &Connected::onNickChanged);
            else if constexpr (std::is_same_v<M, CharacterChanged>)
                loggedIn(m, &Connected::onCharacterChanged);
            else if constexpr (std::is_same_v<M, UserLevelChanged>)
                loggedIn(m, &Connected::onUserLevelChanged);
            else if constexpr (std::is_same_v<M, UserMmrChanged>)
                loggedIn(m, &Connected::onUserMmrChanged);
            else if constexpr (std::is_same_v<M, PartyUserLevelChanged>)
                loggedIn(m, &Connected::onPartyUserLevelChanged);
            else if constexpr (std::is_same_v<M, StatusUpdate>)
                loggedIn(m, &Connected::onStatusUpdate);
            else if constexpr (std::is_same_v<M, InvitedToParty>)
                queuePartyInvitation(m.userId);
            else if constexpr (std::is_same_v<M, YouJoinedParty>)
                loggedIn(m, &Connected::onYouJoinedParty);
            else if constexpr (std::is_same_v<M, PartyCreatedFromYourInvite>)
                loggedIn(m, &Connected::onPartyCreatedFromYourInvite);
            else if constexpr (std::is_same_v<M, JoinPartyFailed>)
                onJoinPartyFailed(m);
            else if constexpr (std::is_same_v<M, PartyInvitationDeclined>)
                onPartyInvitationDeclined(m);
            else if constexpr (std::is_same_v<M, UserJoinedParty>)
                loggedIn(m, &Connected::onUserJoinedParty);
            else if constexpr (std::is_same_v<M, UserLeftParty>)
                loggedIn(m, &Connected::onUserLeftParty);
            else if constexpr (std::is_same_v<M, StartingWeaponChanged>)
                loggedIn(m, &Connected::onStartingWeaponChanged);
            else if constexpr (std::is_same_v<M, SkinPartChanged>)
                loggedIn(m, &Connected::onSkinPartChanged);
            else if constexpr (std::is_same_v<M, LobbyStatusChanged>)
                loggedIn(m, &Connected::onLobbyStatusChanged);
            else if constexpr (std::is_same_v<M, GlobalChatHistory>)
                onGlobalChatHistory_.push(m);
            else if constexpr (std::is_same_v<M, MatchmakingStarted>)
                onMatchmakingStarted_.push(m);
            else if constexpr (std::is_same_v<M, MatchmakingMatched>)
                onMatchmakingMatched_.push(m);
            else if constexpr (std::is_same_v<M, MatchmakingCancelled>)
                onMatchmakingCancelled_.push(m);
            else if constexpr (std::is_same_v<M, StartFriendlyMatch>)
                onStartFriendlyMatch_.push(m);
            else if constexpr (std::is_same_v<M, PartyDismantled>)
                loggedIn(m, &Connected::onPartyDismantled);
            else if constexpr (std::is_same_v<M, GameModesSet>)
                loggedIn(m, &Connected::onGameModesSet);
            else if constexpr (std::is_same_v<M, MatchmakingSettingsSet>)
                loggedIn(m, &Connected::onMatchmakingSettingsSet);
            else if constexpr (std::is_same_v<M, InMsg::ChatMsg>)
                loggedIn(m, &Connected::onChatMsg);
            else if constexpr (std::is_same_v<M, OpenPartySet>)
                loggedIn(m, &Connected::onOpenPartySet);
            else
                static_assert(sizeof(M) == 0, "a message kind without a handler");
        },
        msg.v);
}

// Does not go through loggedIn, because this message is what creates the first State. loggedIn_ is
// set before the state is published, so whoever reacts to the new state already sees the flag.
void Connected::onLogin(const InMsg::Login& msg) {
    loggedIn_ = true;
    // Being outside a party is the Left side, which still carries an OpenParty flag; it starts as
    // false.
    const MaybeParty party =
        msg.maybeParty.isSome() ? MaybeParty::Right(Party{msg.maybeParty.get()}) : MaybeParty::Left(OpenParty{false});
    const Option<State> state = stateRx_.value();
    // On a repeated login the existing State is copied, so what it holds besides friends and party
    // survives; only the first login builds one from scratch.
    stateRx_.setValue(
        some(state.isSome() ? state.get().copy(some(msg.friends), some(party)) : State(msg.friends, party)));
}

// The id in the message selects the promise, and None completes it as "no error". The promise is
// copied before remove for the same reason as in answer: found points into the dictionary.
void Connected::onConfirmation(const InMsg::Confirmation& msg) {
    const Promise<Option<Error>>* found = pendingConfirmations_.find(msg.msgId);
    if (!found) return log_.error(format("Got confirmation for {0}, but no handler was assigned!", msg.msgId));
    const Promise<Option<Error>> promise = *found;
    pendingConfirmations_.remove(msg.msgId);
    if (!promise.tryComplete(None))
        log_.error(format("Tried to complete pending confirmation {0} but it was already completed!", msg.msgId));
}

void Connected::onConfirmationWithSuccess(const InMsg::ConfirmationWithSuccess& msg) {
    const Promise<Either<Error, bool>>* found = pendingConfirmationsWithSuccess_.find(msg.msgId);
    if (!found)
        return log_.error(format("Got confirmation with success for {0}, but no handler was assigned!", msg.msgId));
    const Promise<Either<Error, bool>> promise = *found;
    pendingConfirmationsWithSuccess_.remove(msg.msgId);
    // A success of false is still a Right: the request was answered, and the answer was no. Left
    // is kept for an Error, which this message cannot carry.
    if (!promise.tryComplete(Either<Error, bool>::Right(msg.success)))
        log_.error(format("Tried to complete pending confirmation {0} with {1} ", msg.msgId, msg.success) +
                   "but it was already completed!");
}

// The result has no request id, so answers are matched by order: with searches A and B
// outstanding, the first result completes A and the next one B. Requests must therefore be queued
// in the order they are sent.
void Connected::onFindFriendResult(const InMsg::FindFriendResult& msg) {
    if (findFriendPromises_.empty())
        return log_.error("Received find friend result, but have no outstanding requests!");
    const auto promise = findFriendPromises_.front();
    findFriendPromises_.pop_front();
    (void)promise.tryComplete(msg.users);
}

void Connected::onIncomingFriendRequest(const State& s, const InMsg::IncomingFriendRequest& msg) {
    stateRx_.setValue(
        some(s.copy(some(s.friends.add(FriendWithStatus{msg.friend_, FriendStatus::InvitationPendingIncoming{}})))));
}

// The entry found is replaced whole, status included, so a pending request turns into whatever the
// message carries.
void Connected::onFriendshipEstablished(const InMsg::FriendshipEstablished& msg) {
    editState([&](const State& s) {
        if (int index = 0; s.findFriend(msg.friend_.friend_.id, index))
            return s.copy(some(s.friends.setItem(index, msg.friend_)));
        // An unknown friend is logged but still added, unlike in onUnfriended or onNickChanged,
        // where a user missing from the list leaves the state untouched.
        log_.error(format("received friend request accepted, but can't find friend {0}, adding!", msg.friend_));
        return s.copy(some(s.friends.add(msg.friend_)));
    });
}

void Connected::onUnfriended(const State& s, const InMsg::Unfriended& msg) {
    int index = 0;
    if (!s.findFriend(msg.userId, index))
        return log_.error(format("{0} unfriended us, but we did not have him in list!", msg.userId));
    stateRx_.setValue(some(s.copy(some(s.friends.removeAt(index)))));
}

void Connected::onNickChanged(const State& s, const InMsg::NickChanged& msg) {
    int index = 0;
    if (!s.findFriend(msg.userId, index))
        return log_.error(
            format("nick changed to {0} for {1}, but we did not have him in list!", msg.nick, msg.userId));
    stateRx_.setValue(some(s.copy(some(s.friends.setItem(index, s.friends[index].withName(some(msg.nick)))))));
}

// State does the work and returns an Either: Left is the text to log, with nothing published, and
// Right is the complete new State. The unsafe getters are valid only after the isLeft check.
void Connected::onCharacterChanged(const State& s, const InMsg::CharacterChanged& msg) {
    const auto result = s.onCharacterChanged(msg.userId, msg.character, msg.startingWeapon, msg.skinParts);
    if (result.isLeft()) return log_.error(result.unsafeGetLeft());
    stateRx_.setValue(some(result.unsafeGetRight()));
}

void Connected::onUserLevelChanged(const State& s, const InMsg::UserLevelChanged& msg) {
    // The same State method serves this message and PartyUserLevelChanged; the last argument,
    // false here and true there, is what tells them apart.
    const auto result = s.onLevelChanged(msg.userId, msg.level, false);
    if (result.isLeft()) return log_.error(result.unsafeGetLeft());
    stateRx_.setValue(some(result.unsafeGetRight()));
}

void Connected::onUserMmrChanged(const State& s, const InMsg::UserMmrChanged& msg) {
    int index = 0;
    if (!s.findFriend(msg.userId, index))
        return log_.error(format("MMR changed to {0} for {1}, but we did not have him in list!", msg.mmr, msg.userId));
    stateRx_.setValue(some(s.copy(some(s.friends.setItem(index, s.friends[index].withMmr(msg.mmr))))));
}

void Connected::onPartyUserLevelChanged(const State& s, const InMsg::PartyUserLevelChanged& msg) {
    const auto result = s.onLevelChanged(msg.userId, msg.level, true);
    if (result.isLeft()) return log_.error(result.unsafeGetLeft());
    stateRx_.setValue(some(result.unsafeGetRight()));
}

// Besides storing the status, this can settle an invitation to your party: when the friend was not
// online before and is now, a waiting promise is completed with no error. Going from offline to
// online does so; going from online to preMatch does not, since both are online.
void Connected::onStatusUpdate(const State& s, const InMsg::StatusUpdate& msg) {
    int index = 0;
    if (!s.findFriend(msg.userId, index))
        return log_.error(
            format("status changed to {0} for {1}, but we did not have him in list!", msg.status, msg.userId));
    const FriendStatus::Type before = s.friends[index].status.type();
    stateRx_.setValue(some(s.copy(some(s.friends.setItem(index, s.friends[index].withStatus(msg.status))))));
    // The dictionary is checked first because answer logs an error when no promise exists, and a
    // friend coming online without an invitation is normal.
    if (!FriendStatus::isOnline(before) && FriendStatus::isOnline(msg.status.type()) &&
        joinToYourPartyInvitationPromises_.find(msg.userId))
        answer(msg.userId, "handleJoinToYourPartyInvitationResponse", Option<Error>(),
               joinToYourPartyInvitationPromises_);
}

// Shared by the two messages that put the player in a new party; joined selects the chat line. A
// party already held is logged and replaced, so the newest message wins. The Party is returned so
// that the caller can pass the same value to a waiting promise.
Party Connected::partyCreated(const State& state, const PartyState& partyState, std::string_view name, bool joined) {
    const Party party{partyState};
    if (state.maybeParty.isRight())
        log_.error(format("Already in {0}, but received new {1} with {2}. Replacing.",
                          state.maybeParty.unsafeGetRight(), name, party));
    if (joined)
        onPartyChatEvent_.push(IChatEvent(PartyChatEvent::YouJoinedParty::instance()));
    else
        onPartyChatEvent_.push(IChatEvent(PartyChatEvent::PartyCreated::instance()));
    stateRx_.setValue(some(state.copy(None, some(MaybeParty::Right(party)))));
    return party;
}

// stateRx_ already holds the party when the promise completes, so code waiting on the promise can
// read it there. Without invitationFrom no promise is looked up.
void Connected::onYouJoinedParty(const State& s, const InMsg::YouJoinedParty& msg) {
    const Party party = partyCreated(s, msg.state, "YouJoinedParty", true);
    if (msg.invitationFrom.isSome())
        answer(msg.invitationFrom.get(), "handleYouJoinPartyResponse", JoinResult(party),
               youAcceptPartyInvitationPromises_);
}

void Connected::onPartyCreatedFromYourInvite(const State& s, const InMsg::PartyCreatedFromYourInvite& msg) {
    (void)partyCreated(s, msg.state, "PartyCreatedFromYourInvite", false);
    // The invited user's arrival created the party, so the invitation counts as answered; the
    // empty Option means no error.
    answer(msg.invitedUser, "handleJoinToYourPartyInvitationResponse", Option<Error>(),
           joinToYourPartyInvitationPromises_);
}

void Connected::onJoinPartyFailed(const InMsg::JoinPartyFailed& msg) {
    // Uses the same dictionary as onYouJoinedParty, but the JoinResult is built from the reason
    // instead of a Party.
    answer(msg.inviterId, "handleYouJoinPartyResponse", JoinResult(msg.reason), youAcceptPartyInvitationPromises_);
}

void Connected::onPartyInvitationDeclined(const InMsg::PartyInvitationDeclined& msg) {
    // A refusal is not an error: the promise gets the same empty Option as when the user joins, so
    // its value tells only that the invitation is over.
    answer(msg.userId, "handleJoinToYourPartyInvitationResponse", Option<Error>(), joinToYourPartyInvitationPromises_);
}

// The party changes only if there is one and its users accept the newcomer; otherwise the message
// is logged and neither the state nor the chat changes.
void Connected::onUserJoinedParty(const State& s, const InMsg::UserJoinedParty& msg) {
    if (s.maybeParty.isRight()) {
        const Party& party = s.maybeParty.unsafeGetRight();
        if (const auto users = party.state.users.add(msg.partyUserState); users.isSome()) {
            onPartyChatEvent_.push(
                IChatEvent(std::make_shared<const PartyChatEvent::UserJoined>(msg.partyUserState.name)));
            stateRx_.setValue(some(s.copy(None, some(MaybeParty::Right(party.withUsers(users.get()))))));
        } else {
            log_.error(format("got {0}, but our state was {1} and we could not add the user! ignoring", msg, party));
        }
    } else {
        log_.error(format("Not in party, but received new {0} with {1}. Ignoring!", "UserJoinedParty", msg));
    }
    // Stands outside the branches above, so the promise is settled even when the user could not be
    // added.
    if (msg.fromYourInvitation)
        answer(msg.partyUserState.userId, "handleJoinToYourPartyInvitationResponse", Option<Error>(),
               joinToYourPartyInvitationPromises_);
}

// The message brings the whole remaining PartyState, so nobody has to be removed by hand. In a
// party, copy swaps in that state and keeps the rest of the Party; outside one, the Party built
// from the message alone is used. The chat line follows in both cases.
void Connected::onUserLeftParty(const State& s, const InMsg::UserLeftParty& msg) {
    Party party{msg.state};
    if (s.maybeParty.isRight())
        party = s.maybeParty.unsafeGetRight().copy(some(msg.state));
    else
        log_.error(format("Not in party, but received new {0} with {1}. Creating!", "UserLeftParty", msg));
    stateRx_.setValue(some(s.copy(None, some(MaybeParty::Right(party)))));
    onPartyChatEvent_.push(IChatEvent(std::make_shared<const PartyChatEvent::UserLeft>(msg.name)));
}

// updateParty gives None when it cannot apply the change, and then nothing is published.
// PartyUserState::copy takes its arguments by position, with None for "keep": the weapon is
// second, the lobby state third, the skin parts fourth.
void Connected::onStartingWeaponChanged(const State& s, const InMsg::StartingWeaponChanged& msg) {
    const auto party =
        s.updateParty(msg.userId, [&](const PartyUserState& u) { return u.copy(None, some(msg.weapon)); });
    if (party.isNone()) return log_.error(format("failed to process {0} for {1}", msg, s));
    stateRx_.setValue(some(s.copy(None, some(MaybeParty::Right(party.get())))));
}

// The set is immutable, so remove and add return new sets. With parts {A, B}, deactivated A and
// activated C, the result is {B, C}. Since add comes last, a part named in both fields ends up
// active.
void Connected::onSkinPartChanged(const State& s, const InMsg::SkinPartChanged& msg) {
    const auto party = s.updateParty(msg.userId, [&](const PartyUserState& u) {
        ImmutableHashSet<QGuid> parts = u.skinParts;
        if (msg.deactivated.isSome()) parts = parts.remove(msg.deactivated.get());
        return u.copy(None, None, None, some(parts.add(msg.activated)));
    });
    if (party.isNone()) return log_.error(format("failed to process {0} for {1}", msg, s));
    stateRx_.setValue(some(s.copy(None, some(MaybeParty::Right(party.get())))));
}

void Connected::onLobbyStatusChanged(const State& s, const InMsg::LobbyStatusChanged& msg) {
    setPartyReadyState(s, msg.userId, msg.status);
}

void Connected::onPartyDismantled(const State& s, const InMsg::PartyDismantled&) {
    // The same value that a login without a party sets, so the open flag falls back to false too.
    stateRx_.setValue(some(s.copy(None, some(MaybeParty::Left(OpenParty{false})))));
}

// This updateParty overload takes no user and returns what copy accepts as the new party value, so
// there is no None to check as in the handlers for a single user.
void Connected::onGameModesSet(const State& s, const InMsg::GameModesSet& msg) {
    stateRx_.setValue(
        some(s.copy(None, some(s.updateParty([&](const PartyState& p) { return p.copy(some(msg.gameModes)); })))));
    onPartyChatEvent_.push(IChatEvent(std::make_shared<const PartyChatEvent::GameModesSet>(msg.gameModes)));
}

void Connected::onMatchmakingSettingsSet(const State& s, const InMsg::MatchmakingSettingsSet& msg) {
    stateRx_.setValue(some(s.copy(
        None, some(s.updateParty([&](const PartyState& p) { return p.copy(None, None, None, some(msg.settings)); })))));
    onPartyChatEvent_.push(IChatEvent(std::make_shared<const PartyChatEvent::MatchmakingSettingsSet>(msg.settings)));
}

// Global chat receives the bare UserMessage, while party chat wraps it in an IChatEvent because
// system lines share that stream. A party line that arrives outside a party is logged and dropped.
void Connected::onChatMsg(const State& s, const InMsg::ChatMsg& msg) {
    ChatEvent::UserMessage event(msg);
    switch (msg.chat) {
        case ChatType::Global: return onGlobalChatEvent_.push(std::move(event));
        case ChatType::Party:
            if (s.maybeParty.isLeft())
                return log_.error(format("Not in party, but received new {0} with {1}. Ignoring!", "ChatMsg", msg));
            return onPartyChatEvent_.push(IChatEvent(std::move(event)));
    }
    // Each known channel returns inside the switch, so only a byte outside the enum, such as 2,
    // gets here.
    throw ArgumentOutOfRangeException("chat", toText(msg.chat), "Unknown chat type");
}

// The chat line appears only inside a party, but the flag is stored either way, since the Left
// side holds an OpenParty as well.
void Connected::onOpenPartySet(const State& s, const InMsg::OpenPartySet& msg) {
    if (s.maybeParty.isRight())
        onPartyChatEvent_.push(IChatEvent(std::make_shared<const PartyChatEvent::OpenPartySet>(msg.openParty)));
    stateRx_.setValue(some(State::lensOpenParty().set(s, msg.openParty)));
}

void Connected::setPartyReadyState(const State& state, const UserId& user, PartyLobbyState lobbyState) {
    const auto party =
        state.updateParty(user, [&](const PartyUserState& u) { return u.copy(None, None, some(lobbyState)); });
    if (party.isNone()) return log_.error(format("Can't update party user {0} ready status to {1}", user, lobbyState));
    stateRx_.setValue(some(state.copy(None, some(MaybeParty::Right(party.get())))));
}

// Keeps at most one entry per inviter, in order of arrival: invitations from A, B and A again
// leave A, B. Only the id is stored, so this works before login; the friend is looked up on the
// way out.
void Connected::queuePartyInvitation(const UserId& inviter) {
    const bool contains =
        std::find(pendingInvitations_.begin(), pendingInvitations_.end(), inviter) != pendingInvitations_.end();
    // The text is built only for debug logging and shows the queue as it was before this inviter
    // is added.
    if (log_.isDebug()) {
        std::string queue;
        for (const UserId& id : pendingInvitations_) queue += (queue.empty() ? "" : ", ") + toText(id);
        log_.debug(
            format("{0}({1}): contains = {2}, current queue state = ", "queuePartyInvitation", inviter, contains) +
            "[" + queue + "]");
    }
    if (!contains) pendingInvitations_.push_back(inviter);
}

bool Connected::tryDequeuePendingInvitation(PendingPartyInvitation& out) {
    out = {};
    if (pendingInvitations_.empty()) return false;
    const UserId inviter = pendingInvitations_.front();
    const Option<State> state = stateRx_.value();
    if (state.isNone()) {
        // The entry is kept here, so it can still be offered once a State exists.
        log_.error(format("Got party invitation from {0}, but have no state!", inviter));
        return false;
    }
    int index = 0;
    if (!state.get().findFriend(inviter, index)) {
        // Left first in the queue it would hide every later invitation and be reported on every frame.
        log_.error(format("Got party invitation from {0}, but can't find him in friends!", inviter));
        // Only this entry is dropped, and the call returns false even if others wait; the next
        // call looks at the one behind it.
        pendingInvitations_.erase(pendingInvitations_.begin());
        return false;
    }
    out.from = state.get().friends[index].friend_;
    // The weak pointer keeps the callback from extending the life of this object; once the object
    // is gone, the callback does nothing. It erases by id, not by position, so it stays correct if
    // the queue has changed and has no effect when the id is no longer there.
    out.processed = [weak = weak_from_this(), inviter] {
        if (const auto self = weak.lock()) std::erase(self->pendingInvitations_, inviter);
    };
    return true;
}

} // namespace online
