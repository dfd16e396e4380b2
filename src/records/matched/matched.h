#pragma once

#include <variant>

#include "core/collections/immutable_list.h"
#include "core/data/forward.h"
#include "platform/lockstep/physics/map.h"
#include "records/base.h"
#include "sim/data/match/server_game_data.h"

namespace qel::lib {
class Config;
}

// The game server's description of a match. Reading it touches no asset, so any thread may; the conversions look
// weapons up in the installed database and give an error text for an unknown one.
namespace qel::replays::matched {

/// What users and bots both have. Weapons are guids.
struct CharacterData {
    SkinData skinnedCharacter;
    std::string name;
    TechnologyValues character;
    Dictionary<std::string, TechnologyValues> weapons;
    std::string startingWeapon;
    BotDifficulty botDifficulty;

    static const ConfigParser<CharacterData>& parser();
    Either<std::string, WeaponTechnologies> lookupWeaponTechsFromDB() const;
};

struct UserData {
    Bytes nonceHash;
    CharacterData characterData;
    Level level;
    IntOption pastSeasonFrame;
    MMR mmr;

    static const ConfigParser<UserData>& parser();
    Either<std::string, ServerPlayerData> toServer() const;
};

struct BotData {
    CharacterData characterData;
    IntOption pastSeasonFrame;
    MMR mmr;
    OverridenTechValues overridenTechValues;

    static const ConfigParser<BotData>& parser();
    static const ConfigParser<Option<BotData>>& optParser();
    static const ConfigParser<ImmutableArray<BotData>>& arrayParser();
    Either<std::string, ServerBotData> toServer() const;
};

struct TeamComposition {
    Dictionary<QGuid, UserData> users;
    Dictionary<QGuid, BotData> bots;

    static const ConfigParser<TeamComposition>& parser();
    Either<std::string, ServerTeamComposition> toServer() const;
};

struct GameModeWithTeams {
    struct GameModeNonTeamBased {
        NonTeamGameMode gameMode;
        TeamComposition team;
    };
    struct GameModeTeamBased {
        TeamGameMode gameMode;
        TeamComposition teamA;
        TeamComposition teamB;
    };

    std::variant<GameModeNonTeamBased, GameModeTeamBased> value;

    static const ConfigParser<GameModeWithTeams>& parser();

    auto match(auto&& onNonTeamBased, auto&& onTeamBased) const {
        if (const auto* teams = std::get_if<GameModeTeamBased>(&value)) return onTeamBased(*teams);
        return onNonTeamBased(std::get<GameModeNonTeamBased>(value));
    }
};

struct Matched {
    GameModeWithTeams gameModeWithTeams;
    /// The local player's.
    Nonce nonce;
    MapLink map;
    RngSeed rngSeed;
    UShortOption pointsLimitOverride;
    DurationOption timeLimitOverride;

    static const ConfigParser<Matched>& parser();
    static const ConfigParser<Matched, Config>& fromConfigParser();
    /// Throws what the parsers give as an error.
    static Matched readCfg(const Config& config);

    GameMode gameMode() const;
    std::int32_t users() const;
    Either<std::string, IServerGameData::Ptr> toServerData() const;
};

} // namespace qel::replays::matched
