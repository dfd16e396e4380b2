#pragma once

#include <functional>
#include <variant>

#include "core/collections/immutable_set.h"
#include "core/collections/non_empty.h"
#include "core/functional/lens.h"
#include "core/values/either.h"
#include "online/friends/friend_records.h"
#include "online/friends/msg_id.h"
#include "online/records/match/matchmaking_values.h"
#include "sim/values/game_mode.h"

// The party as the friend service holds it: two to four players, the leader first.

namespace online {

/// Whether players who search for an open party may join.
struct OpenParty {
    bool b = false;
    QEL_RECORD(OpenParty, b)

    operator bool() const { return b; }
    bool operator!() const { return !b; }
    /// A JSON boolean.
    static const ConfigParser<OpenParty>& parser();
};

/// The team modes a player picked; never empty.
struct SelectedGameModes {
    NonEmpty<ImmutableHashSet<TeamGameMode>> modes;
    QEL_RECORD(SelectedGameModes, modes)
};

namespace GameModes {

struct TeamGameModes {
    NonEmpty<ImmutableHashSet<TeamGameMode>> modes;
    QEL_RECORD(TeamGameModes, modes)

    TeamGameModes copy(Option<NonEmpty<ImmutableHashSet<TeamGameMode>>> newModes = None) const {
        return TeamGameModes{newModes.isSome() ? newModes.get() : modes};
    }
};

/// One value only.
struct Deathmatch {
    bool operator==(const Deathmatch&) const = default;
    std::int32_t GetHashCode() const { return 0; }
    std::string ToString() const { return "Deathmatch"; }
};

inline constexpr const char* TYPE = "type";
inline constexpr const char* TYPE_TEAM = "team";
inline constexpr const char* TYPE_DEATHMATCH = "deathmatch";

} // namespace GameModes

/// The modes a party queues for.
struct IGameModes {
    std::variant<GameModes::TeamGameModes, GameModes::Deathmatch> v;
    STRAVELLE_VARIANT_VALUE(IGameModes)

    /// {"type": "team", "modes": [...]} or {"type": "deathmatch"}.
    JsonObject dataJsonObj() const;
    static const ConfigParser<IGameModes>& parser();
};

namespace GameModesMatcher {
auto match(const IGameModes& modes, auto&& teamGameModes, auto&& deathmatch) {
    return game::match(
        modes.v, [&](const GameModes::TeamGameModes& x) { return teamGameModes(x); },
        [&](const GameModes::Deathmatch& x) { return deathmatch(x); });
}
void voidMatch(const IGameModes& modes, auto&& teamGameModes, auto&& deathmatch) {
    match(modes, teamGameModes, deathmatch);
}
} // namespace GameModesMatcher

enum class PartyLobbyState : std::uint8_t { Offline = 0, InGame = 1, NotReady = 2, Ready = 3 };
QEL_ENUM_NAMES(PartyLobbyState, Offline, InGame, NotReady, Ready)

namespace PartyLobbyState_ {
/// `NotReady` and `Ready`. Throws `ArgumentOutOfRangeException` on "s" for another number.
bool isInLobby(PartyLobbyState s);
/// "offline", "inGame", "notReady", "ready".
const ConfigParser<PartyLobbyState>& parser();
} // namespace PartyLobbyState_

struct PartyUserState {
    UserId userId;
    std::string name;
    Level level;
    PartyLobbyState lobbyState = PartyLobbyState::NotReady;
    UpgradableGuid character;
    UpgradableGuid startingWeapon;
    ImmutableHashSet<QGuid> skinParts;
    QEL_RECORD(PartyUserState, userId, name, level, lobbyState, character, startingWeapon, skinParts)

    /// Given arguments replace their fields; the id and name never change.
    PartyUserState copy(Option<UpgradableGuid> character = None, Option<UpgradableGuid> startingWeapon = None,
                        Option<PartyLobbyState> lobbyState = None, Option<ImmutableHashSet<QGuid>> skinParts = None,
                        Option<Level> level = None) const;

