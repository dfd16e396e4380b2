// What others see of a player: profiles, friends, party members, statuses, and what changes of them.
#include "server/friends/friend_hub.h"

namespace server {
using namespace hub;

// Takes the database's mutex itself. playerChanged calls it while holding the state's mutex, so
// the order is the state's first, then the database's; code that took them the other way round
// could deadlock. An unknown user gives None.
Option<Profile> FriendService::State::profile(const std::string& userId) {
    const std::lock_guard lock(database.mutex());
    try {
        PlayerState state = accounts.load(userId);
        Profile profile{userId, state.nickname, playerLevel(*content, state), state.character, startingWeaponOf(state),
                        {},     state.mmr};
        // Only the parts of the character now chosen are listed; a character without an entry
        // leaves the list empty.
        if (const auto parts = state.skinParts.find(state.character); parts != state.skinParts.end()) {
            for (const auto& [part, kind] : parts->second.active) profile.skinParts.push_back(part);
        }
        return some(std::move(profile));
    } catch (const KeyNotFoundException&) {
        return None;
    }
}

// An unknown user gives a default PlayerState, which the caller cannot tell from a stored one;
// profile() is the one that reports the difference.
PlayerState FriendService::State::stateOf(const std::string& userId) {
    const std::lock_guard lock(database.mutex());
    try {
        return accounts.load(userId);
    } catch (const KeyNotFoundException&) {
        return {};
    }
}

// A missing nickname is sent as null here, whereas findFriendUserJson sends whatever name() gives.
JsonNode FriendService::State::friendJson(const Profile& profile) {
    return JsonObject{{"id", profile.userId},
                      {"name", profile.nickname ? JsonNode(profile.nickname.unsafeGet()) : JsonNode()},
                      {"level", profile.level},
                      {"character", profile.character},
                      {"mmr", profile.mmr}};
}

JsonNode FriendService::State::findFriendUserJson(const Profile& profile) {
    return JsonObject{{"id", profile.userId},
                      {"name", profile.name()},
                      {"level", profile.level},
                      {"character", profile.character},
                      {"mmr", profile.mmr}};
}

JsonNode FriendService::State::partyUserJson(const Party::Member& member) {
    // A member whose account is not found is still listed, with its id and default values, so that
    // the party's list keeps one entry for each member.
    const Profile user = profile(member.userId).getOrElse(Profile{member.userId});
    JsonList parts;
    for (const std::string& part : user.skinParts) parts.emplace_back(part);
    // The lobby state comes from the party's own record of the member, the other values from the
    // stored profile.
    return JsonObject{{"userId", user.userId},
                      {"name", user.name()},
                      {"level", user.level},
                      {"lobbyState", member.lobby},
                      {"character", user.character},
                      {"startingWeapon", user.startingWeapon.empty() ? std::string(noWeapon) : user.startingWeapon},
                      {"skinParts", std::move(parts)}};
}

JsonNode FriendService::State::partyStateJson(const Party& party) {
    JsonList users;
    // Every member is loaded from the database anew, so the list shows the profiles as stored now,
    // not the copies in `known`.
    for (const Party::Member& member : party.members) users.push_back(partyUserJson(member));
    return JsonObject{{"gameModes", party.gameModes},
                      {"users", std::move(users)},
                      {"openParty", party.open},
                      {"matchmakingSettings", JsonObject{{"pvpMode", party.ranked}}}};
}

// Pending requests in either direction are left out. The database's mutex is released on return,
// so callers send their lines without it.
std::vector<std::string> FriendService::State::confirmedFriends(const std::string& userId) {
    const std::lock_guard lock(database.mutex());
    std::vector<std::string> friends;
    for (const RelationEntry& entry : store.relationsOf(userId)) {
        if (entry.relation == Relation::Friend) friends.push_back(entry.userId);
    }
    return friends;
}

bool FriendService::State::areFriends(const std::string& a, const std::string& b) {
    const std::lock_guard lock(database.mutex());
    // The answer is the same with `a` and `b` swapped, as relation() searches both directions; a
    // pending request counts as no.
    return store.relation(a, b) == some(Relation::Friend);
}

// The status is read at the time of the call, so a caller changes the state first and pushes
// afterwards, as disconnect does.
void FriendService::State::pushStatus(const Peer& peer) {
    const std::string text =
        line("status-update", JsonObject{{"userId", peer.userId}, {"status", statusOf(peer.userId)}});
    for (const std::string& friendId : confirmedFriends(peer.userId)) sendTo(friendId, text);
}

// Compares the stored profile with the copy in `known` and sends a line for each kind of
// difference. The state's mutex is held from loading to sending, so two calls for one player
// cannot mix their lines or compare against the same old copy.
void FriendService::State::playerChanged(const std::string& userId) {
    const std::lock_guard lock(mutex);
    const auto found = known.find(userId);
    Peer* peer = find(userId);
    // Without an earlier copy there is nothing to compare with; disconnect erases it along with
    // the player's presence.
    if (found == known.end() || !peer) return;
    const Option<Profile> loaded = profile(userId);
    if (!loaded) return;
    const Profile& now = loaded.unsafeGet();
    // The copy is replaced before anything is sent, so a second call without a further change
    // finds no difference and sends nothing.
    const Profile before = std::exchange(found->second, now);
    peer->name = now.name();

    const std::vector<std::string> friends = confirmedFriends(userId);
    // The id is looked up first because indexing a standard map with an unknown key would add an
    // empty party.
    const Party* party = parties.contains(peer->partyId) ? &parties[peer->partyId] : nullptr;
    const auto toFriends = [&](const std::string& text) {
        for (const std::string& id : friends) sendTo(id, text);
    };
    // Members, the player among them, keep their party's copy; friends outside it keep their list's.
    const auto toFriendsAndParty = [&](const std::string& text) {
        // With friends B and C and a party of A and B, a change of A reaches A and B through the
        // party and C directly, so B gets it once.
        if (party) sendToParty(*party, text);
        for (const std::string& id : friends) {
            if (!party || !std::ranges::any_of(party->members, [&](const Party::Member& m) { return m.userId == id; }))
                sendTo(id, text);
        }
    };
    // A nickname that was removed is not announced, since the line needs a name to carry.
    if (now.nickname != before.nickname && now.nickname)
        toFriends(line("nick-changed", JsonObject{{"userId", userId}, {"nick", now.nickname.unsafeGet()}}));
    if (now.mmr != before.mmr) toFriends(line("user-mmr-changed", JsonObject{{"userId", userId}, {"mmr", now.mmr}}));
    // Friends and party get lines of different types, so a friend who is also in the party
    // receives both.
    if (now.level != before.level) {
        toFriends(line("user-level-changed", JsonObject{{"userId", userId}, {"level", now.level}}));
        if (party)
            sendToParty(*party, line("party-user-level-changed", JsonObject{{"userId", userId}, {"level", now.level}}));
    }
    const std::string weapon = now.startingWeapon.empty() ? std::string(noWeapon) : now.startingWeapon;
    // The two lists hold the difference both ways: from parts x, y to x, z, `activated` is z and
    // `deactivated` is y, which counts as one part changed.
    std::vector<std::string> activated, deactivated;
    for (const std::string& part : now.skinParts) {
        if (std::ranges::find(before.skinParts, part) == before.skinParts.end()) activated.push_back(part);
    }
    for (const std::string& part : before.skinParts) {
        if (std::ranges::find(now.skinParts, part) == now.skinParts.end()) deactivated.push_back(part);
    }
    // One part put on in place of at most one other: only the party shows skins.
    const bool onePartChanged = now.character == before.character && activated.size() == 1 && deactivated.size() <= 1;
    // Taking a part off without putting one on leaves `activated` empty, so it does not count here
    // and goes out as a full character-changed line below.
    if (onePartChanged) {
        if (party)
            sendToParty(*party,
                        line("skin-part-changed",
                             JsonObject{{"userId", userId},
                                        {"deactivated", deactivated.empty() ? JsonNode() : JsonNode(deactivated[0])},
                                        {"activated", activated[0]}}));
    } else if (now.character != before.character || now.skinParts != before.skinParts) {
        // Reached for a new character, a part only taken off, or several parts at once. The whole
        // list is sent, so the receiver need not work out the steps.
        JsonList parts;
        for (const std::string& part : now.skinParts) parts.emplace_back(part);
        toFriendsAndParty(line("character-changed", JsonObject{{"userId", userId},
                                                               {"character", now.character},
                                                               {"startingWeapon", weapon},
                                                               {"skinParts", std::move(parts)}}));
    }
    // A new character has sent its weapon within character-changed already, so a line for the
    // weapon alone is needed only while the character stays the same.
    if (now.character == before.character && now.startingWeapon != before.startingWeapon && party) {
        sendToParty(*party, line("starting-weapon-changed", JsonObject{{"userId", userId}, {"weapon", weapon}}));
    }
}

} // namespace server
