#pragma once

#include <functional>
#include <memory>

#include "core/collections/dictionary.h"
#include "sim/data/match/match_values.h"
#include "sim/data/match/overriden_tech_values.h"
#include "sim/data/match/technology_values.h"
#include "sim/values/game_mode.h"

namespace detrix {

using WeaponTechnologies = Dictionary<AssetRefRangedWeaponData, TechnologyValues>;

template <class Entry>
using Participants = std::vector<std::pair<QGuid, const Entry*>>;

/// What the rules need to know of one participant.
struct ServerCharacterData {
    SkinData skinnedCharacter;
    std::string name;
    AssetRefRangedWeaponData startingWeapon;
    WeaponTechnologies weaponTechnologies;
    TechnologyValues characterTechnology;
    /// For a user, that of the bot which stands in while the user is away.
    BotDifficulty botDifficulty;
    MMR mmr;
    /// Only for the client to show.
    IntOption pastSeasonFrame;

    virtual ~ServerCharacterData() = default;
    virtual std::int32_t userVisibleLevel() const = 0;
};

struct ServerPlayerData final : ServerCharacterData {
    /// The SHA-256 digest of the nonce with which the user will join.
    Bytes nonceHash;
    Level level;

    std::int32_t userVisibleLevel() const override { return level; }

    /// Omitted weapon technologies are kept, but an omitted character technology becomes the empty one.
    ServerPlayerData copy(const Option<TechnologyValues>& maybeCharacterTechnology = None,
                          const Option<WeaponTechnologies>& maybeWeaponTechnologies = None) const;
    std::string ToString() const;
};

struct ServerBotData final : ServerCharacterData {
    OverridenTechValues overridenTechValues;

    std::int32_t userVisibleLevel() const override { return botDifficulty; }

    ServerBotData copy(Option<BotDifficulty> difficulty = None) const;
    std::string ToString() const;
};

/// One side. Every peer must add the participants in the same order, for that is the order in which they spawn.
struct ServerTeamComposition {
    Dictionary<QGuid, ServerPlayerData> users;
    Dictionary<QGuid, ServerBotData> bots;

    std::int32_t characterCount() const { return static_cast<std::int32_t>(users.size() + bots.size()); }
    /// The users, then the bots.
    Participants<ServerCharacterData> characters() const;

    ServerTeamComposition withUser(QGuid id, ServerPlayerData user) const;
    ServerTeamComposition withBot(QGuid id, ServerBotData bot) const;
    ServerTeamComposition withBots(Dictionary<QGuid, ServerBotData> newBots) const {
        return {users, std::move(newBots)};
    }

    std::string ToString() const;
};

namespace ServerGameData {
using TeamSize = detrix::TeamSize;
class TeamBased;
class NonTeamBased;
} // namespace ServerGameData

/// Who plays a match, on which side and under which limits. Immutable; make one of the two kinds with `make_shared`.
class IServerGameData : public std::enable_shared_from_this<IServerGameData> {
public:
    using Ptr = std::shared_ptr<const IServerGameData>;

    virtual ~IServerGameData() = default;

    GameMode gameMode() const { return gameMode_; }
    PlayersInTeam playersInTeam() const { return playersInTeam_; }
    /// Takes the place of the map's limit; 0 is no limit.
    UShortOption pointsLimitOverride() const { return pointsLimitOverride_; }
    /// Takes the place of the map's limit; 0 or less is no limit.
    DurationOption timeLimitOverride() const { return timeLimitOverride_; }

    bool isTeamBased() const { return sides_.size() == 2; }
    /// Null for the other kind.
    const ServerGameData::TeamBased* asTeamBased() const;
    const ServerGameData::NonTeamBased* asNonTeamBased() const;

    /// Team A's before team B's.
    Participants<ServerPlayerData> users() const;
    Participants<ServerCharacterData> characters() const;
    std::int32_t userCount() const;
    std::int32_t botCount() const;

    /// Null for an id that is not of this kind of participant.
    const ServerPlayerData* tryUser(QGuid id) const;
    const ServerBotData* tryBot(QGuid id) const;
    const ServerCharacterData* tryCharacter(QGuid id) const;
    /// As the three above, but throwing.
    const ServerPlayerData& user(QGuid id) const;
    const ServerBotData& bot(QGuid id) const;
    const ServerCharacterData& character(QGuid id) const;
    /// That of `bot(id)`, which a step asks for often.
    BotDifficulty botDifficulty(QGuid id) const;

    bool useSinglePlayerUI() const;

    /// For developer tools: an edited copy, which forgets an override of `playersInTeam`. For an unknown id, this one.
    Ptr editorModUser(QGuid id, const std::function<ServerPlayerData(const ServerPlayerData&)>& edit) const;
    Ptr editorModBot(QGuid id, const std::function<ServerBotData(const ServerBotData&)>& edit) const;
    Ptr editorModAllBots(const std::function<ServerBotData(const ServerBotData&)>& edit) const;

    virtual std::string ToString() const = 0;

private:
    friend ServerGameData::TeamBased;
    friend ServerGameData::NonTeamBased;

    IServerGameData(GameMode gameMode, std::vector<ServerTeamComposition> sides, UShortOption pointsLimitOverride,
                    DurationOption timeLimitOverride, Option<PlayersInTeam> playersInTeamOverride);

    virtual Ptr withSides(std::vector<ServerTeamComposition> sides) const = 0;
    std::string settingsText() const;

    GameMode gameMode_;
    std::vector<ServerTeamComposition> sides_;
    UShortOption pointsLimitOverride_;
    DurationOption timeLimitOverride_;
    PlayersInTeam playersInTeam_;
    /// Of every bot, in the order of `tryBot`'s search: a few, searched in turn faster than their ids are hashed.
    std::vector<std::pair<QGuid, BotDifficulty>> botDifficulties_;
};

namespace ServerGameData {

class TeamBased final : public IServerGameData {
public:
    /// Without an override, team A's size alone decides `playersInTeam`.
    TeamBased(TeamGameMode gameMode, ServerTeamComposition teamA, ServerTeamComposition teamB,
              UShortOption pointsLimitOverride = None, DurationOption timeLimitOverride = None,
              Option<PlayersInTeam> playersInTeamOverride = None);

    TeamGameMode teamGameMode() const { return GameModeExts::toTeamGameMode(gameMode_).get(); }
    const ServerTeamComposition& teamA() const { return sides_[0]; }
    const ServerTeamComposition& teamB() const { return sides_[1]; }
    /// That of the larger team.
    TeamSize teamSize() const;

    std::string ToString() const override;

private:
    Ptr withSides(std::vector<ServerTeamComposition> sides) const override;
};

class NonTeamBased final : public IServerGameData {
public:
    NonTeamBased(NonTeamGameMode gameMode, ServerTeamComposition composition, UShortOption pointsLimitOverride = None,
                 DurationOption timeLimitOverride = None, Option<PlayersInTeam> playersInTeamOverride = None);

    NonTeamGameMode nonTeamGameMode() const { return GameModeExts::toNonTeamGameMode(gameMode_).get(); }
    const ServerTeamComposition& composition() const { return sides_[0]; }

    std::string ToString() const override;

private:
    Ptr withSides(std::vector<ServerTeamComposition> sides) const override;
};

auto fold(const IServerGameData& data, auto&& onTeamBased, auto&& onNonTeamBased) {
    if (const TeamBased* teams = data.asTeamBased()) return onTeamBased(*teams);
    return onNonTeamBased(*data.asNonTeamBased());
}

} // namespace ServerGameData

} // namespace detrix
