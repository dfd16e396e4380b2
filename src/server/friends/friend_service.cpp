#include "server/friends/friend_service.h"

#include <algorithm>
#include <condition_variable>
#include <map>
#include <mutex>
#include <random>
#include <set>
#include <thread>

#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include "core/json/json.h"
#include "core/json/token_masking.h"
#include "core/values/guid.h"
#include "server/content/json_fields.h"
#include "server/friends/friend_store.h"
#include "server/friends/line_splitter.h"
#include "server/game/game_service.h"
#include "server/game/matched.h"
#include "server/game/rules.h"
#include "server/matchmaking/match_assembly.h"
#include "server/store/accounts.h"
#include "server/tls/tls_listener.h"

namespace server {
namespace {

using Clock = std::chrono::steady_clock;

constexpr std::size_t maxPartySize = 4;
/// How long lines from other connections gather before they are written, in milliseconds.
constexpr int lingerMs = 20;
constexpr std::size_t maxSearchResults = 20;
/// Bad lines are logged this far, so that a flood of them does not fill the log.
constexpr std::size_t loggedLineBytes = 200;
constexpr std::string_view anonymousName = "Player";
/// A party member's starting weapon before the player has chosen one.
constexpr std::string_view noWeapon = "00000000-0000-0000-0000-000000000000";

std::int64_t unixNow() {
    return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch())
        .count();
}

std::string shortLine(std::string_view line) {
    return maskTokens(line.substr(0, loggedLineBytes)) + (line.size() > loggedLineBytes ? "..." : "");
}

/// A request that cannot be carried out as sent: the client is told under "error" and disconnected.
QEL_EXCEPTION(ProtocolException);

std::string line(std::string_view type, JsonNode data) {
    return Json::Serialize(JsonObject{{"type", std::string(type)}, {"data", std::move(data)}});
}

/// The side of a connection that other threads reach: its bounded queue of lines to send.
struct Peer {
    Peer(int socket, std::size_t maxQueued) : socket(socket), maxQueued(maxQueued) {}
    ~Peer() {
        if (wake >= 0) ::close(wake);
    }
    Peer(const Peer&) = delete;
    Peer& operator=(const Peer&) = delete;

    const int socket;
    const std::size_t maxQueued;
    const int wake = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);

    /// Queues one line; a peer that cannot keep up is cut off instead of buffered without end.
    void send(std::string_view text) {
        bool first = false;
        {
            const std::lock_guard lock(mutex_);
            if (dropped_) return;
            first = outgoing_.empty();
            if (outgoing_.size() + text.size() + 1 > maxQueued) {
                dropped_ = true;
                outgoing_.clear();
                outgoing_.shrink_to_fit();
                logLine(LogSeverity::Warn, format("friend service {0}: too many unsent lines, disconnecting",
                                                  userId.empty() ? "?" : userId));
                ::shutdown(socket, SHUT_RDWR);
            } else {
                outgoing_.append(text);
                outgoing_.push_back('\n');
            }
        }
        // Lines queued behind the first ride on its wake-up.
        if (!first) return;
        const std::uint64_t one = 1;
        [[maybe_unused]] const auto written = ::write(wake, &one, sizeof one);
    }

    /// Ends the connection after what is queued has gone.
    void close() {
        const std::lock_guard lock(mutex_);
        closing_ = true;
        const std::uint64_t one = 1;
        [[maybe_unused]] const auto written = ::write(wake, &one, sizeof one);
    }

    std::string take(bool& closing) {
        const std::lock_guard lock(mutex_);
        closing = closing_ || dropped_;
        return std::exchange(outgoing_, {});
    }

    // The hub's mutex guards these.
    std::string userId;
    /// The nickname as of the authentication, which chat lines carry.
    std::string name;
    JsonNode status = "online";
    std::map<std::string, std::int64_t> regions;
    bool ranked = false;
    std::string partyId;

private:
    std::mutex mutex_;
    std::string outgoing_;
    bool closing_ = false;
    bool dropped_ = false;
};

/// What friends and party members see of a player.
struct Profile {
    std::string userId;
    Option<std::string> nickname;
    std::uint32_t level = 0;
    std::string character;
    std::string startingWeapon;
    std::vector<std::string> skinParts;
    std::int32_t mmr = 0;
    PlayerState state;

    std::string name() const { return nickname ? nickname.unsafeGet() : std::string(anonymousName); }
};

struct Party {
    struct Member {
        std::string userId;
        std::string lobby = "notReady";
    };
    std::string id;
    /// The leader first.
    std::vector<Member> members;
    JsonNode gameModes;
    bool open = false;
    bool ranked = false;

    Member* find(const std::string& userId) {
        const auto found = std::ranges::find(members, userId, &Member::userId);
        return found == members.end() ? nullptr : &*found;
    }
};

