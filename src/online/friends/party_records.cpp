/*
 * Reads party data from JSON, writes game modes back, and provides the operations on a party's two
 * to four users. A PartyState is put together by its parser from those for modes, users, the open
 * flag and settings. IPartyUsers holds a different struct for each party size, with the leader
 * apart from the members; users() flattens it into a list with the leader first, on which
 * contains(), yourView() and PartyState::ToString() build. Nothing is changed in place: copy(),
 * modify(), add() and the lenses give new values.
 */
#include "online/friends/party_records.h"

#include "core/errors.h"
#include "core/json/collection_parsers.h"
#include "online/wire/parsers_u.h"
#include "online/wire/strs.h"
#include "progression/metagame/parsing.h"
#include "records/matched/parsers.h"

namespace online {

namespace {

// Gives "[a, b]" for two items and "[]" for none.
std::string joinTexts(const auto& items) {
    std::string text = "[";
    bool first = true;
    for (const auto& item : items) {
        // std::exchange returns the old flag and clears it, so the comma is left out before the
        // first item only.
        if (!std::exchange(first, false)) text += ", ";
        text += toText(item);
    }
    return text + "]";
}

} // namespace

const ConfigParser<OpenParty>& OpenParty::parser() {
    static const auto& parser = immortal(Config::boolParser().map([](bool b) { return OpenParty{b}; }));
    return parser;
}

// The kind goes under GameModes::TYPE, and only team modes add a "modes" list. The parser below
// uses the same constants, so key and type texts can't drift apart.
JsonObject IGameModes::dataJsonObj() const {
    JsonObject object;
    GameModesMatcher::match(
        *this,
        [&](const GameModes::TeamGameModes& team) {
            object.set(GameModes::TYPE, GameModes::TYPE_TEAM);
            JsonList modes;
            for (const TeamGameMode mode : team.modes.a()) modes.emplace_back(Strs::teamGameMode().asString(mode));
            object.set("modes", std::move(modes));
        },
        [&](const GameModes::Deathmatch&) { object.set(GameModes::TYPE, GameModes::TYPE_DEATHMATCH); });
    return object;
}

const ConfigParser<IGameModes>& IGameModes::parser() {
    return objectParser([](const Config& c) -> IGameModes {
        const std::string type = c.getString(GameModes::TYPE);
        if (type == GameModes::TYPE_TEAM) {
            return IGameModes{GameModes::TeamGameModes{c.get("modes", ParsersU::teamGameModesNonEmptyHashSet())}};
        }
        // Deathmatch is complete with its type alone; a "modes" key beside it is not looked at.
        if (type == GameModes::TYPE_DEATHMATCH) return IGameModes{GameModes::Deathmatch{}};
        throw Exception(format("Could not recognize {0} type '{1}'", "GameModes", type));
    });
}

bool PartyLobbyState_::isInLobby(PartyLobbyState s) {
    // Without a default label, compilers can warn when a new state is not handled. A number cast
    // to the enum from outside its values matches no case and reaches the throw.
    switch (s) {
        case PartyLobbyState::NotReady:
        case PartyLobbyState::Ready: return true;
        case PartyLobbyState::Offline:
        case PartyLobbyState::InGame: return false;
    }
    throw ArgumentOutOfRangeException("Unknown party lobby state", "s", toText(static_cast<int>(s)));
}

// The texts are compared exactly, capitals included: "notReady" is known, "NotReady" throws.
const ConfigParser<PartyLobbyState>& PartyLobbyState_::parser() {
    static const auto& parser = immortal(Config::stringParser().flatMapTry([](const std::string& text) {
        if (text == "notReady") return PartyLobbyState::NotReady;
        if (text == "ready") return PartyLobbyState::Ready;
        if (text == "offline") return PartyLobbyState::Offline;
        if (text == "inGame") return PartyLobbyState::InGame;
        throw Exception(format("Unknown party lobby state '{0}'", text));
    }));
    return parser;
}

// None keeps the old value, so a caller passes only what changed. The userId and name have no
// parameter and are carried over. newCharacter and newWeapon have the same type, so swapping them
// by mistake still compiles.
PartyUserState PartyUserState::copy(Option<UpgradableGuid> newCharacter, Option<UpgradableGuid> newWeapon,
                                    Option<PartyLobbyState> newLobbyState, Option<ImmutableHashSet<QGuid>> newSkinParts,
                                    Option<Level> newLevel) const {
    return PartyUserState{userId,
                          name,
                          newLevel.isSome() ? newLevel.get() : level,
                          newLobbyState.isSome() ? newLobbyState.get() : lobbyState,
                          newCharacter.isSome() ? newCharacter.get() : character,
                          newWeapon.isSome() ? newWeapon.get() : startingWeapon,
                          newSkinParts.isSome() ? newSkinParts.get() : skinParts};
}

const ConfigParser<PartyUserState>& PartyUserState::parser() {
    return objectParser([](const Config& c) {
        auto userId = c.get("userId", UserId::parser());
        auto name = c.get("name", Config::stringParser());
        auto level = c.get("level", Level::parser());
        auto lobbyState = c.get("lobbyState", PartyLobbyState_::parser());
        auto character = c.get("character", qel::replays::Parsers::upgradableGuid());
        auto weapon = c.get("startingWeapon", qel::replays::Parsers::upgradableGuid());
        return PartyUserState{userId,
                              std::move(name),
                              level,
                              lobbyState,
                              std::move(character),
                              std::move(weapon),
                              c.get("skinParts", qel::replays::Parsers::qGuidHS())};
    });
}

// One generic lambda serves all sizes because each struct names the field leader. The result
// refers into this object, so it must not outlive it.
const PartyUserState& IPartyUsers::leader() const {
    return std::visit([](const auto& users) -> const PartyUserState& { return users.leader; }, v);
}

// Copies the users out, the leader first and then the members by number. Keep this order:
// yourView() takes index 0 to be the leader.
std::vector<PartyUserState> IPartyUsers::users() const {
    return IPartyUsersMatcher::match(
        *this,
        [](const PartyUsers::Two& u) {
            return std::vector{u.leader, u.member1};
        },
        [](const PartyUsers::Three& u) {
            return std::vector{u.leader, u.member1, u.member2};
        },
        [](const PartyUsers::Four& u) {
            return std::vector{u.leader, u.member1, u.member2, u.member3};
        });
}

// The leader counts as well, since users() includes it.
bool IPartyUsers::contains(const UserId& id) const {
    for (const auto& user : users()) {
        if (user.userId == id) return true;
    }
    return false;
}

// Returns a copy of the party in which f has replaced the user with this id, in the same seat;
// this object stays as it was. An id that isn't in the party gives a Left with a message, and f is
// not called.
Either<std::string, IPartyUsers> IPartyUsers::modify(
    const UserId& id, const std::function<PartyUserState(const PartyUserState&)>& f) const {
    IPartyUsers changed = *this;
    const bool found = std::visit(
        [&](auto& users) {
            // Each size has a leader and a member1, but member2 and member3 exist only in the
            // larger ones. The requires tests settle that at compile time, and a seat that the
            // struct lacks stays null: for Three the slots are leader, member1, member2, null.
            PartyUserState* slots[4] = {&users.leader, &users.member1, nullptr, nullptr};
            if constexpr (requires { users.member2; }) slots[2] = &users.member2;
            if constexpr (requires { users.member3; }) slots[3] = &users.member3;
            for (PartyUserState* slot : slots) {
                // The null test has to come first, for the seats a smaller party lacks. The return
                // after the first match means that f runs at most once.
                if (slot && slot->userId == id) {
                    *slot = f(*slot);
                    return true;
                }
            }
            return false;
        },
        changed.v);
    if (!found) return Either<std::string, IPartyUsers>::Left(format("No {0} in {1}", id, *this));
    return Either<std::string, IPartyUsers>::Right(std::move(changed));
}

// The newcomer takes the next member seat and the leader stays: leader L with A, plus B, becomes
// leader L with A and B. The leader stands last in the braces although users() lists it first. A
// party of four is full and gives None.
Option<IPartyUsers> IPartyUsers::add(PartyUserState user) const {
    return IPartyUsersMatcher::match(
        *this,
        [&](const PartyUsers::Two& u) {
            return some(IPartyUsers{PartyUsers::Three{u.member1, user, u.leader}});
        },
        [&](const PartyUsers::Three& u) {
            return some(IPartyUsers{PartyUsers::Four{u.member1, u.member2, user, u.leader}});
        },
        [](const PartyUsers::Four&) { return Option<IPartyUsers>(); });
}

// Seats the party around one user. In a party L, A, B, C led by L, user B sees L on the right, A
// on the left and C on the far right; L sees A, B and C in those places. An id that isn't in the
// party gives a Left.
Either<std::string, PartyUsersYourView> IPartyUsers::yourView(const UserId& yourId) const {
    const std::vector<PartyUserState> all = users();
    // The size serves as "not found", since no valid index can equal it.
    std::size_t you = all.size();
    for (std::size_t i = 0; i < all.size(); ++i) {
        if (all[i].userId == yourId) {
            you = i;
            break;
        }
    }
    if (you == all.size()) return Either<std::string, PartyUsersYourView>::Left(format("No {0} in {1}", yourId, *this));
    // The index is the position in users(), so i == 0 marks the leader, also when that is you.
    const auto view = [&](std::size_t i) { return PartyUserStateYourView{all[i], i == 0}; };
    // The leader stands on your right, or member1 when you lead; the rest fill left, then far right.
    std::vector<std::size_t> others;
    // Skipping only yourself keeps the order, which puts the leader at others[0] unless you lead.
    for (std::size_t i = 0; i < all.size(); ++i) {
        if (i != you) others.push_back(i);
    }
    // others[0] exists because the smallest party has two users. The other two seats start as None
    // and are filled only for parties of three and four.
    PartyUsersYourView result{view(you), view(others[0]), None, None};
    if (others.size() > 1) result.onYourLeft = some(view(others[1]));
    if (others.size() > 2) result.onYourFarRight = some(view(others[2]));
    return Either<std::string, PartyUsersYourView>::Right(std::move(result));
}

const ConfigParser<IPartyUsers>& IPartyUsers::parser() {
    static const auto& parser =
        immortal(Config::listParser(PartyUserState::parser()).flatMapTry([](std::vector<PartyUserState> users) {
            // The first element of the JSON list is the leader and goes last in the braces, the
            // same convention as in add(): L, A, B becomes a Three with members A and B and leader
            // L. A list of one, or of five, is refused with its content in the message.
            switch (users.size()) {
                case 2: return IPartyUsers{PartyUsers::Two{users[1], users[0]}};
                case 3: return IPartyUsers{PartyUsers::Three{users[1], users[2], users[0]}};
                case 4: return IPartyUsers{PartyUsers::Four{users[1], users[2], users[3], users[0]}};
                default: throw Exception(format("Expected list of 2, 3 or 4 elements, got {0}", joinTexts(users)));
            }
        }));
    return parser;
}

std::string PartyState::ToString() const {
    std::string list;
    // The list is empty only before the first user, so the separator appears between users and not
    // in front.
    for (const PartyUserState& user : users.users()) list += (list.empty() ? "" : ", ") + toText(user);
    return format("PartyState(gameModes: {0}, users: [{1}], openParty: {2}, matchmakingSettings: {3})", gameModes, list,
                  openParty, matchmakingSettings);
}

// Same rule as PartyUserState::copy(): None keeps the field. Here each of the four fields can be
// replaced.
PartyState PartyState::copy(Option<IGameModes> newModes, Option<IPartyUsers> newUsers, Option<OpenParty> newOpen,
                            Option<MatchmakingSettings> newSettings) const {
    return PartyState{newModes.isSome() ? newModes.get() : gameModes, newUsers.isSome() ? newUsers.get() : users,
                      newOpen.isSome() ? newOpen.get() : openParty,
                      newSettings.isSome() ? newSettings.get() : matchmakingSettings};
}

const ConfigParser<PartyState>& PartyState::parser() {
    return objectParser([](const Config& c) {
        auto modes = c.get("gameModes", IGameModes::parser());
        auto users = c.get("users", IPartyUsers::parser());
        auto open = c.get("openParty", OpenParty::parser());
        return PartyState{std::move(modes), std::move(users), open,
                          c.get("matchmakingSettings", MatchmakingSettings::parser())};
    });
}

const Lens<PartyState, OpenParty>& PartyState::lensOpenParty() {
    static const auto& lens = immortal(Lens<PartyState, OpenParty>{getOpenParty, setOpenParty});
    return lens;
}

// The setter ignores the old Party and builds a new one from the state alone. That is enough while
// the state is all a Party holds; a further field would have to be carried over here.
const Lens<Party, PartyState>& Party::lensState() {
    static const auto& lens = immortal(Lens<Party, PartyState>{
        [](const Party& p) { return p.state; }, [](const Party&, const PartyState& s) { return Party{s}; }});
    return lens;
}

// Chains the two lenses, so setting the flag on a Party goes through its state and back without
// the caller unpacking either.
const Lens<Party, OpenParty>& Party::lensOpenParty() {
    static const auto& lens = immortal(lensState().combine(PartyState::lensOpenParty()));
    return lens;
}

// Used for "maybeParty" in the login message, where a user need not be in a party.
const ConfigParser<Option<PartyState>>& PartyState::optParser() {
    static const auto& parser = immortal(Config::opt(PartyState::parser()));
    return parser;
}

} // namespace online
