// Parties, open-party searches and the matchmaker's side of the hub.
#include "server/friends/friend_hub.h"
#include "server/game/rules.h"

namespace server {
using namespace hub;

// Keeps parties and the list of lone searchers together and turns both into matches. Parties come
// from accepted invitations or from pairing searchers, and a party takes its ticket out of the
// queue whenever a member joins or leaves, because the ticket holds a copy of the members. A party
// whose members are ready becomes a ticket owned by the party id. dispatchMatches then takes the
// planned matches from the matchmaker, records them and tells the players. The parties, searchers
// and queue are shared state of the hub, which runMatchmaker touches only while it holds the
// mutex.
Party& FriendService::State::createParty(const std::string& leader) {
    const std::string id = shortId(randomId());
    Party& party = parties[id];
    party.id = id;
    party.members.push_back({leader});
    // The party starts on the team modes that its leader could choose alone; on every one played here when none of
    // those is.
    const PlayerState leaderState = stateOf(leader);
    JsonList modes, teamModes;
    for (const std::string& mode : playable) {
        if (mode == "deathmatch") continue;
        teamModes.emplace_back(mode);
        if (teamModeUnlocked(*content, leaderState, mode)) modes.emplace_back(mode);
    }
    // With two team modes played here and neither unlocked by the leader, the party starts on
    // both, so its list is empty only when no team mode is played here at all.
    if (modes.empty()) modes = std::move(teamModes);
    party.gameModes = JsonObject{{"type", "team"}, {"modes", std::move(modes)}};
    // A leader who is not connected still gets a party, but has no peer to link to it or to take
    // the ranked setting from.
    if (Peer* peer = find(leader)) {
        peer->partyId = id;
        party.ranked = peer->ranked;
    }
    return party;
}

void FriendService::State::sendToParty(const Party& party, const std::string& text, const std::string& except) {
    for (const Party::Member& member : party.members) {
        if (member.userId != except) sendTo(member.userId, text);
    }
}

// The party hears of it only when a ticket was really withdrawn, so callers can use this before a
// change without knowing whether the party was queued.
void FriendService::State::cancelPartyMatchmaking(Party& party) {
    if (matchmaker.cancel(party.id)) sendToParty(party, line("matchmaking-cancelled", JsonObject{}));
}

// Does nothing more than clear the link when the peer is in no party, so callers need not check
// first.
void FriendService::State::leaveParty(Peer& peer) {
    const auto found = parties.find(peer.partyId);
    peer.partyId.clear();
    if (found == parties.end()) return;
    Party& party = found->second;
    // Runs while the leaver is still a member, so the leaver is among those addressed too.
    cancelPartyMatchmaking(party);
    const std::string name = profile(peer.userId).map([](const Profile& p) { return p.name(); }).getOrElse("");
    std::erase_if(party.members, [&](const Party::Member& member) { return member.userId == peer.userId; });
    // One member is no party: when one of two leaves, the other is unlinked and the party goes;
    // when one of three leaves, the remaining two stay together.
    if (party.members.size() < 2) {
        for (const Party::Member& member : party.members) {
            if (Peer* other = find(member.userId)) other->partyId.clear();
        }
        // The party must be told before the erase, since the reference points into the map entry
        // that the erase destroys.
        sendToParty(party, line("party-dismantled", JsonObject{}));
        parties.erase(found);
        return;
    }
    sendToParty(party, line("user-left-party", JsonObject{{"name", name}, {"state", partyStateJson(party)}}));
}

void FriendService::State::joinParty(Peer& peer, Party& party, const Option<std::string>& inviter) {
    // A queued ticket lists the members as they were, so it is withdrawn before the newcomer is
    // added.
    cancelPartyMatchmaking(party);
    party.members.push_back({peer.userId});
    peer.partyId = party.id;
    stopSearching(peer.userId);
    // A player who joins a party stops searching alone.
    if (matchmaker.cancel(peer.userId)) peer.send(line("matchmaking-cancelled", JsonObject{}));
    // Taken after the newcomer was added, so the state sent to both sides already includes them.
    const JsonNode state = partyStateJson(party);
    const JsonNode joiner = partyUserJson(party.members.back());
    peer.send(
        line("you-joined-party", JsonObject{{"invitationFrom", inviter ? JsonNode(inviter.unsafeGet()) : JsonNode()},
                                            {"partyId", party.id},
                                            {"state", state}}));
    for (const Party::Member& member : party.members) {
        if (member.userId == peer.userId) continue;
        const bool invitedBy = inviter && member.userId == inviter.unsafeGet();
        // Two members after the join mean that the inviter had nobody else there, so the inviter
        // gets the whole party; members of a larger one, or of one joined without an invitation,
        // get only the newcomer.
        if (invitedBy && party.members.size() == 2) {
            sendTo(member.userId,
                   line("party-created-from-your-invite",
                        JsonObject{{"partyId", party.id}, {"state", state}, {"invitedUser", peer.userId}}));
        } else {
            sendTo(member.userId, line("user-joined-party",
                                       JsonObject{{"partyUserState", joiner}, {"fromYourInvitation", invitedBy}}));
        }
    }
}

// Places the searchers in order, starting over after each placement. With A, B and C searching and
// no open party, A and B form one, and C then joins it if it has room. Each turn removes a
// searcher or returns, so the loop ends.
void FriendService::State::matchSearchers() {
    for (auto seeker = searching.begin(); seeker != searching.end();) {
        Peer* peer = find(*seeker);
        if (!peer) {
            seeker = searching.erase(seeker);
            continue;
        }
        Party* open = nullptr;
        for (auto& [id, party] : parties) {
            // A queued party is passed over, since joining it would cancel its matchmaking.
            if (party.open && party.members.size() < maxPartySize && !matchmaker.isQueued(id)) {
                open = &party;
                break;
            }
        }
        if (!open) {
            // Two who search make an open party of their own, the earlier one leading.
            const auto other = std::find_if(std::next(seeker), searching.end(),
                                            [&](const std::string& id) { return find(id) != nullptr; });
            // A lone searcher stays in the list and waits for the next call.
            if (other == searching.end()) return;
            // Copies, because the erasing below destroys the strings that the iterators point to.
            const std::string leaderId = *seeker;
            const std::string joinerId = *other;
            searching.erase(other);
            // The leader is looked up again because the erase before it may have invalidated the
            // seeker.
            searching.erase(std::ranges::find(searching, leaderId));
            Party& party = createParty(leaderId);
            party.open = true;
            Peer& leader = *find(leaderId);
            // joinParty writes to the newcomer and to those already there, so the leader has to
            // learn of the new party here, before the other one joins.
            leader.send(
                line("you-joined-party",
                     JsonObject{{"invitationFrom", nullptr}, {"partyId", party.id}, {"state", partyStateJson(party)}}));
            joinParty(*find(joinerId), party, None);
            seeker = searching.begin();
            continue;
        }
        // Removed while the iterator still holds; joinParty calls stopSearching, so the scan
        // begins anew after it.
        searching.erase(seeker);
        joinParty(*peer, *open, None);
        seeker = searching.begin();
    }
}

void FriendService::State::enqueueParty(Party& party) {
    // Owned by the party id, by which cancelPartyMatchmaking withdraws it and dispatchMatches
    // finds the party again.
    MatchTicket ticket{party.id, {}, {}, party.ranked, {}, MatchClock::now()};
    for (const Party::Member& member : party.members) {
        ticket.users.push_back(member.userId);
        const Peer* peer = find(member.userId);
        if (peer) ticket.pings.push_back(peer->regions);
        // The leader's, which a member of another version cannot play with anyway.
        if (peer && ticket.version.empty()) ticket.version = peer->version;
    }
    for (const std::string& mode : modesOf(party.gameModes)) {
        // readGameModes accepts team modes that the game knows, which need not be played here, so
        // the choice is narrowed to the playable ones.
        if (std::ranges::find(playable, mode) != playable.end()) ticket.modes.push_back(mode);
    }
    // The eta is the configured bot match wait, not an estimate made from the queue.
    const JsonNode started =
        JsonObject{{"at", std::uint32_t(unixNow())}, {"eta", std::int32_t(matchmaker.options().botMatchWait.count())}};
    if (!matchmaker.enqueue(std::move(ticket))) {
        sendToParty(party, line("matchmaking-cancelled", JsonObject{}));
        return;
    }
    sendToParty(party, line("matchmaking-started", started));
    // Polls at once, so a match that is already possible need not wait for the next round of
    // runMatchmaker.
    dispatchMatches();
}

void FriendService::State::dispatchMatches() {
    for (const PlannedMatch& match : matchmaker.poll(MatchClock::now())) {
        std::map<std::string, PlayerState> players;
        for (const MatchTicket& ticket : match.tickets) {
            for (const std::string& user : ticket.users) {
                players[user] = stateOf(user);
            }
        }
        // A failure is confined to its match: its players are told that matchmaking was cancelled,
        // and the loop goes on with the other matches.
        try {
            auto replies = assembleMatch(*content, match, players, matchmaker.options(), random);
            // Its reports are credited only once it is on record.
            game.recordMatchStarts(replies);
            game.issueSeatTickets(replies, match.version);
            for (const auto& [user, reply] : replies) {
                sendTo(user, line("matchmaking-matched", JsonObject{{"response", reply}}));
            }
        } catch (const Exception& error) {
            logLine(LogSeverity::Error,
                    format("friend service: cannot assemble a {0} match: {1}", match.mode, error.message()));
            for (const MatchTicket& ticket : match.tickets) {
                for (const std::string& user : ticket.users) sendTo(user, line("matchmaking-cancelled", JsonObject{}));
            }
            continue;
        }
        for (const MatchTicket& ticket : match.tickets) {
            // A ticket of a single player is owned by the user id and finds no party here.
            const auto party = parties.find(ticket.owner);
            if (party == parties.end()) continue;
            // Back in the lobby they ready up again for the next match.
            for (Party::Member& member : party->second.members) {
                // Needed for the next match: set-ready ignores a member who already counts as
                // ready, so without the reset nobody could queue the party again.
                member.lobby = "notReady";
                sendToParty(party->second, line("lobby-status-changed",
                                                JsonObject{{"userId", member.userId}, {"status", "notReady"}}));
            }
        }
        logLine(LogSeverity::Info, format("friend service: {0} match of {1} players{2}", match.mode, match.users(),
                                          match.online ? " in region " + match.region : ", offline"));
    }
}

void FriendService::State::runMatchmaker() {
    std::unique_lock lock(mutex);
    while (!stopping) {
        // The wait gives up the mutex, so requests get in between rounds. Waking early does no
        // harm, as a round merely polls.
        matchmakerWake.wait_for(lock, std::chrono::milliseconds(100));
        // Asked again because stopping may have been set during the wait.
        if (!stopping) dispatchMatches();
    }
}

} // namespace server