const std::string& requireUser(const JsonFields& data, std::string_view key) {
    const std::string& text = data.text(key);
    if (!Guid::parse(text) || text.size() != 36) data.fail(key, "expected a user id");
    return text;
}

/// The 22 characters of a request's id, echoed in its confirmation.
std::string requireMsgId(const JsonFields& data) {
    const std::string& text = data.text("msgId");
    const bool valid = text.size() == 22 && std::ranges::all_of(text, [](char c) {
                           return std::isalnum(static_cast<unsigned char>(c)) || c == '+' || c == '/';
                       });
    if (!valid) data.fail("msgId", "expected a message id");
    return text;
}

std::map<std::string, std::int64_t> readRegions(const JsonFields& data, std::string_view key) {
    std::map<std::string, std::int64_t> regions;
    const JsonNode& node = data.node(key);
    if (node.isNull()) return regions;
    const JsonFields object = data.object(key);
    for (const JsonMember& member : object.members()) {
        std::string code = member.Key;
        std::ranges::transform(code, code.begin(),
                               [](char c) { return char(std::tolower(static_cast<unsigned char>(c))); });
        regions[code] = object.i32(member.Key);
    }
    return regions;
}

/// An own status as a client may announce it: online, before, in or after a match.
JsonNode readStatus(const JsonFields& data) {
    const JsonNode& status = data.node("status");
    if (const std::string* word = status.asText()) {
        for (const std::string_view allowed : {"online", "preMatch", "postMatch", "notTimedMatch"}) {
            if (*word == allowed) return status;
        }
        data.fail("status", "expected an online status");
    }
    const JsonList* list = status.asList();
    if (!list || list->size() != 2) data.fail("status", "expected an online status");
    readU32((*list)[0], data.pathOf("status") + "[0]");
    const std::int64_t overtime = readInteger((*list)[1], data.pathOf("status") + "[1]");
    if (overtime < std::numeric_limits<std::int32_t>::min() || overtime > std::numeric_limits<std::int32_t>::max())
        data.fail("status", "expected milliseconds");
    return status;
}

/// {"type": "team", "modes": [...]} of known team modes, or {"type": "deathmatch"}.
JsonNode readGameModes(const JsonFields& data, std::string_view key) {
    const JsonFields modes = data.object(key);
    const std::string& type = modes.text("type");
    if (type == "deathmatch") return JsonObject{{"type", "deathmatch"}};
    if (type != "team") modes.fail("type", "expected team or deathmatch");
    JsonList list;
    for (const JsonNode& mode : modes.list("modes")) {
        const std::string& text = readText(mode, modes.pathOf("modes"));
        static constexpr std::array<std::string_view, 6> teamModes = {"bombing-run", "capture-the-flag", "payload",
                                                                      "harvest",     "team-deathmatch",  "conquest"};
        if (std::ranges::find(teamModes, text) == teamModes.end()) modes.fail("modes", "expected team modes");
        if (std::ranges::find(list, JsonNode(text)) == list.end()) list.push_back(text);
    }
    if (list.empty()) modes.fail("modes", "expected at least one mode");
    return JsonObject{{"type", "team"}, {"modes", std::move(list)}};
}

std::vector<std::string> modesOf(const JsonNode& gameModes) {
    std::vector<std::string> modes;
    const JsonObject& object = *gameModes.asObject();
    if (*object.find("type")->asText() == "deathmatch") return {"deathmatch"};
    for (const JsonNode& mode : *object.find("modes")->asList()) modes.push_back(*mode.asText());
    return modes;
}

} // namespace

struct FriendService::State {
    State(GameService& game, Database& database, std::shared_ptr<const GameContent> content,
          FriendServiceOptions options)
        : game(game),
          database(database),
          content(std::move(content)),
          options(std::move(options)),
          accounts(database),
          store(database),
          matchmaker(this->options.matchmaking, this->options.regions),
          playable(playableModes(*this->content)),
          random(std::random_device{}()) {}

    GameService& game;
    Database& database;
    std::shared_ptr<const GameContent> content;
    FriendServiceOptions options;
    Accounts accounts;
    FriendStore store;
    std::unique_ptr<TlsListener> listener;

    /// The hub: who is online, parties, invitations, searches and the matchmaker. Taken before the database's.
    mutable std::mutex mutex;
    std::condition_variable matchmakerWake;
    bool stopping = false;
    std::thread matchmakerThread;
    std::map<std::string, std::shared_ptr<Peer>> online;
    /// The profile of each online player as others last heard of it.
    std::map<std::string, Profile> known;
    std::map<std::string, Party> parties;
    /// Inviter and invitee.
    std::set<std::pair<std::string, std::string>> invitations;
    /// Players looking for an open party, in the order they began.
    std::vector<std::string> searching;
    Matchmaker matchmaker;
    std::vector<std::string> playable;
    std::mt19937_64 random;

