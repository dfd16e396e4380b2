/*
 * Computes changed friends-and-party values from an existing one, which stays as it was. The
 * per-user changes look for the user in the friends list and in the party separately, then merge
 * whichever parts were found through `copy`. A user who is missing where one was needed comes back
 * as a Left with a text, so the caller keeps its old value.
 */
#include "online/friends/friends_state.h"

namespace online {

const Lens<FriendsState, OpenParty>& FriendsState::lensOpenParty() {
    static const Lens<FriendsState, OpenParty> lens{
        [](const FriendsState& s) {
            // Both sides carry a flag, so reading needs no check for a party first.
            return s.maybeParty.isLeft() ? s.maybeParty.unsafeGetLeft() : s.maybeParty.unsafeGetRight().openParty();
        },
        [](const FriendsState& s, const OpenParty& o) {
            if (s.maybeParty.isLeft()) return s.copy(None, some(MaybeParty::Left(o)));
            return s.copy(None, some(MaybeParty::Right(s.maybeParty.unsafeGetRight().withOpenParty(o))));
        }};
    return lens;
}

// None means keep the current part, so leaving a party takes an explicit `some` of a Left.
FriendsState FriendsState::copy(Option<ImmutableList<FriendWithStatus>> newFriends,
                                Option<MaybeParty> newMaybeParty) const {
    return FriendsState(newFriends.isSome() ? newFriends.get() : friends,
                        newMaybeParty.isSome() ? newMaybeParty.get() : maybeParty);
}

// Linear scan; `index` is written only on a match, so use it only after true.
bool FriendsState::findFriend(const UserId& id, int& index) const {
    for (std::size_t i = 0; i < friends.size(); ++i) {
        if (friends[static_cast<std::int64_t>(i)].friend_.id == id) {
            index = static_cast<int>(i);
            return true;
        }
    }
    return false;
}

// The error text of `modify` is dropped here: None stands both for no party and for an unknown
// member.
Option<Party> FriendsState::updateParty(const UserId& id, const PartyUserUpdater& updater) const {
    if (maybeParty.isLeft()) return None;
    const Party& party = maybeParty.unsafeGetRight();
    const auto users = party.state.users.modify(id, updater);
    if (users.isLeft()) return None;
    return some(party.withUsers(users.unsafeGetRight()));
}

// Outside a party the updater is not called.
FriendsState::MaybeParty FriendsState::updateParty(const std::function<PartyState(const PartyState&)>& updater) const {
    if (maybeParty.isLeft()) return maybeParty;
    const Party& party = maybeParty.unsafeGetRight();
    return MaybeParty::Right(party.copy(some(updater(party.state))));
}

Either<std::string, FriendsState> FriendsState::onCharacterChanged(const UserId& id, const UpgradableGuid& character,
                                                                   const UpgradableGuid& startingWeapon,
                                                                   const ImmutableHashSet<QGuid>& skinParts) const {
    Option<ImmutableList<FriendWithStatus>> newFriends;
    if (int index = 0; findFriend(id, index))
        newFriends = some(friends.setItem(index, friends[index].withCharacter(character)));
    const Option<Party> newParty = updateParty(id, [&](const PartyUserState& user) {
        return user.copy(some(character), some(startingWeapon), None, some(skinParts));
    });
    // One match is enough: for a friend outside the party `newFriends` is set and `newParty` is
    // None, which succeeds and leaves the party as it was.
    if (newFriends.isNone() && newParty.isNone())
        return Either<std::string, FriendsState>::Left(
            format("Character changed to {0} for {1} updated neither friend list nor party.", character, id));
    return Either<std::string, FriendsState>::Right(
        copy(newFriends, newParty.map([](const Party& p) { return MaybeParty::Right(p); })));
}

Either<std::string, FriendsState> FriendsState::onLevelChanged(const UserId& id, Level level, bool withParty) const {
    using Result = Either<std::string, FriendsState>;
    // Stays None when `withParty` is false, so the party keeps its old level for this user even if
    // they are a member.
    Option<Party> newParty;
    if (withParty) {
        // Returning before the friends list is searched means a failed party update changes no
        // friend's level either.
        if (maybeParty.isLeft()) return Result::Left("expected to update party, but was not in party!");
        const Party& party = maybeParty.unsafeGetRight();
        const auto users = party.state.users.modify(
            id, [&](const PartyUserState& user) { return user.copy(None, None, None, None, some(level)); });
        if (users.isLeft()) return Result::Left(users.unsafeGetLeft());
        newParty = some(party.copy(some(party.state.copy(None, some(users.unsafeGetRight())))));
    }
    Option<ImmutableList<FriendWithStatus>> newFriends;
    if (int index = 0; findFriend(id, index))
        newFriends = some(friends.setItem(index, friends[index].withLevel(level)));
    // Can hold only when `withParty` is false, because the branch above either sets `newParty` or
    // returns.
    if (newFriends.isNone() && newParty.isNone())
        return Result::Left(format("Level changed to {0} for {1} updated neither friend list nor party.", level, id));
    return Result::Right(copy(newFriends, newParty.map([](const Party& p) { return MaybeParty::Right(p); })));
}

std::string FriendsState::ToString() const {
    std::string text = "State(friends: [";
    for (std::size_t i = 0; i < friends.size(); ++i) {
        // An empty list prints as "State(friends: [], maybeParty: " and so on.
        if (i > 0) text += ", ";
        text += toText(friends[static_cast<std::int64_t>(i)]);
    }
    return text + "], maybeParty: " + toText(maybeParty) + ")";
}

} // namespace online
