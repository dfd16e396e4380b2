/*
 * Builds, queries and edits the roster of a match, kept as a list of sides that each hold a
 * dictionary of users and one of bots. Lookups, counts and replacements go through small
 * templates, which a member pointer tells which dictionary to use. The base constructor derives
 * `playersInTeam_` and the flat list of bot difficulties from the sides, and nothing updates them
 * later. An edit therefore changes a copy of the sides and hands it to `withSides`, which
 * constructs a new object of the same kind.
 */
#include "sim/data/match/server_game_data.h"

#include <algorithm>

#include "core/text/sequence_text.h"

namespace detrix {
namespace {

// Picks one of a side's two dictionaries, `users` or `bots`. `Entry` is deduced from the member
// passed, so callers need not spell it out.
template <class Entry>
using Roster = Dictionary<QGuid, Entry> ServerTeamComposition::*;

// Goes through the sides in order and stops at the first that has the id. The result points to the
// stored entry, not to a copy, so it is good only as long as `sides` is.
template <class Entry>
const Entry* findIn(const std::vector<ServerTeamComposition>& sides, Roster<Entry> roster, QGuid id) {
    for (const ServerTeamComposition& side : sides) {
        if (const Entry* entry = (side.*roster).find(id)) return entry;
    }
    return nullptr;
}

template <class Entry>
std::int32_t countIn(const std::vector<ServerTeamComposition>& sides, Roster<Entry> roster) {
    std::size_t count = 0;
    for (const ServerTeamComposition& side : sides) count += (side.*roster).size();
    return static_cast<std::int32_t>(count);
}

// Takes the sides by value, so the change lands in a copy and the participant stays on its side.
// The id must already be in one of them, for `holder` is dereferenced at once; the editor methods
// make sure of that with `tryUser` or `tryBot`.
template <class Entry>
std::vector<ServerTeamComposition> replacedIn(std::vector<ServerTeamComposition> sides, Roster<Entry> roster, QGuid id,
                                              const Entry& entry) {
    const auto holder =
        std::find_if(sides.begin(), sides.end(), [&](const auto& side) { return (side.*roster).find(id); });
    ((*holder).*roster).set(id, entry);
    return sides;
}

// Turns the null of a `try...` lookup into an exception that carries the id, so the throwing
// accessors share their search with the others.
template <class Entry>
const Entry& known(const Entry* entry, QGuid id, const char* message) {
    if (!entry) throw ArgumentOutOfRangeException(message, "guid", id.asString());
    return *entry;
}

// An unset option becomes an empty text, which keeps it distinct from an override of 0 in
// `settingsText`.
template <class A>
std::string textOrNothing(const Option<A>& option) {
    return option ? toText(option.get()) : std::string();
}

} // namespace

ServerPlayerData ServerPlayerData::copy(const Option<TechnologyValues>& maybeCharacterTechnology,
                                        const Option<WeaponTechnologies>& maybeWeaponTechnologies) const {
    ServerPlayerData result = *this;
    result.characterTechnology = maybeCharacterTechnology.getOrElse(TechnologyValues::empty);
    result.weaponTechnologies = maybeWeaponTechnologies.getOrElse(weaponTechnologies);
    return result;
}

std::string ServerPlayerData::ToString() const {
    return format(
        "ServerPlayerData[nonceHash: {0}, botDifficulty: {1}, {2}, name: {3}, level: {4}, mmr: {5}, "
        "weaponTechnologies: {6}, startingWeapon: {7}]",
        exts::IEnumerableExts::mkStringEnum(nonceHash), botDifficulty, skinnedCharacter, name, level, mmr,
        weaponTechnologies.size(), startingWeapon.id);
}

ServerBotData ServerBotData::copy(Option<BotDifficulty> difficulty) const {
    ServerBotData result = *this;
    result.botDifficulty = difficulty.getOrElse(botDifficulty);
    return result;
}

std::string ServerBotData::ToString() const {
    return format("ServerBotData[botDifficulty: {0}, {1}, name: {2}, weaponTechnologies: {3}, startingWeapon: {4}]",
                  botDifficulty, skinnedCharacter, name, weaponTechnologies.size(), startingWeapon.id);
}

// The loops bind by reference because the addresses of the entries are handed out: the pointers
// lead into this composition and must not outlive it.
Participants<ServerCharacterData> ServerTeamComposition::characters() const {
    Participants<ServerCharacterData> all;
    for (const auto& [id, user] : users) all.emplace_back(id, &user);
    for (const auto& [id, bot] : bots) all.emplace_back(id, &bot);
    return all;
}

// Works on a copy of the whole side and leaves this one as it was, so the result has to be used.
ServerTeamComposition ServerTeamComposition::withUser(QGuid id, ServerPlayerData user) const {
    ServerTeamComposition result = *this;
    result.users.set(id, std::move(user));
    return result;
}

ServerTeamComposition ServerTeamComposition::withBot(QGuid id, ServerBotData bot) const {
    ServerTeamComposition result = *this;
    result.bots.set(id, std::move(bot));
    return result;
}

std::string ServerTeamComposition::ToString() const {
    return format("ServerTeamComposition[users: {0}, bots: {1}]", exts::IEnumerableExts::mkStringEnum(users),
                  exts::IEnumerableExts::mkStringEnum(bots));
}

// `playersInTeam_` is computed from the member `sides_`, which must stay declared before it, since
// members are initialized in the order of declaration. At least one side is needed even with an
// override, because the argument of `getOrElse` is evaluated first.
IServerGameData::IServerGameData(GameMode gameMode, std::vector<ServerTeamComposition> sides,
                                 UShortOption pointsLimitOverride, DurationOption timeLimitOverride,
                                 Option<PlayersInTeam> playersInTeamOverride)
    : gameMode_(gameMode),
      sides_(std::move(sides)),
      pointsLimitOverride_(pointsLimitOverride),
      timeLimitOverride_(timeLimitOverride),
      playersInTeam_(playersInTeamOverride.getOrElse(PlayersInTeam_::a(sides_.front().characterCount()))) {
    // Follows the order of `findIn`, side by side, so a search of this list and one of the
    // dictionaries meet the same entry first.
    for (const ServerTeamComposition& side : sides_) {
        for (const auto& [id, bot] : side.bots) botDifficulties_.emplace_back(id, bot.botDifficulty);
    }
}

// The cast has no check at run time. It rests on the number of sides: `TeamBased` gives the base
// two and `NonTeamBased` one, and a further kind would have to keep the two apart in
// `isTeamBased`.
const ServerGameData::TeamBased* IServerGameData::asTeamBased() const {
    return isTeamBased() ? static_cast<const ServerGameData::TeamBased*>(this) : nullptr;
}

const ServerGameData::NonTeamBased* IServerGameData::asNonTeamBased() const {
    return isTeamBased() ? nullptr : static_cast<const ServerGameData::NonTeamBased*>(this);
}

Participants<ServerPlayerData> IServerGameData::users() const {
    Participants<ServerPlayerData> all;
    for (const ServerTeamComposition& side : sides_) {
        for (const auto& [id, user] : side.users) all.emplace_back(id, &user);
    }
    return all;
}

Participants<ServerCharacterData> IServerGameData::characters() const {
    Participants<ServerCharacterData> all;
    for (const ServerTeamComposition& side : sides_) {
        for (const auto& entry : side.characters()) all.push_back(entry);
    }
    return all;
}

std::int32_t IServerGameData::userCount() const { return countIn(sides_, &ServerTeamComposition::users); }
std::int32_t IServerGameData::botCount() const { return countIn(sides_, &ServerTeamComposition::bots); }

const ServerPlayerData* IServerGameData::tryUser(QGuid id) const {
    return findIn(sides_, &ServerTeamComposition::users, id);
}

const ServerBotData* IServerGameData::tryBot(QGuid id) const {
    return findIn(sides_, &ServerTeamComposition::bots, id);
}

// Users of both sides are searched before any bot.
const ServerCharacterData* IServerGameData::tryCharacter(QGuid id) const {
    if (const ServerPlayerData* found = tryUser(id)) return found;
    return tryBot(id);
}

const ServerPlayerData& IServerGameData::user(QGuid id) const { return known(tryUser(id), id, "unknown user"); }
const ServerBotData& IServerGameData::bot(QGuid id) const { return known(tryBot(id), id, "unknown bot"); }

BotDifficulty IServerGameData::botDifficulty(QGuid id) const {
    // The list holds every bot, so an id missing here is no bot's, and `bot(id)` then throws the
    // usual exception.
    const auto found = std::ranges::find(botDifficulties_, id, &std::pair<QGuid, BotDifficulty>::first);
    return found != botDifficulties_.end() ? found->second : bot(id).botDifficulty;
}

const ServerCharacterData& IServerGameData::character(QGuid id) const {
    return known(tryCharacter(id), id, "unknown user and bot");
}

// One user alone qualifies in any mode, but one user with three bots does so only in the tutorial.
bool IServerGameData::useSinglePlayerUI() const {
    return userCount() == 1 && (botCount() == 0 || gameMode_ == GameMode::Tutorial);
}

// `edit` runs only for a known id and returns the replacement. Otherwise the caller gets this very
// object through `shared_from_this`, which requires that a `shared_ptr` already owns it.
IServerGameData::Ptr IServerGameData::editorModUser(
    QGuid id, const std::function<ServerPlayerData(const ServerPlayerData&)>& edit) const {
    const ServerPlayerData* found = tryUser(id);
    return found ? withSides(replacedIn(sides_, &ServerTeamComposition::users, id, edit(*found))) : shared_from_this();
}

IServerGameData::Ptr IServerGameData::editorModBot(
    QGuid id, const std::function<ServerBotData(const ServerBotData&)>& edit) const {
    const ServerBotData* found = tryBot(id);
    return found ? withSides(replacedIn(sides_, &ServerTeamComposition::bots, id, edit(*found))) : shared_from_this();
}

// Rewrites the values in the copied dictionaries and keeps their ids. The result is a new object
// even when there are no bots.
IServerGameData::Ptr IServerGameData::editorModAllBots(
    const std::function<ServerBotData(const ServerBotData&)>& edit) const {
    std::vector<ServerTeamComposition> sides = sides_;
    for (ServerTeamComposition& side : sides) {
        for (auto& entry : side.bots) entry.Value = edit(entry.Value);
    }
    return withSides(std::move(sides));
}

// Ends with a comma because both `ToString` methods put their sides directly after it.
std::string IServerGameData::settingsText() const {
    return format("gameMode: {0},pointsLimitOverride: {1},timeLimitOverride: {2},", gameMode_,
                  textOrNothing(pointsLimitOverride_), textOrNothing(timeLimitOverride_));
}

namespace ServerGameData {

TeamBased::TeamBased(TeamGameMode gameMode, ServerTeamComposition teamA, ServerTeamComposition teamB,
                     UShortOption pointsLimitOverride, DurationOption timeLimitOverride,
                     Option<PlayersInTeam> playersInTeamOverride)
    : IServerGameData(TeamGameModeExts::toGameMode(gameMode), {std::move(teamA), std::move(teamB)}, pointsLimitOverride,
                      timeLimitOverride, playersInTeamOverride) {}

// Sizes outside 2 to 4 go to the nearest end: 1 against 1 gives `_2`, 3 against 1 gives `_3`, and
// 5 against 4 gives `_4`.
TeamSize TeamBased::teamSize() const {
    const std::int32_t larger = std::max(teamA().characterCount(), teamB().characterCount());
    if (larger == 3) return TeamSize::_3;
    return larger < 3 ? TeamSize::_2 : TeamSize::_4;
}

std::string TeamBased::ToString() const {
    return format("TeamBased[{0}teamA: {1},teamB: {2}]", settingsText(), teamA(), teamB());
}

// Going through the constructor makes the derived members follow the edited sides. `sides` must
// hold team A's and then team B's.
IServerGameData::Ptr TeamBased::withSides(std::vector<ServerTeamComposition> sides) const {
    return std::make_shared<TeamBased>(teamGameMode(), std::move(sides[0]), std::move(sides[1]), pointsLimitOverride_,
                                       timeLimitOverride_);
}

NonTeamBased::NonTeamBased(NonTeamGameMode gameMode, ServerTeamComposition composition,
                           UShortOption pointsLimitOverride, DurationOption timeLimitOverride,
                           Option<PlayersInTeam> playersInTeamOverride)
    : IServerGameData(NonTeamGameModeExts::toGameMode(gameMode), {std::move(composition)}, pointsLimitOverride,
                      timeLimitOverride, playersInTeamOverride) {}

std::string NonTeamBased::ToString() const {
    return format("NonTeamBased[{0}composition: {1}]", settingsText(), composition());
}

// Uses only the first element, the single side that the constructor stored.
IServerGameData::Ptr NonTeamBased::withSides(std::vector<ServerTeamComposition> sides) const {
    return std::make_shared<NonTeamBased>(nonTeamGameMode(), std::move(sides[0]), pointsLimitOverride_,
                                          timeLimitOverride_);
}

} // namespace ServerGameData
} // namespace detrix
