// The authentication and every request of an authenticated player.
#include "server/friends/friend_hub.h"

namespace server {
using namespace hub;

// Brings a connection online and then carries out its requests. authenticate ties the peer to a
// user, replaces that user's older connection and sends the friends and recent chat; handle relies
// on that user id and picks a branch by the type of the request. Both work on the hub's shared
// state under its mutex and take the database mutex only inside it or after letting it go, never
// the other way round. Answers go to the peer itself, and news goes to friends, party members or
// everyone online.
void FriendService::State::authenticate(const std::shared_ptr<Peer>& peer, const JsonFields& data) {
    const std::string& token = data.text("sessionToken");
    const std::string& version = data.text("gameVersion");
    // Read for its check alone; the value is not used.
    data.text("clientPlatform");
    const JsonNode status = readStatus(data);
    if (!options.requiredVersion.empty() && version != options.requiredVersion) {
        peer->send(line("version-mismatch", JsonObject{}));
        peer->close();
        return;
    }
    // The session is looked up before the hub is locked, so others are not held up by it.
    const Option<std::string> user = game.userOfSession(token);
    if (!user) throw ProtocolException("unknown session");
    const std::string& userId = user.unsafeGet();

    const std::lock_guard lock(mutex);
    const auto previous = online.find(userId);
    // A player's newer connection takes its older one's place, which may be of another address.
    const bool replacing = previous != online.end();
    const auto from = onlineFrom.find(peer->addressKey());
    // The connection about to be replaced is not counted. With a limit of two per address and two
    // connected from it, one of them this user's own, the count is one and the login goes on.
    const std::size_t fromAddress = (from == onlineFrom.end() ? 0 : from->second) -
                                    (replacing && previous->second->addressKey() == peer->addressKey() ? 1 : 0);
    // The overall limit is skipped for a replacement, because the number of players online does
    // not grow by it.
    if ((!replacing && online.size() >= options.maxOnline) || fromAddress >= options.maxOnlinePerAddress) {
        logLine(LogSeverity::Warn, format("friend service {0}: {1} players online, {2} of them from its address: full",
                                          peer->address(), online.size(), fromAddress));
        peer->send(Json::Serialize(JsonObject{{"error", "full"}}));
        peer->close();
        return;
    }
    if (replacing) {
        // The older one is left as though it had gone.
        const std::shared_ptr<Peer> old = previous->second;
        old->cut();
        goOffline(previous);
        leaveParty(*old);
        stopSearching(userId);
        // Withdraws a ticket the player queued alone; one of a party was already withdrawn by
        // leaveParty.
        matchmaker.cancel(userId);
    }
    peer->userId = userId;
    peer->version = version;
    const Option<Profile> own = profile(userId);
    // A user without a profile still gets in, under the anonymous name.
    peer->name = own ? own.unsafeGet().name() : std::string(anonymousName);
    if (own) known[userId] = own.unsafeGet();
    peer->status = status;
    goOnline(peer);
    peer->admit();

    std::vector<RelationEntry> relations;
    std::vector<StoredChatLine> history;
    {
        // Held for the two reads only and released before the profiles are looked up and anything
        // is sent.
        const std::lock_guard db(database.mutex());
        relations = store.relationsOf(userId);
        // A character takes at most four bytes.
        history = store.recentChat(options.chatHistoryLines, 4 * options.maxChatCharacters);
    }
    JsonList friends;
    for (const RelationEntry& entry : relations) {
        const auto other = profile(entry.userId);
        // An entry whose user has no profile is left out of the list.
        if (!other) continue;
        // Only a friend's real status is shown; for an open request the status says which side
        // asked.
        const JsonNode status = entry.relation == Relation::Friend      ? statusOf(entry.userId)
                                : entry.relation == Relation::RequestIn ? JsonNode("pendingIn")
                                                                        : JsonNode("pendingOut");
        friends.push_back(JsonObject{{"friend", friendJson(other.unsafeGet())}, {"status", status}});
    }
    // There is no party to report, as a replaced connection has just left its own.
    peer->send(line("login", JsonObject{{"friends", std::move(friends)}, {"maybeParty", nullptr}}));
    // The newest lines that fit the byte budget, so that what others wrote never weighs on a login.
    JsonList messages;
    std::size_t bytes = 0;
    for (auto chat = history.rbegin(); chat != history.rend(); ++chat) {
        // The byte bound above is the looser one: with a limit of 200 characters it allows 800
        // bytes, which could be 800 plain letters, so the characters are counted here.
        if (characterCount(chat->text) > options.maxChatCharacters) continue;
        JsonNode message =
            JsonObject{{"on", std::uint32_t(chat->on)}, {"name", chat->name}, {"text", chat->text}, {"chat", 0u}};
        bytes += Json::Serialize(message).size() + 1;
        // Stops at the first line that does not fit instead of looking for a shorter one, so the
        // history has no gaps from the budget. With 100 bytes, lines of 60 and 50 come to 61 and
        // then 112, and only the newest is sent.
        if (bytes > options.chatHistoryBytes) break;
        messages.push_back(std::move(message));
    }
    if (!messages.empty()) {
        // Collected from the newest back, so they are turned round to be sent oldest first.
        std::ranges::reverse(messages);
        peer->send(line("global-chat-history", JsonObject{{"msgs", std::move(messages)}}));
    }
    pushStatus(*peer);
    logLine(LogSeverity::Info, format("friend service: {0} online", userId));
}

// Expects the hub's lock to be held on entry. Finding friends returns with it released, and global
// chat releases it for a while, so the caller cannot assume that it was held throughout. Branches
// read their fields before they change anything, so a request with a bad field leaves the hub as
// it was.
void FriendService::State::handle(Peer& peer, std::string_view type, const JsonFields& data,
                                  std::unique_lock<std::mutex>& lock) {
    const std::string& me = peer.userId;
    const auto confirm = [&](const std::string& msgId) { peer.send(line("msg-conf", JsonObject{{"msgId", msgId}})); };
    // Asks contains first because the index operator would add an empty party for an unknown id.
    // The pointer is null for a player without a party and must not be used once leaveParty may
    // have erased it.
    Party* party = parties.contains(peer.partyId) ? &parties[peer.partyId] : nullptr;

    if (type == "update-status") {
        const JsonNode status = readStatus(data);
        // An unchanged status is not passed on.
        if (status == peer.status) return;
        peer.status = status;
        pushStatus(peer);
    } else if (type == "update-regions") {
        peer.regions = readRegions(data, "regions");
    } else if (type == "find-friend") {
        const std::string& prefix = data.text("nameStartsWith");
        // The others go on meanwhile: the names are read apart from the hub and from the requests that change the file.
        lock.unlock();
        JsonList users;
        for (const std::string& id : game.playersNamed(prefix, me, maxSearchResults)) {
            const auto other = profile(id);
            // Users without a nickname are dropped after the search, so fewer than the maximum may
            // come back even when more names match.
            if (other && other.unsafeGet().nickname) users.push_back(findFriendUserJson(other.unsafeGet()));
        }
        peer.send(line("find-friend", JsonObject{{"users", std::move(users)}}));
    } else if (type == "send-friend-req") {
        const std::string msgId = requireMsgId(data);
        const std::string& to = requireUser(data, "to");
        // A request to oneself or to an unknown user is confirmed but has no other effect.
        const auto other = to == me ? None : profile(to);
        bool established = false;
        if (other) {
            const std::lock_guard db(database.mutex());
            Transaction transaction(database);
            // Read and written under one database lock and transaction. When two players ask each
            // other at the same moment, the second finds the first one's request and accepts it
            // instead of storing another.
            const auto relation = store.relation(me, to);
            // A request to someone who asked first is an acceptance.
            if (relation == some(Relation::RequestIn))
                established = store.accept(to, me, unixNow());
            else if (!relation)
                store.request(me, to, unixNow());
            transaction.commit();
        }
        // Confirmed only after the commit, so the sender does not count on something that was not
        // stored.
        confirm(msgId);
        if (!other) return;
        const auto self = profile(me);
        if (established) {
            peer.send(line("friendship-established", JsonObject{{"friend", friendWithStatus(other.unsafeGet())}}));
            sendTo(to, line("friendship-established", JsonObject{{"friend", friendWithStatus(self.unsafeGet())}}));
        } else {
            sendTo(to, line("req-incoming", JsonObject{{"friend", friendJson(self.unsafeGet())}}));
        }
    } else if (type == "accept-friend-req") {
        const std::string msgId = requireMsgId(data);
        const std::string& from = requireUser(data, "from");
        bool accepted = false;
        {
            const std::lock_guard db(database.mutex());
            Transaction transaction(database);
            // The one who asked comes first and the one who accepts second, as in send-friend-req.
            accepted = store.accept(from, me, unixNow());
            transaction.commit();
        }
        confirm(msgId);
        const auto other = profile(from);
        // When nothing was accepted, the confirmation is the only answer.
        if (!accepted || !other) return;
        peer.send(line("friendship-established", JsonObject{{"friend", friendWithStatus(other.unsafeGet())}}));
        sendTo(from, line("friendship-established", JsonObject{{"friend", friendWithStatus(profile(me).unsafeGet())}}));
    } else if (type == "unfriend") {
        const std::string msgId = requireMsgId(data);
        const std::string& other = requireUser(data, "id");
        bool removed = false;
        {
            const std::lock_guard db(database.mutex());
            Transaction transaction(database);
            removed = store.remove(me, other);
            transaction.commit();
        }
        confirm(msgId);
        // The other side hears of it only if there was something to remove.
        if (removed) sendTo(other, line("unfriended", JsonObject{{"userId", me}}));
    } else if (type == "invite-to-party") {
        const std::string msgId = requireMsgId(data);
        const std::string& invitee = requireUser(data, "userId");
        confirm(msgId);
        // Only a friend who is online can be invited. Otherwise the sender gets the confirmation
        // and no further word.
        if (invitee == me || !areFriends(me, invitee) || !find(invitee)) return;
        // Stored as inviter and then invitee, the order in which declining and accepting look it
        // up.
        invitations.insert({me, invitee});
        sendTo(invitee, line("invited-to-party", JsonObject{{"userId", me}}));
    } else if (type == "decline-party-invitation") {
        const std::string& inviter = requireUser(data, "from");
        // Erasing doubles as the check, so a decline without an invitation reaches nobody.
        if (invitations.erase({inviter, me}) > 0)
            sendTo(inviter, line("party-invitation-declined", JsonObject{{"userId", me}}));
    } else if (type == "accept-party-invitation") {
        const std::string& inviter = requireUser(data, "from");
        const auto regions = readRegions(data, "regions");
        // Without new pings the earlier ones are kept.
        if (!regions.empty()) peer.regions = regions;
        const auto failed = [&](std::string_view reason) {
            peer.send(
                line("join-party-failed", JsonObject{{"invitationFrom", inviter}, {"reason", std::string(reason)}}));
        };
        // The invitation is used up here even if a later check refuses the join, so another try
        // needs a new one.
        if (invitations.erase({inviter, me}) == 0) return failed("party-doesnt-exist");
        Peer* host = find(inviter);
        if (!host) return failed("inviter-offline");
        Party* target = parties.contains(host->partyId) ? &parties[host->partyId] : nullptr;
        // The player already sits in the inviter's party.
        if (target && target == party) return failed("party-doesnt-exist");
        if (target && target->members.size() >= maxPartySize) return failed("party-full");
        // Comes after the checks, so a refused join does not cost the player the current party.
        // The target is another party, so it outlives this call.
        if (party) leaveParty(peer);
        if (!target) {
            // The inviter may be queued or searching alone. createParty does not end that and
            // joinParty ends it only for the newcomer, so it is done here.
            if (matchmaker.cancel(inviter)) host->send(line("matchmaking-cancelled", JsonObject{}));
            stopSearching(inviter);
            target = &createParty(inviter);
        }
        joinParty(peer, *target, some(inviter));
    } else if (type == "set-ready" || type == "set-not-ready") {
        const std::string msgId = requireMsgId(data);
        const bool ready = type == "set-ready";
        if (ready) peer.regions = readRegions(data, "regions");
        confirm(msgId);
        if (!party) return;
        const std::string state = ready ? "ready" : "notReady";
        // A repeated state ends here, which also keeps a second set-ready from queueing the party
        // twice.
        if (party->find(me)->lobby == state) return;
        party->find(me)->lobby = state;
        sendToParty(*party, line("lobby-status-changed", JsonObject{{"userId", me}, {"status", state}}), me);
        // One member who is no longer ready takes the whole party out of the queue.
        if (!ready) return cancelPartyMatchmaking(*party);
        // In a party of three, the third member to become ready starts the matchmaking.
        if (std::ranges::all_of(party->members, [](const Party::Member& m) { return m.lobby == "ready"; }))
            enqueueParty(*party);
    } else if (type == "leave-party") {
        const std::string msgId = requireMsgId(data);
        confirm(msgId);
        leaveParty(peer);
    } else if (type == "set-game-modes") {
        const std::string msgId = requireMsgId(data);
        const JsonNode modes = readGameModes(data, "gameModes");
        confirm(msgId);
        const std::string text = line("game-modes-set", JsonObject{{"gameModes", modes}});
        // Without a party the choice is echoed but not kept; createParty picks its own modes
        // later.
        if (!party) return peer.send(text);
        // The ticket holds a copy of the modes, so a queued party has to ready up for the new
        // ones.
        cancelPartyMatchmaking(*party);
        party->gameModes = modes;
        sendToParty(*party, text);
    } else if (type == "set-matchmaking-settings") {
        const std::string msgId = requireMsgId(data);
        const bool ranked = data.object("settings").boolean("pvpMode");
        // Kept on the peer as well, so a party this player leads later starts with it.
        peer.ranked = ranked;
        confirm(msgId);
        const std::string text =
            line("matchmaking-settings-set", JsonObject{{"settings", JsonObject{{"pvpMode", ranked}}}});
        if (!party) return peer.send(text);
        cancelPartyMatchmaking(*party);
        party->ranked = ranked;
        sendToParty(*party, text);
    } else if (type == "set-open-party") {
        const std::string msgId = requireMsgId(data);
        const bool open = data.boolean("openParty");
        confirm(msgId);
        if (!party) {
            // Without a party, only switching off has an effect: it ends the player's own search.
            if (!open) stopSearching(me);
            return;
        }
        party->open = open;
        sendToParty(*party, line("open-party-set", JsonObject{{"openParty", open}}), me);
        // Players may already be searching, and the newly opened party can take them at once.
        if (open) matchSearchers();
    } else if (type == "search-open-party") {
        const std::string msgId = requireMsgId(data);
        peer.regions = readRegions(data, "regions");
        const bool accepted = !party && !matchmaker.isQueued(me);
        peer.send(line("msg-conf-s", JsonObject{{"msgId", msgId}, {"success", accepted}}));
        if (!accepted) return;
        // Listed once only; a second entry would let matchSearchers pair the player with
        // themselves.
        if (std::ranges::find(searching, me) == searching.end()) searching.push_back(me);
        matchSearchers();
    } else if (type == "chat-msg") {
        const std::string text = data.text("text");
        if (characterCount(text) > options.maxChatCharacters)
            data.fail("text", format("expected at most {0} characters", options.maxChatCharacters));
        const std::uint32_t channel = data.u32("chat");
        if (channel > 1) data.fail("chat", "expected 0 or 1");
        const std::string& name = peer.name;
        const std::int64_t on = unixNow();
        const std::string message =
            line("chat-msg", JsonObject{{"on", std::uint32_t(on)}, {"name", name}, {"text", text}, {"chat", channel}});
        // Party chat goes straight to the members: it is neither stored nor counted against the
        // chat rate, and without a party it is dropped.
        if (channel == 1) {
            if (party) sendToParty(*party, message);
            return;
        }
        if (!peer.takeChatTurn(options.chatClock(), options.chatLinesPerSecond, options.chatBurstLines)) {
            // The flag is set by the first dropped line, so a run of them is logged once and not
            // for each line.
            if (!std::exchange(peer.chatDropping, true))
                logLine(LogSeverity::Warn, format("friend service {0}: more than {1} global chat lines a second, "
                                                  "dropping them",
                                                  me, options.chatLinesPerSecond));
            return;
        }
        // Stored before anyone sees it; the others go on while the disk confirms.
        const StoredChatLine stored{on, me, name, text};
        lock.unlock();
        {
            const std::lock_guard db(database.mutex());
            Transaction transaction(database);
            store.addChatLine(stored, options.chatStoredLines);
            transaction.commit();
        }
        // Taken again only after the block above has released the database, because other branches
        // lock the hub first and the database second; holding both the other way round could
        // deadlock. Parties may have changed meanwhile, so only the online list is used from here.
        lock.lock();
        for (const auto& [id, other] : online) other->send(message);
    } else if (type == "start-single-matchmaking") {
        const JsonFields request = data.object("request");
        const auto regions = readRegions(request, "regions");
        std::vector<std::string> modes;
        for (const JsonNode& mode : request.list("gameModes")) {
            const std::string& text = readText(mode, request.pathOf("gameModes"));
            // Modes not played here and repeated ones are skipped silently, so the list may end up
            // shorter than the one sent, or empty.
            if (std::ranges::find(playable, text) != playable.end() && std::ranges::find(modes, text) == modes.end())
                modes.push_back(text);
        }
        const bool ranked = request.object("settings").boolean("pvpMode");
        if (party || matchmaker.isQueued(me)) {
            // A party member is told that the search is off. A player already queued alone hears
            // nothing, since the earlier ticket stays.
            if (!matchmaker.isQueued(me)) peer.send(line("matchmaking-cancelled", JsonObject{}));
            return;
        }
        peer.regions = regions;
        // Owned by the user id, so cancelling by that id finds it and dispatchMatches sees no
        // party behind it.
        MatchTicket ticket{me, {me}, std::move(modes), ranked, {regions}, MatchClock::now(), peer.version};
        if (!matchmaker.enqueue(std::move(ticket))) {
            peer.send(line("matchmaking-cancelled", JsonObject{}));
            return;
        }
        peer.send(
            line("matchmaking-started", JsonObject{{"at", std::uint32_t(unixNow())},
                                                   {"eta", std::int32_t(matchmaker.options().botMatchWait.count())}}));
        dispatchMatches();
    } else if (type == "cancel-single-matchmaking") {
        // Answers only if a ticket was withdrawn; a cancel that comes after the match was made
        // gets no reply.
        if (matchmaker.cancel(me)) peer.send(line("matchmaking-cancelled", JsonObject{}));
    } else {
        throw ProtocolException(format("unknown type {0}", type));
    }
}

} // namespace server
