/*
 * Puts together what a match on this device needs: the map, a seed, the local player, the data of
 * the user and the bots, and the replay choice. The factories that build a session make the local
 * player first, store its nonce hash in the user's data, give the bots random ids, and move the
 * player into the session last. Random matches and the playground draw their bots from the map's
 * game configuration, while the other tutorials take them from the caller.
 */
#include <algorithm>

#include "core/exts/list_exts.h"
#include "game/match/session/session_config.h"
#include "platform/lockstep/physics/map.h"
#include "progression/data/assets/game_config_asset.h"
#include "progression/data/assets/map_asset.h"
#include "progression/data/database/kestrum_db.h"
#include "sim/data/assets/character_data.h"
#include "sim/data/assets/game_config.h"
#include "sim/data/assets/weapon_data.h"
#include "sim/data/map/map_extra_data.h"

namespace game {
namespace {

/// What a participant without a difficulty of its own gets.
constexpr BotDifficulty noDifficulty{0xFFFF};

// Goes from the map's settings to its extra data and from there, by guid, to the configuration in
// the database. A missing piece throws, so callers need no null check. The plain reference does
// not keep the asset alive.
const GameConfigAsset& gameConfigOf(const MapAsset& map) {
    const auto* extras = assetCast<MapExtraData>(map.Settings().userAsset.instance());
    if (!extras) fail<InvalidOperationException>("The map '{0}' has no extra data.", map.name());
    const auto config = KestrumDB::FindAsset<GameConfigAsset>(extras->kestrumConfigureable.gameConfig.guid);
    if (!config)
        fail<InvalidOperationException>("The game configuration '{0}' is not in the database.",
                                        extras->kestrumConfigureable.gameConfig);
    return *config;
}

// Skips null entries and throws when nothing remains, so callers can pick from the result without
// checking for an empty list.
std::vector<CharacterDataLink> charactersOf(const GameConfigAsset& config) {
    std::vector<CharacterDataLink> links;
    for (const auto& character : config.charactersData.characters) {
        if (character) links.emplace_back(&character->Settings());
    }
    if (links.empty()) fail<InvalidOperationException>("Can't locate at least one {0}!", "CharacterDataAsset");
    return links;
}

std::vector<RangedWeaponDataLink> startingWeaponsOf(const GameConfigAsset& config) {
    std::vector<RangedWeaponDataLink> links;
    for (const auto& weapon : config.weapons.startingWeapons) {
        if (weapon) links.emplace_back(&weapon->Settings());
    }
    if (links.empty()) fail<InvalidOperationException>("Can't locate at least one starting weapon!");
    return links;
}

RangedWeaponDataLink randomStartingWeapon(const GameConfigAsset& config, Rng& rng) {
    const auto weapons = startingWeaponsOf(config);
    // `get` relies on `startingWeaponsOf` having thrown for an empty list. The generator comes by
    // reference, so the pick moves the caller's on.
    return Extensions::IListExts::random(weapons, rng).get();
}

} // namespace

// Each call draws a new nonce. A factory must call this once and use the same player for the nonce
// hash and for the session, or the two would not match.
RuntimePlayer Local::runtimePlayerFromUserId(QGuid userId) { return {userId, Nonce::random()}; }

// Only the hash of the nonce goes into the data. A missing difficulty is stored as `noDifficulty`,
// and fields not set here, such as `pastSeasonFrame`, keep their defaults.
ServerPlayerData Local::serverPlayerData(const RuntimePlayer& player, SkinData character, std::string name, Level level,
                                         MMR mmr, RangedWeaponDataLink startingWeapon,
                                         const ActiveTechnologies& technologies, Option<BotDifficulty> difficulty) {
    ServerPlayerData data;
    data.nonceHash = player.nonce.hash();
    data.skinnedCharacter = std::move(character);
    data.name = std::move(name);
    data.level = level;
    data.weaponTechnologies = technologies.weapon;
    data.characterTechnology = technologies.character;
    data.startingWeapon = startingWeapon;
    data.botDifficulty = difficulty.getOrElse(noDifficulty);
    data.mmr = mmr;
    return data;
}

// The ids are new on each call, so nothing can count on a bot keeping its id from one match to the
// next.
Dictionary<QGuid, ServerBotData> Local::botDict(std::vector<ServerBotData> bots) {
    Dictionary<QGuid, ServerBotData> dictionary;
    for (ServerBotData& bot : bots) dictionary.add(QGuid::random(), std::move(bot));
    return dictionary;
}

// Covers all weapons of the configuration, not just the starting ones.
WeaponTechnologies Local::weaponsTechs(const GameConfigAsset& gameConfig) {
    WeaponTechnologies techs;
    for (const auto& weapon : gameConfig.weapons.allWeapons()) {
        if (weapon) techs.set(&weapon->Settings(), weapon->technologies.defaultTechs().values());
    }
    return techs;
}

// A character that is not in the database gets empty technologies, whereas a missing configuration
// in `gameConfigOf` throws.
TechnologyValues Local::characterTechs(const CharacterDataLink& character) {
    const auto asset = KestrumDB::FindAsset<CharacterDataAsset>(character.guid);
    return asset ? asset->technologies.defaultTechs().values() : TechnologyValues::empty;
}

// The list must not be empty, because the pick is unwrapped at once. The generator is a copy, so
// the caller's own does not move.
CharacterDataLink Local::randomCharacter(const std::vector<CharacterDataLink>& characters, Rng rng) {
    return Extensions::IListExts::random(characters, rng).get();
}

SkinData Local::unskinnedRandomCharacter(const std::vector<CharacterDataLink>& characters, Rng rng) {
    return unskinnedCharacter(randomCharacter(characters, rng));
}

// A count of zero gives an empty list without looking at the configuration. The bots share a
// character only with both `sameCharacterForBots` and `yourCharacter`; otherwise each draws one.
// `MMR::random()` takes no generator, so `rng` does not determine the ratings.
std::vector<ServerBotData> Local::createRandomBots(const GameConfigAsset& gameConfig, const Rng& rng,
                                                   std::int32_t count, Option<Team> team, bool sameCharacterForBots,
                                                   Option<CharacterDataLink> yourCharacter, BotDifficulty difficulty) {
    Rng generator = rng;
    std::vector<ServerBotData> bots;
    for (std::int32_t i = 0; i < count; ++i) {
        const auto characters = charactersOf(gameConfig);
        startingWeaponsOf(gameConfig);
        const CharacterDataLink character =
            sameCharacterForBots && yourCharacter ? yourCharacter.get() : randomCharacter(characters, generator);
        ServerBotData bot;
        // Numbers start at 1 in each call, so in a team match the team in the name tells the first
        // bots of both sides apart.
        bot.name = team ? format("Bot {0} {1}", team.get(), i + 1) : format("Bot {0}", i + 1);
        bot.skinnedCharacter = unskinnedCharacter(character);
        // This pick moves `generator` on for the next bot, since `randomCharacter` works on a
        // copy. Without it the bots would all draw the same character.
        bot.startingWeapon = randomStartingWeapon(gameConfig, generator);
        bot.weaponTechnologies = weaponsTechs(gameConfig);
        bot.characterTechnology = characterTechs(character);
        bot.botDifficulty = difficulty;
        bot.mmr = MMR::random();
        bot.overridenTechValues = OverridenTechValues::zero();
        bots.push_back(std::move(bot));
    }
    return bots;
}

// Draws from `rng` in a fixed order: character, rating, weapon, past season frame, bots, seed.
// Adding or moving a draw can change the outcome of those after it. The two difficulties apply to
// team modes; in other modes the bots get `noDifficulty`.
std::shared_ptr<Local> Local::createRandomLocal(
    QGuid userId, Handle<MapAsset> map, GameMode gameMode, std::int32_t bots, Option<CharacterDataLink> yourCharacter,
    Option<RangedWeaponDataLink> yourStartingWeapon, Option<std::shared_ptr<control::ReplayRecorder>> recorder, Rng rng,
    bool sameCharacterForBots, bool onlyBots, Option<BotDifficulty> teamABotDifficulty,
    Option<BotDifficulty> teamBBotDifficulty, Option<PlayersInTeam> playersPerTeamOverride) {
    RuntimePlayer localPlayer = runtimePlayerFromUserId(userId);
    // Has to come before the asset lookups in `gameConfigOf` and `characterTechs`.
    KestrumDB::Init();
    if (!map) fail<ArgumentException>("A local match needs a map.");
    const GameConfigAsset& gameConfig = gameConfigOf(*map);
    const auto characters = charactersOf(gameConfig);
    // Called for its check alone: a configuration without starting weapons fails here, even if the
    // user brings a weapon and there are no bots.
    startingWeaponsOf(gameConfig);

    const SkinData character =
        yourCharacter ? unskinnedCharacter(yourCharacter.get()) : unskinnedRandomCharacter(characters, rng);
    ServerPlayerData user;
    user.nonceHash = localPlayer.nonce.hash();
    user.level = Level(0);
    user.mmr = MMR{rng.nextIntInRange(0, 3000, rng)};
    user.weaponTechnologies = weaponsTechs(gameConfig);
    user.characterTechnology = characterTechs(character.character);
    user.startingWeapon = yourStartingWeapon ? yourStartingWeapon.get() : randomStartingWeapon(gameConfig, rng);
    user.botDifficulty = noDifficulty;
    user.pastSeasonFrame = some(rng.nextIntInRange(0, 6, rng));
    user.skinnedCharacter = character;
    user.name = "You";

    Dictionary<QGuid, ServerPlayerData> users;
    // With `onlyBots` the user's draws have still been made, so the bots do not change with this
    // flag. The local player still goes to the session, but has no entry in the server data.
    if (!onlyBots) users.add(userId, user);

    IServerGameData::Ptr serverData;
    if (const Option<TeamGameMode> teamMode = GameModeExts::toTeamGameMode(gameMode)) {
        // The player's team gets the fewer bots.
        const std::int32_t teamB = bots % 2 == 0 ? bots / 2 : (bots + 1) / 2;
        // Five bots give B (5 + 1) / 2 = 3 and A 2, so the user makes it three against three. Four
        // give 2 and 2, which puts the user's team one ahead.
        const std::int32_t teamA = bots - teamB;
        const auto botsA = createRandomBots(gameConfig, rng, teamA, some(Team::A), sameCharacterForBots,
                                            some(character.character), teamABotDifficulty.getOrElse(noDifficulty));
        const auto botsB = createRandomBots(gameConfig, rng, teamB, some(Team::B), sameCharacterForBots,
                                            some(character.character), teamBBotDifficulty.getOrElse(noDifficulty));
        serverData = std::make_shared<ServerGameData::TeamBased>(
            teamMode.get(), ServerTeamComposition{users, botDict(botsA)}, ServerTeamComposition{{}, botDict(botsB)},
            None, None, playersPerTeamOverride);
    } else if (const Option<NonTeamGameMode> nonTeamMode = GameModeExts::toNonTeamGameMode(gameMode)) {
        const auto all = createRandomBots(gameConfig, rng, bots, None, sameCharacterForBots, some(character.character),
                                          noDifficulty);
        serverData = std::make_shared<ServerGameData::NonTeamBased>(
            nonTeamMode.get(), ServerTeamComposition{users, botDict(all)}, None, None, playersPerTeamOverride);
    } else {
        // Reached when neither conversion accepts the mode, so `serverData` is set from here on.
        fail<ArgumentException>("Unknown game mode {0}", gameMode);
    }
    const RngSeed rngSeed{rng.nextInt(rng)};
    return std::make_shared<Local>(rngSeed, true, map, std::move(localPlayer), std::move(serverData),
                                   DetrixSessionConfig::toOneOf(recorder));
}

// Puts the user and the given bots into one composition. No configuration is read, so the bots
// must arrive complete, with weapon, technologies and difficulty.
std::shared_ptr<Local> Local::createNonTeamTutorial(Handle<MapAsset> map, QGuid userId, SkinData character,
                                                    std::string name, Level level, MMR mmr,
                                                    RangedWeaponDataLink startingWeapon,
                                                    const ActiveTechnologies& technologies, NonTeamGameMode gameMode,
                                                    std::vector<ServerBotData> bots,
                                                    std::shared_ptr<control::ReplayRecorder> recorder) {
    RuntimePlayer localPlayer = runtimePlayerFromUserId(userId);
    Dictionary<QGuid, ServerPlayerData> users;
    users.add(userId, serverPlayerData(localPlayer, std::move(character), std::move(name), level, mmr, startingWeapon,
                                       technologies));
    auto serverData = std::make_shared<ServerGameData::NonTeamBased>(
        gameMode, ServerTeamComposition{std::move(users), botDict(std::move(bots))});
    return std::make_shared<Local>(RngSeed::random(Rng::now()), true, map, std::move(localPlayer),
                                   std::move(serverData), ReplayType::of<ReplayType::Choice::C>(std::move(recorder)));
}

std::shared_ptr<Local> Local::createTeacherTutorial(Handle<MapAsset> map, QGuid userId, SkinData character,
                                                    std::string name, Level level, MMR mmr,
                                                    RangedWeaponDataLink startingWeapon, Option<ServerBotData> teacher,
                                                    std::shared_ptr<control::ReplayRecorder> recorder,
                                                    const ActiveTechnologies& technologies) {
    std::vector<ServerBotData> bots;
    if (teacher) bots.push_back(teacher.get());
    return createNonTeamTutorial(map, userId, std::move(character), std::move(name), level, mmr, startingWeapon,
                                 technologies, NonTeamGameMode::Tutorial, std::move(bots), std::move(recorder));
}

std::shared_ptr<Local> Local::createPlayground(Handle<MapAsset> map, QGuid userId, SkinData character, std::string name,
                                               Level level, MMR mmr, RangedWeaponDataLink startingWeapon,
                                               std::shared_ptr<control::ReplayRecorder> recorder,
                                               const ActiveTechnologies& technologies) {
    if (!map) fail<ArgumentException>("The playground needs a map.");
    // Three bots without a team, named Bot 1 to Bot 3, each with a character drawn for it.
    auto bots = createRandomBots(gameConfigOf(*map), Rng::now(), 3, None, false, None, noDifficulty);
    return createNonTeamTutorial(map, userId, std::move(character), std::move(name), level, mmr, startingWeapon,
                                 technologies, NonTeamGameMode::Tutorial, std::move(bots), std::move(recorder));
}

// The user joins `playerTeamBots` in the first composition, and `enemyBots` fill the second. The
// lists are used as they are: their sizes are not compared, and either can be empty.
std::shared_ptr<Local> Local::createTeamTutorial(Handle<MapAsset> map, QGuid userId, TeamGameMode gameMode,
                                                 SkinData character, std::string name, Level level, MMR mmr,
                                                 RangedWeaponDataLink startingWeapon,
                                                 const ActiveTechnologies& technologies,
                                                 std::vector<ServerBotData> playerTeamBots,
                                                 std::vector<ServerBotData> enemyBots,
                                                 std::shared_ptr<control::ReplayRecorder> recorder) {
    RuntimePlayer localPlayer = runtimePlayerFromUserId(userId);
    Dictionary<QGuid, ServerPlayerData> users;
    users.add(userId, serverPlayerData(localPlayer, std::move(character), std::move(name), level, mmr, startingWeapon,
                                       technologies));
    auto serverData = std::make_shared<ServerGameData::TeamBased>(
        gameMode, ServerTeamComposition{std::move(users), botDict(std::move(playerTeamBots))},
        ServerTeamComposition{{}, botDict(std::move(enemyBots))});
    return std::make_shared<Local>(RngSeed::random(Rng::now()), true, map, std::move(localPlayer),
                                   std::move(serverData), ReplayType::of<ReplayType::Choice::C>(std::move(recorder)));
}

} // namespace game
