#pragma once

// The friend service's hub as its sources share it: the connections, profiles and parties, the readers of requests,
// and the state behind `FriendService`. Only the service's own sources include it.

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <random>
#include <set>
#include <thread>
#include <utility>

#include "core/json/json.h"
#include "core/json/token_masking.h"
#include "core/values/guid.h"
#include "server/content/json_fields.h"
#include "server/friends/friend_service.h"
#include "server/friends/friend_store.h"
#include "server/friends/line_loop.h"
#include "server/friends/line_splitter.h"
#include "server/game/game_service.h"
#include "server/game/matched.h"
#include "server/game/rules.h"
#include "server/matchmaking/match_assembly.h"
#include "server/store/accounts.h"
#include "server/tls/tls_acceptor.h"

namespace server {
namespace hub {

using Clock = std::chrono::steady_clock;

inline constexpr std::size_t maxPartySize = 4;
/// How long lines from others (chat, presence) gather before they are written, in milliseconds: short for a chat,
/// long enough that one write carries the lines of many senders.
inline constexpr int lingerMs = 100;
inline constexpr std::size_t maxSearchResults = 20;
/// Bad lines are logged this far, so that a flood of them does not fill the log.
inline constexpr std::size_t loggedLineBytes = 200;
inline constexpr std::string_view anonymousName = "Player";
/// A party member's starting weapon before the player has chosen one.
inline constexpr std::string_view noWeapon = "00000000-0000-0000-0000-000000000000";

inline std::int64_t unixNow() {
    return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch())
        .count();
}

inline std::string shortLine(std::string_view line) {
    return maskTokens(line.substr(0, loggedLineBytes)) + (line.size() > loggedLineBytes ? "..." : "");
}

/// A request that cannot be carried out as sent: the client is told under "error" and disconnected.
QEL_EXCEPTION(ProtocolException);

inline std::string line(std::string_view type, JsonNode data) {
    return Json::Serialize(JsonObject{{"type", std::string(type)}, {"data", std::move(data)}});
}

/// One connection of the service: its queue of lines to send, which any thread reaches, and what the hub knows of it.
struct Peer : LineOutbox {
    using LineOutbox::LineOutbox;

    /// Queues one line; a peer that cannot keep up is cut off instead of buffered without end.
    void send(std::string_view text) {
        if (!queue(text))
            logLine(LogSeverity::Warn,
                    format("friend service {0}: too many unsent lines, disconnecting", userId.empty() ? "?" : userId));
    }

    // The hub's mutex guards these.
    std::string userId;
    /// The nickname as of the authentication, which chat lines carry.
    std::string name;
    JsonNode status = "online";
    std::map<std::string, std::int64_t> regions;
    /// The game version that it authenticated with, which the relay room of its online matches is for.
    std::string version;
    bool ranked = false;
    std::string partyId;

    /// Whether a global chat line may go at `now`, `perSecond` after a burst of `burst`; 0 limits nothing.
    bool takeChatTurn(Clock::time_point now, double perSecond, std::size_t burst) {
        if (perSecond <= 0) return true;
        const double elapsed = std::chrono::duration<double>(now - chatCounted).count();
        chatAllowance = chatCounted == Clock::time_point{}
                            ? double(burst)
                            : std::min(double(burst), chatAllowance + elapsed * perSecond);
        chatCounted = now;
        if (chatAllowance < 1) return false;
        chatAllowance -= 1;
        chatDropping = false;
        return true;
    }
    /// Lines of the global chat it may still send at once, as last counted.
    double chatAllowance = 0;
    Clock::time_point chatCounted{};
    /// Its lines are being dropped, and the log has said so.
    bool chatDropping = false;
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

/// Characters (code points) of a UTF-8 text.
std::size_t characterCount(std::string_view text);

/// A user id: a GUID in its 36 characters.
const std::string& requireUser(const JsonFields& data, std::string_view key);
/// The 22 characters of a request's id, echoed in its confirmation.
std::string requireMsgId(const JsonFields& data);
/// Region code, in lower case, to ping in milliseconds; none for a null field. A region named twice fails.
std::map<std::string, std::int64_t> readRegions(const JsonFields& data, std::string_view key);
/// An own status as a client may announce it: online, before, in or after a match.
JsonNode readStatus(const JsonFields& data);
/// {"type": "team", "modes": [...]} of known team modes, or {"type": "deathmatch"}.
JsonNode readGameModes(const JsonFields& data, std::string_view key);
std::vector<std::string> modesOf(const JsonNode& gameModes);

} // namespace hub

struct FriendService::State {
    using Peer = hub::Peer;
    using Profile = hub::Profile;
    using Party = hub::Party;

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
    std::unique_ptr<LineLoop> loop;
    std::unique_ptr<TlsAcceptor> acceptor;

    /// The hub: who is online, parties, invitations, searches and the matchmaker. Taken before the database's.
    mutable std::mutex mutex;
    std::condition_variable matchmakerWake;
    bool stopping = false;
    std::thread matchmakerThread;
    std::map<std::string, std::shared_ptr<Peer>> online;
    /// Players in `online` by the key of their address.
    std::map<std::string, std::size_t> onlineFrom;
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

    void handleLine(const std::shared_ptr<Peer>& peer, std::string_view text);
    void authenticate(const std::shared_ptr<Peer>& peer, const JsonFields& data);
    /// Under the hub's mutex, held by `lock`; a request that waits for the database alone lets go of it meanwhile.
    void handle(Peer& peer, std::string_view type, const JsonFields& data, std::unique_lock<std::mutex>& lock);
    void disconnect(const std::shared_ptr<Peer>& peer);
    /// Under the hub's mutex: `online` and `onlineFrom` together.
    void goOnline(const std::shared_ptr<Peer>& peer);
    void goOffline(std::map<std::string, std::shared_ptr<Peer>>::iterator entry);
    void runMatchmaker();
    void playerChanged(const std::string& userId);

    // The helpers below run under the hub's mutex.
    /// What others see of a player; one is kept of each online player, so it holds no more than that.
    Option<Profile> profile(const std::string& userId);
    /// The whole stored state of a player, which a match needs; a default one for an account that is gone.
    PlayerState stateOf(const std::string& userId);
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

} // namespace server