    static const ConfigParser<PartyUserState>& parser();
};

struct PartyUserStateYourView {
    PartyUserState state;
    bool isLeader = false;
    QEL_RECORD(PartyUserStateYourView, state, isLeader)
};

/// The others placed around the local player for the party panel.
struct PartyUsersYourView {
    PartyUserStateYourView you;
    PartyUserStateYourView onYourRight;
    Option<PartyUserStateYourView> onYourLeft;
    Option<PartyUserStateYourView> onYourFarRight;
    QEL_RECORD(PartyUsersYourView, you, onYourRight, onYourLeft, onYourFarRight)
};

namespace PartyUsers {

struct Two {
    PartyUserState member1, leader;
    QEL_RECORD(Two, member1, leader)
};
struct Three {
    PartyUserState member1, member2, leader;
    QEL_RECORD(Three, member1, member2, leader)
};
struct Four {
    PartyUserState member1, member2, member3, leader;
    QEL_RECORD(Four, member1, member2, member3, leader)
};

} // namespace PartyUsers

/// Two, three or four players.
struct IPartyUsers {
    std::variant<PartyUsers::Two, PartyUsers::Three, PartyUsers::Four> v;
    STRAVELLE_VARIANT_VALUE(IPartyUsers)

    const PartyUserState& leader() const;
    bool isFull() const { return std::holds_alternative<PartyUsers::Four>(v); }
    bool contains(const UserId& id) const;
    /// Replaces the first user with `id`, searched from the leader on; Left "No {id} in {users}" when nobody has it.
    Either<std::string, IPartyUsers> modify(const UserId& id,
                                            const std::function<PartyUserState(const PartyUserState&)>& f) const;
    /// Puts `user` last; none for a full party.
    Option<IPartyUsers> add(PartyUserState user) const;
    Either<std::string, PartyUsersYourView> yourView(const UserId& yourId) const;
    /// The leader, then the members in order.
    std::vector<PartyUserState> users() const;

    /// A list of 2, 3 or 4 users, the leader first.
    static const ConfigParser<IPartyUsers>& parser();
};

namespace IPartyUsersMatcher {
auto match(const IPartyUsers& users, auto&& two, auto&& three, auto&& four) {
    return game::match(
        users.v, [&](const PartyUsers::Two& x) { return two(x); }, [&](const PartyUsers::Three& x) { return three(x); },
        [&](const PartyUsers::Four& x) { return four(x); });
}
void voidMatch(const IPartyUsers& users, auto&& two, auto&& three, auto&& four) { match(users, two, three, four); }
} // namespace IPartyUsersMatcher

struct PartyState {
    IGameModes gameModes;
    IPartyUsers users;
    OpenParty openParty;
    MatchmakingSettings matchmakingSettings;

    template <class Visitor_>
    constexpr decltype(auto) applyFields(Visitor_&& visitor) const {
        return visitor(gameModes, users, openParty, matchmakingSettings);
    }
    bool operator==(const PartyState& other) const { return ::qel::lib::detail::recordEquals(*this, other); }
    std::int32_t GetHashCode() const { return ::qel::lib::detail::recordHash(*this); }
    /// The users as a list, the leader first, as the service sends them.
    std::string ToString() const;

    PartyState copy(Option<IGameModes> gameModes = None, Option<IPartyUsers> users = None,
                    Option<OpenParty> openParty = None, Option<MatchmakingSettings> matchmakingSettings = None) const;

    static const ConfigParser<PartyState>& parser();
    /// JSON null is none.
    static const ConfigParser<Option<PartyState>>& optParser();
    static OpenParty getOpenParty(const PartyState& s) { return s.openParty; }
    static PartyState setOpenParty(const PartyState& s, OpenParty o) { return s.copy(None, None, some(o)); }
    static const Lens<PartyState, OpenParty>& lensOpenParty();
};

struct Party {
    PartyState state;
    QEL_RECORD(Party, state)

    Party copy(Option<PartyState> newState = None) const { return Party{newState.isSome() ? newState.get() : state}; }
    Party withUsers(IPartyUsers users) const { return Party{state.copy(None, some(std::move(users)))}; }
    bool isLeader(const UserId& userId) const { return state.users.leader().userId == userId; }
    OpenParty openParty() const { return state.openParty; }
    Party withOpenParty(OpenParty o) const { return Party{PartyState::setOpenParty(state, o)}; }

    static const Lens<Party, PartyState>& lensState();
    static const Lens<Party, OpenParty>& lensOpenParty();
};

} // namespace online
