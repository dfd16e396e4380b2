/*
 * Reads a match description from a config and converts it to server game data, in two stages. The
 * `read` functions fill plain records through parsers built on first use, and leave weapons as
 * strings. `toServerData` then works down from mode to team to participant, resolves those strings
 * to weapon assets, and hands the first error up as a `Left` text, so a caller never gets a
 * partial result. `gameMode` and `users` answer from the records alone and need no weapon lookup.
 */
#include "records/matched/matched.h"

#include "core/json/collection_parsers.h"
#include "records/matched/parsers.h"
#include "records/weapon_lookup.h"

namespace qel::replays::matched {
namespace {

using NonTeamBased = GameModeWithTeams::GameModeNonTeamBased;
using TeamBased = GameModeWithTeams::GameModeTeamBased;

/// The parser of an object that `read` takes apart.
template <auto read>
const auto& objectParser() {
    // Each `read` function gets its own instantiation and so its own static, built at the first
    // call. Readers ask for nested parsers only when they run, so building this one does not
    // depend on the others being ready.
    static const auto& parser = immortal(Config::configParser().flatMapTry(read));
    return parser;
}

IntOption readPastSeasonFrame(const Config& c) { return c.get("pastSeasonFrame", Config::opt(Config::intParser())); }

CharacterData readCharacter(const Config& c) {
    // Values reach the fields by position, so their order must follow the record's declaration.
    // Braces evaluate from left to right, which also fixes the order in which the keys are read.
    // The same holds for the readers below.
    return {c.get("skinnedCharacter", Parsers::skinData()),
            c.getString("name"),
            c.get("characterTechnologies", Parsers::technologyValues()),
            c.get("weaponTechnologies", Config::dictParser(Config::stringParser(), Parsers::technologyValues())),
            c.getString("startingWeapon"),
            c.get("botDifficulty", BotDifficulty::parser())};
}

UserData readUser(const Config& c) {
    // `readCharacter` gets the same `c`: the character's keys lie beside the user's own, not in a
    // nested object. Bots are read the same way, but their rating has a different key.
    return {c.get("nonceHash", Parsers::base64ByteArray()), readCharacter(c), c.get("level", Level::parser()),
            readPastSeasonFrame(c), c.get("glicko.ranking", MMR::parser())};
}

BotData readBot(const Config& c) {
    return {readCharacter(c), readPastSeasonFrame(c), c.get("mmr", MMR::parser()),
            c.get("overridenTechValues", Parsers::overridenTechValues())};
}

TeamComposition readTeam(const Config& c) {
    return {c.get("users", Config::dictParser(Parsers::qGuid(), UserData::parser())),
            c.get("bots", Config::dictParser(Parsers::qGuid(), BotData::parser()))};
}

GameModeWithTeams readMode(const Config& c) {
    // The type is read first because it decides which keys are needed: "teamBased" takes `teamA`
    // and `teamB`, "nonTeamBased" a single `team`. The comparison is exact, so "TeamBased" is
    // rejected.
    const std::string type = c.getString("type");
    const auto team = [&](std::string_view key) { return c.get(key, TeamComposition::parser()); };
    if (type == "teamBased")
        return {TeamBased{c.get("gameMode", Parsers::teamGameMode()), team("teamA"), team("teamB")}};
    if (type == "nonTeamBased") return {NonTeamBased{c.get("gameMode", Parsers::nonTeamGameMode()), team("team")}};
    fail("Could not recognize GameModeWithTeams type '{0}'", type);
}

/// The part of a participant that users and bots share.
template <class Participant>
Either<std::string, Participant> toParticipant(const auto& entry, const char* missingWeapon) {
    const CharacterData& data = entry.characterData;
    const AssetRefRangedWeaponData weapon = findRangedWeapon(data.startingWeapon);
    // The prefix has to end in a space, as the weapon string is appended directly: a user with
    // "abc" gives "can't find starting weapon abc".
    if (weapon.isEmpty()) return missingWeapon + data.startingWeapon;
    // Runs the body only if every weapon in the technology table was found. What differs between
    // users and bots is added by the callers, each in its own `toServer`.
    return data.lookupWeaponTechsFromDB().mapRight([&](WeaponTechnologies technologies) {
        Participant participant;
        participant.skinnedCharacter = data.skinnedCharacter;
        participant.name = data.name;
        participant.startingWeapon = weapon;
        participant.weaponTechnologies = std::move(technologies);
        participant.characterTechnology = data.character;
        participant.botDifficulty = data.botDifficulty;
        participant.mmr = entry.mmr;
        participant.pastSeasonFrame = entry.pastSeasonFrame;
        return participant;
    });
}

template <class Participant, class Entry>
Either<std::string, Dictionary<QGuid, Participant>> allToServer(const Dictionary<QGuid, Entry>& entries) {
    Dictionary<QGuid, Participant> participants;
    for (const auto& [id, entry] : entries) {
        auto converted = entry.toServer();
        // The first failure ends the loop and drops the participants converted so far. No entries
        // at all is a success with an empty dictionary, so a team may lack users or bots.
        if (converted.isLeft()) return converted.unsafeGetLeft();
        participants.add(id, takeRight(converted));
    }
    return participants;
}

} // namespace

const ConfigParser<CharacterData>& CharacterData::parser() { return objectParser<readCharacter>(); }
const ConfigParser<UserData>& UserData::parser() { return objectParser<readUser>(); }
const ConfigParser<BotData>& BotData::parser() { return objectParser<readBot>(); }
const ConfigParser<TeamComposition>& TeamComposition::parser() { return objectParser<readTeam>(); }
const ConfigParser<GameModeWithTeams>& GameModeWithTeams::parser() { return objectParser<readMode>(); }
const ConfigParser<Matched>& Matched::parser() { return objectParser<readCfg>(); }

const ConfigParser<Option<BotData>>& BotData::optParser() {
    static const auto& optional = immortal(Config::opt(parser()));
    return optional;
}

const ConfigParser<ImmutableArray<BotData>>& BotData::arrayParser() {
    static const auto& array = immortal(Config::immutableArrayParser(parser()));
    return array;
}

const ConfigParser<Matched, Config>& Matched::fromConfigParser() {
    // Starts from a ready `Config`, and shares `readCfg` with `parser()` so that both accept the
    // same fields.
    static const auto& parser = immortal(Config::idParser<Config>().flatMapTry(readCfg));
    return parser;
}

Matched Matched::readCfg(const Config& c) {
    return {c.get("gameModeWithTeams", GameModeWithTeams::parser()),
            c.get("nonce", Parsers::nonce()),
            c.get("map", Parsers::mapLink()),
            c.get("rngSeed", RngSeed::parser()),
            c.get("pointsLimitOverride", Parsers::ushortNullable()),
            c.get("timeLimitOverride", Parsers::durationNullable())};
}

Either<std::string, WeaponTechnologies> CharacterData::lookupWeaponTechsFromDB() const {
    WeaponTechnologies technologies;
    for (const auto& [guid, values] : weapons) {
        const AssetRefRangedWeaponData weapon = findRangedWeapon(guid);
        // One unknown weapon rejects the whole participant, even if it is not the starting weapon.
        // An empty table passes and gives empty technologies.
        if (weapon.isEmpty()) return "Unknown weapon data asset " + guid + "!";
        technologies.add(weapon, values);
    }
    return technologies;
}

Either<std::string, ServerPlayerData> UserData::toServer() const {
    return toParticipant<ServerPlayerData>(*this, "can't find starting weapon ").mapRight([&](ServerPlayerData user) {
        // `toParticipant` has filled the shared fields by now; only those that a bot lacks remain
        // to be set.
        user.nonceHash = nonceHash;
        user.level = level;
        return user;
    });
}

Either<std::string, ServerBotData> BotData::toServer() const {
    return toParticipant<ServerBotData>(*this, "Can't find starting weapon ").mapRight([&](ServerBotData bot) {
        bot.overridenTechValues = overridenTechValues;
        return bot;
    });
}

Either<std::string, ServerTeamComposition> TeamComposition::toServer() const {
    // The first function supplies the second result and the other combines the two. Users come
    // first, so if a user and a bot are both wrong, the user's error is the one reported.
    return allToServer<ServerPlayerData>(users).flatMapRight(
        [&](const auto&) { return allToServer<ServerBotData>(bots); },
        [](const auto& allUsers, auto allBots) {
            return ServerTeamComposition{allUsers, std::move(allBots)};
        });
}

GameMode Matched::gameMode() const {
    // The handlers stand in the order non-team, then team, as in the other `match` calls here.
    // Each converts its own narrower mode type to the common `GameMode`.
    return gameModeWithTeams.match(
        [](const NonTeamBased& mode) { return NonTeamGameModeExts::toGameMode(mode.gameMode); },
        [](const TeamBased& mode) { return TeamGameModeExts::toGameMode(mode.gameMode); });
}

std::int32_t Matched::users() const {
    // Counts users only, not bots: 2 users in `teamA` and 3 in `teamB` give 5, however many bots
    // play.
    return static_cast<std::int32_t>(gameModeWithTeams.match(
        [](const NonTeamBased& mode) { return mode.team.users.size(); },
        [](const TeamBased& mode) { return mode.teamA.users.size() + mode.teamB.users.size(); }));
}

Either<std::string, IServerGameData::Ptr> Matched::toServerData() const {
    const auto withoutTeams = [&](const NonTeamBased& mode) {
        // The return type is spelled out because `match` needs one type from both branches.
        // Without it, each would yield an `Either` of a pointer to its own concrete class.
        return mode.team.toServer().mapRight([&](ServerTeamComposition team) -> IServerGameData::Ptr {
            return std::make_shared<ServerGameData::NonTeamBased>(mode.gameMode, std::move(team), pointsLimitOverride,
                                                                  timeLimitOverride);
        });
    };
    const auto withTeams = [&](const TeamBased& mode) {
        // `teamB` is converted only after `teamA` has succeeded, so an error in `teamA` hides any
        // in `teamB`. The limit overrides pass through as they were read.
        return mode.teamA.toServer().flatMapRight([&](const auto&) { return mode.teamB.toServer(); },
                                                  [&](const auto& teamA, const auto& teamB) -> IServerGameData::Ptr {
                                                      return std::make_shared<ServerGameData::TeamBased>(
                                                          mode.gameMode, teamA, teamB, pointsLimitOverride,
                                                          timeLimitOverride);
                                                  });
    };
    return gameModeWithTeams.match(withoutTeams, withTeams);
}

} // namespace qel::replays::matched