    void serve(TlsConnection& connection);
    void handleLine(const std::shared_ptr<Peer>& peer, std::string_view text);
    void authenticate(const std::shared_ptr<Peer>& peer, const JsonFields& data);
    /// Under the hub's mutex, held by `lock`; a request that waits for the database alone lets go of it meanwhile.
    void handle(Peer& peer, std::string_view type, const JsonFields& data, std::unique_lock<std::mutex>& lock);
    void disconnect(const std::shared_ptr<Peer>& peer);
    void runMatchmaker();
    void playerChanged(const std::string& userId);

    // The helpers below run under the hub's mutex.
    Option<Profile> profile(const std::string& userId);
    Peer* find(const std::string& userId) {
        const auto found = online.find(userId);
        return found == online.end() ? nullptr : found->second.get();
    }
    void sendTo(const std::string& userId, const std::string& text) {
        if (Peer* peer = find(userId)) peer->send(text);
    }
    JsonNode statusOf(const std::string& userId) {
        const Peer* peer = find(userId);
        return peer ? peer->status : JsonNode("offline");
    }
    JsonNode friendJson(const Profile& profile);
    JsonNode findFriendUserJson(const Profile& profile);
    JsonNode friendWithStatus(const Profile& profile) {
        return JsonObject{{"friend", friendJson(profile)}, {"status", statusOf(profile.userId)}};
    }
    JsonNode partyUserJson(const Party::Member& member);
    JsonNode partyStateJson(const Party& party);
    std::vector<std::string> confirmedFriends(const std::string& userId);
    void pushStatus(const Peer& peer);
    bool areFriends(const std::string& a, const std::string& b);

    Party& createParty(const std::string& leader);
    /// Sends everyone but `except` the line.
    void sendToParty(const Party& party, const std::string& text, const std::string& except = {});
    void leaveParty(Peer& peer);
    void joinParty(Peer& peer, Party& party, const Option<std::string>& inviter);
    void stopSearching(const std::string& userId) { std::erase(searching, userId); }
    void matchSearchers();
    void cancelPartyMatchmaking(Party& party);

    void enqueueParty(Party& party);
    void dispatchMatches();
};

Option<Profile> FriendService::State::profile(const std::string& userId) {
    const std::lock_guard lock(database.mutex());
    try {
        PlayerState state = accounts.load(userId);
        Profile profile{userId,
                        state.nickname,
                        playerLevel(*content, state),
                        state.character,
                        startingWeaponOf(state),
                        {},
                        state.mmr,
                        {}};
        if (const auto parts = state.skinParts.find(state.character); parts != state.skinParts.end()) {
            for (const auto& [part, kind] : parts->second.active) profile.skinParts.push_back(part);
        }
        profile.state = std::move(state);
        return some(std::move(profile));
    } catch (const KeyNotFoundException&) {
        return None;
    }
}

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
    const Profile user = profile(member.userId).getOrElse(Profile{member.userId});
    JsonList parts;
    for (const std::string& part : user.skinParts) parts.emplace_back(part);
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
    for (const Party::Member& member : party.members) users.push_back(partyUserJson(member));
    return JsonObject{{"gameModes", party.gameModes},
                      {"users", std::move(users)},
                      {"openParty", party.open},
                      {"matchmakingSettings", JsonObject{{"pvpMode", party.ranked}}}};
}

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
    return store.relation(a, b) == some(Relation::Friend);
}

void FriendService::State::pushStatus(const Peer& peer) {
    const std::string text =
        line("status-update", JsonObject{{"userId", peer.userId}, {"status", statusOf(peer.userId)}});
    for (const std::string& friendId : confirmedFriends(peer.userId)) sendTo(friendId, text);
}

