#pragma once

#include <functional>

#include "core/collections/immutable_list.h"
#include "core/functional/lens.h"
#include "core/values/either.h"
#include "online/friends/party_records.h"

// The client's picture of the player's friends and party. A value is never changed: every change makes a new one.

namespace online {

class FriendsState {
public:
    using MaybeParty = Either<OpenParty, Party>;
    using PartyUserUpdater = std::function<PartyUserState(const PartyUserState&)>;

    /// In the order of the last login; later entries appended.
    ImmutableList<FriendWithStatus> friends;
    /// Right: in this party. Left: in none, the flag telling whether the player searches for an open party.
    MaybeParty maybeParty;

    FriendsState() : maybeParty(MaybeParty::Left(OpenParty{false})) {}
    FriendsState(ImmutableList<FriendWithStatus> friends, MaybeParty maybeParty)
        : friends(std::move(friends)), maybeParty(std::move(maybeParty)) {}

    /// The open-party flag: that of the search outside a party, or the party's own.
    static const Lens<FriendsState, OpenParty>& lensOpenParty();

    FriendsState copy(Option<ImmutableList<FriendWithStatus>> newFriends = None,
                      Option<MaybeParty> newMaybeParty = None) const;
    /// True with the index of the first entry with `id`.
    bool findFriend(const UserId& id, int& index) const;
    /// The party with that member changed; none outside a party or when the member is missing.
    Option<Party> updateParty(const UserId& id, const PartyUserUpdater& updater) const;
    /// The party with its state changed; a Left unchanged.
    MaybeParty updateParty(const std::function<PartyState(const PartyState&)>& updater) const;
    Either<std::string, FriendsState> onCharacterChanged(const UserId& id, const UpgradableGuid& character,
                                                         const UpgradableGuid& startingWeapon,
                                                         const ImmutableHashSet<QGuid>& skinParts) const;
    /// `withParty`: the party member's level changes too, and a missing party or member is an error.
    Either<std::string, FriendsState> onLevelChanged(const UserId& id, Level level, bool withParty) const;

    /// The same friends list object and equal parties.
    bool operator==(const FriendsState& other) const {
        return friends == other.friends && maybeParty == other.maybeParty;
    }
    std::int32_t GetHashCode() const { return combineHash(hashOf(friends), hashOf(maybeParty)); }
    std::string ToString() const;
};

} // namespace online