Party& FriendService::State::createParty(const std::string& leader) {
    const std::string id = shortId(randomId());
    Party& party = parties[id];
    party.id = id;
    party.members.push_back({leader});
    JsonList modes;
    for (const std::string& mode : playable) {
        if (mode != "deathmatch") modes.emplace_back(mode);
    }
    party.gameModes = JsonObject{{"type", "team"}, {"modes", std::move(modes)}};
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

void FriendService::State::cancelPartyMatchmaking(Party& party) {
    if (matchmaker.cancel(party.id)) sendToParty(party, line("matchmaking-cancelled", JsonObject{}));
}

void FriendService::State::leaveParty(Peer& peer) {
    const auto found = parties.find(peer.partyId);
    peer.partyId.clear();
    if (found == parties.end()) return;
    Party& party = found->second;
    cancelPartyMatchmaking(party);
    const std::string name = profile(peer.userId).map([](const Profile& p) { return p.name(); }).getOrElse("");
    std::erase_if(party.members, [&](const Party::Member& member) { return member.userId == peer.userId; });
    if (party.members.size() < 2) {
        for (const Party::Member& member : party.members) {
            if (Peer* other = find(member.userId)) other->partyId.clear();
        }
        sendToParty(party, line("party-dismantled", JsonObject{}));
        parties.erase(found);
        return;
    }
    sendToParty(party, line("user-left-party", JsonObject{{"name", name}, {"state", partyStateJson(party)}}));
}

void FriendService::State::joinParty(Peer& peer, Party& party, const Option<std::string>& inviter) {
    cancelPartyMatchmaking(party);
    party.members.push_back({peer.userId});
    peer.partyId = party.id;
    stopSearching(peer.userId);
    // A player who joins a party stops searching alone.
    if (matchmaker.cancel(peer.userId)) peer.send(line("matchmaking-cancelled", JsonObject{}));
    const JsonNode state = partyStateJson(party);
    const JsonNode joiner = partyUserJson(party.members.back());
    peer.send(
        line("you-joined-party", JsonObject{{"invitationFrom", inviter ? JsonNode(inviter.unsafeGet()) : JsonNode()},
                                            {"partyId", party.id},
                                            {"state", state}}));
    for (const Party::Member& member : party.members) {
        if (member.userId == peer.userId) continue;
        const bool invitedBy = inviter && member.userId == inviter.unsafeGet();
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

void FriendService::State::matchSearchers() {
    for (auto seeker = searching.begin(); seeker != searching.end();) {
        Peer* peer = find(*seeker);
        if (!peer) {
            seeker = searching.erase(seeker);
            continue;
        }
        Party* open = nullptr;
        for (auto& [id, party] : parties) {
            if (party.open && party.members.size() < maxPartySize && !matchmaker.isQueued(id)) {
                open = &party;
                break;
            }
        }
        if (!open) {
            // Two who search make an open party of their own, the earlier one leading.
            const auto other = std::find_if(std::next(seeker), searching.end(),
                                            [&](const std::string& id) { return find(id) != nullptr; });
            if (other == searching.end()) return;
            const std::string leaderId = *seeker;
            const std::string joinerId = *other;
            searching.erase(other);
            searching.erase(std::ranges::find(searching, leaderId));
            Party& party = createParty(leaderId);
            party.open = true;
            Peer& leader = *find(leaderId);
            leader.send(
                line("you-joined-party",
                     JsonObject{{"invitationFrom", nullptr}, {"partyId", party.id}, {"state", partyStateJson(party)}}));
            joinParty(*find(joinerId), party, None);
            seeker = searching.begin();
            continue;
        }
        searching.erase(seeker);
        joinParty(*peer, *open, None);
        seeker = searching.begin();
    }
}

void FriendService::State::enqueueParty(Party& party) {
    MatchTicket ticket{party.id, {}, {}, party.ranked, {}, MatchClock::now()};
    for (const Party::Member& member : party.members) {
        ticket.users.push_back(member.userId);
        if (const Peer* peer = find(member.userId)) ticket.pings.push_back(peer->regions);
    }
    for (const std::string& mode : modesOf(party.gameModes)) {
        if (std::ranges::find(playable, mode) != playable.end()) ticket.modes.push_back(mode);
    }
    const JsonNode started =
        JsonObject{{"at", std::uint32_t(unixNow())}, {"eta", std::int32_t(matchmaker.options().botMatchWait.count())}};
    if (!matchmaker.enqueue(std::move(ticket))) {
        sendToParty(party, line("matchmaking-cancelled", JsonObject{}));
        return;
    }
    sendToParty(party, line("matchmaking-started", started));
    dispatchMatches();
}

void FriendService::State::dispatchMatches() {
    for (const PlannedMatch& match : matchmaker.poll(MatchClock::now())) {
        std::map<std::string, PlayerState> players;
        for (const MatchTicket& ticket : match.tickets) {
            for (const std::string& user : ticket.users) {
                players[user] = profile(user).map([](const Profile& p) { return p.state; }).getOrElse(PlayerState{});
            }
        }
        try {
            for (const auto& [user, reply] :
                 assembleMatch(*content, match, players, matchmaker.options(), random)) {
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
            const auto party = parties.find(ticket.owner);
            if (party == parties.end()) continue;
            // Back in the lobby they ready up again for the next match.
            for (Party::Member& member : party->second.members) {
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
        matchmakerWake.wait_for(lock, std::chrono::milliseconds(100));
        if (!stopping) dispatchMatches();
    }
}

void FriendService::State::playerChanged(const std::string& userId) {
    const std::lock_guard lock(mutex);
    const auto found = known.find(userId);
    Peer* peer = find(userId);
    if (found == known.end() || !peer) return;
    const Option<Profile> loaded = profile(userId);
    if (!loaded) return;
    const Profile& now = loaded.unsafeGet();
    const Profile before = std::exchange(found->second, now);
    peer->name = now.name();

    const std::vector<std::string> friends = confirmedFriends(userId);
    const Party* party = parties.contains(peer->partyId) ? &parties[peer->partyId] : nullptr;
    const auto toFriends = [&](const std::string& text) {
        for (const std::string& id : friends) sendTo(id, text);
    };
    // Members, the player among them, keep their party's copy; friends outside it keep their list's.
    const auto toFriendsAndParty = [&](const std::string& text) {
        if (party) sendToParty(*party, text);
        for (const std::string& id : friends) {
            if (!party || !std::ranges::any_of(party->members, [&](const Party::Member& m) { return m.userId == id; }))
                sendTo(id, text);
        }
    };
    if (now.nickname != before.nickname && now.nickname)
        toFriends(line("nick-changed", JsonObject{{"userId", userId}, {"nick", now.nickname.unsafeGet()}}));
    if (now.mmr != before.mmr) toFriends(line("user-mmr-changed", JsonObject{{"userId", userId}, {"mmr", now.mmr}}));
    if (now.level != before.level) {
        toFriends(line("user-level-changed", JsonObject{{"userId", userId}, {"level", now.level}}));
        if (party)
            sendToParty(*party, line("party-user-level-changed", JsonObject{{"userId", userId}, {"level", now.level}}));
    }
    const std::string weapon = now.startingWeapon.empty() ? std::string(noWeapon) : now.startingWeapon;
    std::vector<std::string> activated, deactivated;
    for (const std::string& part : now.skinParts) {
        if (std::ranges::find(before.skinParts, part) == before.skinParts.end()) activated.push_back(part);
    }
    for (const std::string& part : before.skinParts) {
        if (std::ranges::find(now.skinParts, part) == now.skinParts.end()) deactivated.push_back(part);
    }
    // One part put on in place of at most one other: only the party shows skins.
    const bool onePartChanged = now.character == before.character && activated.size() == 1 && deactivated.size() <= 1;
    if (onePartChanged) {
        if (party)
            sendToParty(*party,
                        line("skin-part-changed",
                             JsonObject{{"userId", userId},
                                        {"deactivated", deactivated.empty() ? JsonNode() : JsonNode(deactivated[0])},
                                        {"activated", activated[0]}}));
    } else if (now.character != before.character || now.skinParts != before.skinParts) {
        JsonList parts;
        for (const std::string& part : now.skinParts) parts.emplace_back(part);
        toFriendsAndParty(line("character-changed", JsonObject{{"userId", userId},
                                                               {"character", now.character},
                                                               {"startingWeapon", weapon},
                                                               {"skinParts", std::move(parts)}}));
    }
    if (now.character == before.character && now.startingWeapon != before.startingWeapon && party) {
        sendToParty(*party, line("starting-weapon-changed", JsonObject{{"userId", userId}, {"weapon", weapon}}));
    }
}

void FriendService::State::authenticate(const std::shared_ptr<Peer>& peer, const JsonFields& data) {
    const std::string& token = data.text("sessionToken");
    const std::string& version = data.text("gameVersion");
    data.text("clientPlatform");
    const JsonNode status = readStatus(data);
    if (!options.requiredVersion.empty() && version != options.requiredVersion) {
        peer->send(line("version-mismatch", JsonObject{}));
        peer->close();
        return;
    }
    const Option<std::string> user = game.userOfSession(token);
    if (!user) throw ProtocolException("unknown session");
    const std::string& userId = user.unsafeGet();

    const std::lock_guard lock(mutex);
    if (const auto previous = online.find(userId); previous != online.end()) {
        // The newer connection of a player wins; the older one is left as though it had gone.
        const std::shared_ptr<Peer> old = previous->second;
        old->close();
        ::shutdown(old->socket, SHUT_RDWR);
        online.erase(previous);
        leaveParty(*old);
        stopSearching(userId);
        matchmaker.cancel(userId);
    }
    peer->userId = userId;
    const Option<Profile> own = profile(userId);
    peer->name = own ? own.unsafeGet().name() : std::string(anonymousName);
    if (own) known[userId] = own.unsafeGet();
    peer->status = status;
    online[userId] = peer;

    std::vector<RelationEntry> relations;
    std::vector<StoredChatLine> history;
    {
        const std::lock_guard db(database.mutex());
        relations = store.relationsOf(userId);
        history = store.recentChat(options.chatHistoryLines);
    }
    JsonList friends;
    for (const RelationEntry& entry : relations) {
        const auto other = profile(entry.userId);
        if (!other) continue;
        const JsonNode status = entry.relation == Relation::Friend      ? statusOf(entry.userId)
                                : entry.relation == Relation::RequestIn ? JsonNode("pendingIn")
                                                                        : JsonNode("pendingOut");
        friends.push_back(JsonObject{{"friend", friendJson(other.unsafeGet())}, {"status", status}});
    }
    peer->send(line("login", JsonObject{{"friends", std::move(friends)}, {"maybeParty", nullptr}}));
    if (!history.empty()) {
        JsonList messages;
        for (const StoredChatLine& chat : history) {
            messages.push_back(
                JsonObject{{"on", std::uint32_t(chat.on)}, {"name", chat.name}, {"text", chat.text}, {"chat", 0u}});
        }
        peer->send(line("global-chat-history", JsonObject{{"msgs", std::move(messages)}}));
    }
    pushStatus(*peer);
    logLine(LogSeverity::Info, format("friend service: {0} online", userId));
}

void FriendService::State::handle(Peer& peer, std::string_view type, const JsonFields& data,
                                  std::unique_lock<std::mutex>& lock) {
    const std::string& me = peer.userId;
    const auto confirm = [&](const std::string& msgId) { peer.send(line("msg-conf", JsonObject{{"msgId", msgId}})); };
    Party* party = parties.contains(peer.partyId) ? &parties[peer.partyId] : nullptr;

    if (type == "update-status") {
        const JsonNode status = readStatus(data);
        if (status == peer.status) return;
        peer.status = status;
        pushStatus(peer);
    } else if (type == "update-regions") {
        peer.regions = readRegions(data, "regions");
    } else if (type == "find-friend") {
        std::string prefix = data.text("nameStartsWith");
        const auto lower = [](std::string text) {
            std::ranges::transform(text, text.begin(),
                                   [](char c) { return char(std::tolower(static_cast<unsigned char>(c))); });
            return text;
        };
        prefix = lower(prefix);
        // A search reads every account, so the others go on meanwhile.
        lock.unlock();
        std::vector<std::string> ids;
        {
            const std::lock_guard db(database.mutex());
            ids = accounts.all();
        }
        JsonList users;
        for (const std::string& id : ids) {
            if (id == me || users.size() >= maxSearchResults) continue;
            const auto other = profile(id);
            if (!other || !other.unsafeGet().nickname) continue;
            if (!prefix.empty() && !lower(other.unsafeGet().nickname.unsafeGet()).starts_with(prefix)) continue;
            users.push_back(findFriendUserJson(other.unsafeGet()));
        }
        peer.send(line("find-friend", JsonObject{{"users", std::move(users)}}));
    } else if (type == "send-friend-req") {
        const std::string msgId = requireMsgId(data);
        const std::string& to = requireUser(data, "to");
        const auto other = to == me ? None : profile(to);
        bool established = false;
        if (other) {
            const std::lock_guard db(database.mutex());
            Transaction transaction(database);
            const auto relation = store.relation(me, to);
            // A request to someone who asked first is an acceptance.
            if (relation == some(Relation::RequestIn))
                established = store.accept(to, me, unixNow());
            else if (!relation)
                store.request(me, to, unixNow());
            transaction.commit();
        }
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
            accepted = store.accept(from, me, unixNow());
            transaction.commit();
        }
        confirm(msgId);
        const auto other = profile(from);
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
        if (removed) sendTo(other, line("unfriended", JsonObject{{"userId", me}}));
    } else if (type == "invite-to-party") {
        const std::string msgId = requireMsgId(data);
        const std::string& invitee = requireUser(data, "userId");
        confirm(msgId);
        if (invitee == me || !areFriends(me, invitee) || !find(invitee)) return;
        invitations.insert({me, invitee});
        sendTo(invitee, line("invited-to-party", JsonObject{{"userId", me}}));
    } else if (type == "decline-party-invitation") {
        const std::string& inviter = requireUser(data, "from");
        if (invitations.erase({inviter, me}) > 0)
            sendTo(inviter, line("party-invitation-declined", JsonObject{{"userId", me}}));
    } else if (type == "accept-party-invitation") {
        const std::string& inviter = requireUser(data, "from");
        const auto regions = readRegions(data, "regions");
        if (!regions.empty()) peer.regions = regions;
        const auto failed = [&](std::string_view reason) {
            peer.send(
                line("join-party-failed", JsonObject{{"invitationFrom", inviter}, {"reason", std::string(reason)}}));
        };
        if (invitations.erase({inviter, me}) == 0) return failed("party-doesnt-exist");
        Peer* host = find(inviter);
        if (!host) return failed("inviter-offline");
        Party* target = parties.contains(host->partyId) ? &parties[host->partyId] : nullptr;
        if (target && target == party) return failed("party-doesnt-exist");
        if (target && target->members.size() >= maxPartySize) return failed("party-full");
        if (party) leaveParty(peer);
        if (!target) {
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
        if (party->find(me)->lobby == state) return;
        party->find(me)->lobby = state;
        sendToParty(*party, line("lobby-status-changed", JsonObject{{"userId", me}, {"status", state}}), me);
        if (!ready) return cancelPartyMatchmaking(*party);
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
        if (!party) return peer.send(text);
        cancelPartyMatchmaking(*party);
        party->gameModes = modes;
        sendToParty(*party, text);
    } else if (type == "set-matchmaking-settings") {
        const std::string msgId = requireMsgId(data);
        const bool ranked = data.object("settings").boolean("pvpMode");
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
            if (!open) stopSearching(me);
            return;
        }
        party->open = open;
        sendToParty(*party, line("open-party-set", JsonObject{{"openParty", open}}), me);
        if (open) matchSearchers();
    } else if (type == "search-open-party") {
        const std::string msgId = requireMsgId(data);
        peer.regions = readRegions(data, "regions");
        const bool accepted = !party && !matchmaker.isQueued(me);
        peer.send(line("msg-conf-s", JsonObject{{"msgId", msgId}, {"success", accepted}}));
        if (!accepted) return;
        if (std::ranges::find(searching, me) == searching.end()) searching.push_back(me);
        matchSearchers();
    } else if (type == "chat-msg") {
        const std::string text = data.text("text");
        const std::uint32_t channel = data.u32("chat");
        if (channel > 1) data.fail("chat", "expected 0 or 1");
        const std::string& name = peer.name;
        const std::int64_t on = unixNow();
        const std::string message =
            line("chat-msg", JsonObject{{"on", std::uint32_t(on)}, {"name", name}, {"text", text}, {"chat", channel}});
        if (channel == 1) {
            if (party) sendToParty(*party, message);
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
        lock.lock();
        for (const auto& [id, other] : online) other->send(message);
    } else if (type == "start-single-matchmaking") {
        const JsonFields request = data.object("request");
        const auto regions = readRegions(request, "regions");
        std::vector<std::string> modes;
        for (const JsonNode& mode : request.list("gameModes")) {
            const std::string& text = readText(mode, request.pathOf("gameModes"));
            if (std::ranges::find(playable, text) != playable.end() && std::ranges::find(modes, text) == modes.end())
                modes.push_back(text);
        }
        const bool ranked = request.object("settings").boolean("pvpMode");
        if (party || matchmaker.isQueued(me)) {
            if (!matchmaker.isQueued(me)) peer.send(line("matchmaking-cancelled", JsonObject{}));
            return;
        }
        peer.regions = regions;
        MatchTicket ticket{me, {me}, std::move(modes), ranked, {regions}, MatchClock::now()};
        if (!matchmaker.enqueue(std::move(ticket))) {
            peer.send(line("matchmaking-cancelled", JsonObject{}));
            return;
        }
        peer.send(
            line("matchmaking-started", JsonObject{{"at", std::uint32_t(unixNow())},
                                                   {"eta", std::int32_t(matchmaker.options().botMatchWait.count())}}));
        dispatchMatches();
    } else if (type == "cancel-single-matchmaking") {
        if (matchmaker.cancel(me)) peer.send(line("matchmaking-cancelled", JsonObject{}));
    } else {
        throw ProtocolException(format("unknown type {0}", type));
    }
}

void FriendService::State::disconnect(const std::shared_ptr<Peer>& peer) {
    const std::lock_guard lock(mutex);
    const auto found = online.find(peer->userId);
    if (found == online.end() || found->second != peer) return;
    online.erase(found);
    known.erase(peer->userId);
    leaveParty(*peer);
    stopSearching(peer->userId);
    matchmaker.cancel(peer->userId);
    // Invitations to the player end; its own stay, so that accepting one tells that the inviter is offline.
    std::erase_if(invitations, [&](const auto& invitation) { return invitation.second == peer->userId; });
    pushStatus(*peer);
    logLine(LogSeverity::Info, format("friend service: {0} offline", peer->userId));
}

void FriendService::State::handleLine(const std::shared_ptr<Peer>& peer, std::string_view text) {
    if (text.empty()) return; // a ping
    const JsonNode root = [&] {
        try {
            return Json::Deserialize(text);
        } catch (const Exception&) {
            return JsonNode();
        }
    }();
    const JsonObject* object = root.asObject();
    if (!object) {
        // As the client does: a line that is no JSON object is skipped, the connection stays.
        logLine(LogSeverity::Warn,
                format("friend service: skipped a line that is no JSON object: {0}", shortLine(text)));
        return;
    }
    try {
        const JsonFields message(root, "");
        const std::string& type = message.text("type");
        const JsonFields data = message.object("data");
        if (type == "auth") {
            if (!peer->userId.empty()) throw ProtocolException("authenticated already");
            return authenticate(peer, data);
        }
        std::unique_lock lock(mutex);
        if (peer->userId.empty() || find(peer->userId) != peer.get()) throw ProtocolException("not authenticated");
        handle(*peer, type, data, lock);
    } catch (const Exception& error) {
        logLine(LogSeverity::Warn, format("friend service {0}: {1}, disconnecting: {2}",
                                          peer->userId.empty() ? "?" : peer->userId, error.message(), shortLine(text)));
        peer->send(Json::Serialize(JsonObject{{"error", error.message()}}));
        peer->close();
    }
}

void FriendService::State::serve(TlsConnection& connection) {
    const auto peer = std::make_shared<Peer>(connection.descriptor(), options.maxQueuedBytes);
    if (peer->wake < 0) return;
    LineSplitter splitter(options.maxLineBytes);
    std::vector<std::uint8_t> buffer(1 << 16);
    Clock::time_point lastHeard = Clock::now();
    Clock::time_point lastSent = lastHeard;
    const auto idleLimit = std::chrono::seconds(options.idleSeconds);
    const auto pingPeriod = std::chrono::milliseconds(options.pingPeriodMs);

    for (bool running = true; running;) {
        bool closing = false;
        const std::string outgoing = peer->take(closing);
        if (!outgoing.empty()) {
            if (!connection.write({reinterpret_cast<const std::uint8_t*>(outgoing.data()), outgoing.size()})) break;
            lastSent = Clock::now();
        }
        if (closing) break;
        if (!connection.hasBuffered()) {
            pollfd waiting[2] = {{connection.descriptor(), POLLIN, 0}, {peer->wake, POLLIN, 0}};
            const auto now = Clock::now();
            const auto untilPing = std::max(pingPeriod - (now - lastSent), Clock::duration::zero());
            const auto untilIdle = std::max(idleLimit - (now - lastHeard), Clock::duration::zero());
            const auto timeout =
                std::chrono::duration_cast<std::chrono::milliseconds>(std::min(untilPing, untilIdle)).count() + 1;
            if (::poll(waiting, 2, int(timeout)) < 0 && errno != EINTR) break;
            if (waiting[1].revents & POLLIN) {
                std::uint64_t count = 0;
                [[maybe_unused]] const auto read = ::read(peer->wake, &count, sizeof count);
                // Lines from others (chat, presence) wait a little for more, so that one write carries several;
                // what the client sends meanwhile ends the wait.
                if (!(waiting[0].revents & POLLIN)) {
                    pollfd input{connection.descriptor(), POLLIN, 0};
                    ::poll(&input, 1, lingerMs);
                    waiting[0].revents = input.revents;
                }
            }
            if (Clock::now() - lastHeard >= idleLimit) break;
            if (Clock::now() - lastSent >= pingPeriod) {
                if (!connection.write(std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>("\n"), 1)))
                    break;
                lastSent = Clock::now();
            }
            if (!(waiting[0].revents & (POLLIN | POLLHUP | POLLERR))) continue;
        }
        const std::size_t count = connection.read(buffer);
        if (count == 0) break;
        lastHeard = Clock::now();
        running = splitter.feed(std::span<const std::uint8_t>(buffer.data(), count),
                                [&](std::string_view text) { handleLine(peer, text); });
        if (!running) {
            logLine(LogSeverity::Warn, format("friend service {0}: a line reached {1} bytes, disconnecting",
                                              connection.peer(), options.maxLineBytes));
            peer->send(Json::Serialize(JsonObject{{"error", "line too long"}}));
            bool ignored = false;
            const std::string last = peer->take(ignored);
            connection.write({reinterpret_cast<const std::uint8_t*>(last.data()), last.size()});
        }
    }
    disconnect(peer);
}

FriendService::FriendService(GameService& game, Database& database, std::shared_ptr<const GameContent> content,
                             const CertificateFiles& certificates, FriendServiceOptions options) {
    {
        const std::lock_guard lock(database.mutex());
        state_ = std::make_shared<State>(game, database, std::move(content), std::move(options));
    }
    State& state = *state_;
    TlsListener::Options listen{state.options.host, state.options.port};
    listen.maxConnections = state.options.maxConnections;
    // Reads never wait this long: the connection loop polls and keeps its own idle limit.
    listen.idleSeconds = state.options.idleSeconds;
    listen.name = "friend service";
    state.listener = std::make_unique<TlsListener>(
        certificates, listen, [raw = state_.get()](TlsConnection& connection) { raw->serve(connection); });
    state.matchmakerThread = std::thread([raw = state_.get()] { raw->runMatchmaker(); });
}

FriendService::~FriendService() { stop(); }

int FriendService::port() const { return state_->listener ? state_->listener->port() : 0; }

void FriendService::playerChanged(const std::string& userId) {
    try {
        state_->playerChanged(userId);
    } catch (const std::exception& error) {
        logLine(LogSeverity::Error,
                format("friend service: cannot tell what changed of {0}: {1}", userId, error.what()));
    }
}

std::size_t FriendService::online() const {
    const std::lock_guard lock(state_->mutex);
    return state_->online.size();
}

void FriendService::stop() {
    {
        const std::lock_guard lock(state_->mutex);
        if (state_->stopping) return;
        state_->stopping = true;
    }
    state_->matchmakerWake.notify_all();
    if (state_->matchmakerThread.joinable()) state_->matchmakerThread.join();
    if (state_->listener) state_->listener->stop();
}

} // namespace server
