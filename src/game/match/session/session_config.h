#pragma once

#include "core/values/one_of.h"
#include "game/match/session/detrix_runner.h"
#include "game/match/session/loading_progress.h"
#include "progression/metagame/active_technologies.h"
#include "sim/data/match/runtime_player.h"

namespace qel::replays {
class ReplayDataProvider;
namespace ReplayParser {
struct Parsed;
}
} // namespace qel::replays

namespace game {

class GameConfigAsset;
class MapAsset;
namespace control {
class ReplayRecorder;
}

/// Not a replay and not recorded; a replay being played; or a match recorded by that recorder.
using ReplayType =
    OneOf<Unit, std::shared_ptr<qel::replays::ReplayDataProvider>, std::shared_ptr<control::ReplayRecorder>>;

/// A match that is running already, to be joined from its snapshot.
struct RunningFrame {
    std::int32_t frameNumber = 0;
    /// Compared by identity.
    std::shared_ptr<const Bytes> frameData;

    bool operator==(const RunningFrame&) const = default;
    std::int32_t GetHashCode() const;
    std::string ToString() const;
};

/// All that the client must know of a match before its simulation starts. Immutable; one serves one session.
class IDetrixSessionConfig {
public:
    using Ptr = std::shared_ptr<const IDetrixSessionConfig>;

    virtual ~IDetrixSessionConfig() = default;

    virtual Handle<MapAsset> map() const = 0;
    virtual const RuntimePlayer& localPlayer() const = 0;
    /// A new value, with new callbacks, on every read except for a replay.
    virtual DetrixRunner::StartParameters detrixStartParameters() const = 0;
    virtual const IServerGameData::Ptr& serverData() const = 0;
    virtual const IDetrixSessionLoadingProgress::Ptr& loadingProgress() const = 0;
    virtual bool online() const = 0;
    virtual const ReplayType& replayType() const = 0;
    virtual std::string ToString() const = 0;
};

/// A match that is simulated here or online, as opposed to a replay.
class NotReplay : public IDetrixSessionConfig {
public:
    virtual RngSeed rngSeed() const = 0;
    /// After an engine frame of over 0.2 s the match moves on by 1/60 s instead of catching up.
    virtual bool canPauseLocalSimulation() const = 0;
    virtual DeterministicGameMode deterministicGameMode() const = 0;
    virtual Option<RunningFrame> runningFrame() const = 0;

    DetrixRunner::StartParameters detrixStartParameters() const final;

    /// Developers' switches that the match starts with, in its runtime configuration, so that its replay and every
    /// peer see them. An online match has none.
    const detrix::DeveloperSwitches& developerSwitches() const { return developerSwitches_; }
    void setDeveloperSwitches(detrix::DeveloperSwitches switches) { developerSwitches_ = std::move(switches); }

private:
    detrix::DeveloperSwitches developerSwitches_;
};

/// A match simulated on this device alone: against bots, a tutorial, the playground or a test.
class Local final : public NotReplay {
public:
    Local(bool canPauseLocalSimulation, Handle<MapAsset> map, RuntimePlayer localPlayer,
          IServerGameData::Ptr serverData, RngSeed rngSeed, ReplayType replayType);
    Local(RngSeed rngSeed, bool canPauseLocalSimulation, Handle<MapAsset> map, RuntimePlayer localPlayer,
          IServerGameData::Ptr serverData, ReplayType replayType);

    RngSeed rngSeed() const override { return f_.rngSeed; }
    bool canPauseLocalSimulation() const override { return f_.canPauseLocalSimulation; }
    DeterministicGameMode deterministicGameMode() const override { return DeterministicGameMode::Local; }
    Option<RunningFrame> runningFrame() const override { return None; }
    Handle<MapAsset> map() const override { return f_.map; }
    const RuntimePlayer& localPlayer() const override { return f_.localPlayer; }
    const IServerGameData::Ptr& serverData() const override { return f_.serverData; }
    const IDetrixSessionLoadingProgress::Ptr& loadingProgress() const override { return f_.loadingProgress; }
    bool online() const override { return false; }
    const ReplayType& replayType() const override { return f_.replayType; }

    bool operator==(const Local& other) const { return f_ == other.f_; }
    std::int32_t GetHashCode() const { return f_.GetHashCode(); }
    std::string ToString() const override { return f_.ToString(); }

    /// A match against `bots` random bots, for tools and tests. `rng` decides all but the ids, ratings and nonce.
    /// Throws `InvalidOperationException` when the game configuration lacks characters or starting weapons, and
    /// `ArgumentException` for an unknown mode.
    static std::shared_ptr<Local> createRandomLocal(QGuid userId, Handle<MapAsset> map, GameMode gameMode,
                                                    std::int32_t bots, Option<CharacterDataLink> yourCharacter,
                                                    Option<RangedWeaponDataLink> yourStartingWeapon,
                                                    Option<std::shared_ptr<control::ReplayRecorder>> recorder, Rng rng,
                                                    bool sameCharacterForBots, bool onlyBots,
                                                    Option<BotDifficulty> teamABotDifficulty = None,
                                                    Option<BotDifficulty> teamBBotDifficulty = None,
                                                    Option<PlayersInTeam> playersPerTeamOverride = None);
    /// The tutorial's free play against three random bots.
    static std::shared_ptr<Local> createPlayground(Handle<MapAsset> map, QGuid userId, SkinData character,
                                                   std::string name, Level level, MMR mmr,
                                                   RangedWeaponDataLink startingWeapon,
                                                   std::shared_ptr<control::ReplayRecorder> recorder,
                                                   const ActiveTechnologies& technologies);
    static std::shared_ptr<Local> createTeacherTutorial(Handle<MapAsset> map, QGuid userId, SkinData character,
                                                        std::string name, Level level, MMR mmr,
                                                        RangedWeaponDataLink startingWeapon,
                                                        Option<ServerBotData> teacher,
                                                        std::shared_ptr<control::ReplayRecorder> recorder,
                                                        const ActiveTechnologies& technologies);
    static std::shared_ptr<Local> createTeamTutorial(Handle<MapAsset> map, QGuid userId, TeamGameMode gameMode,
                                                     SkinData character, std::string name, Level level, MMR mmr,
                                                     RangedWeaponDataLink startingWeapon,
                                                     const ActiveTechnologies& technologies,
                                                     std::vector<ServerBotData> playerTeamBots,
                                                     std::vector<ServerBotData> enemyBots,
                                                     std::shared_ptr<control::ReplayRecorder> recorder);
    static std::shared_ptr<Local> createNonTeamTutorial(Handle<MapAsset> map, QGuid userId, SkinData character,
                                                        std::string name, Level level, MMR mmr,
                                                        RangedWeaponDataLink startingWeapon,
                                                        const ActiveTechnologies& technologies,
                                                        NonTeamGameMode gameMode, std::vector<ServerBotData> bots,
                                                        std::shared_ptr<control::ReplayRecorder> recorder);

    /// A player with a fresh nonce of 16 random bytes.
    static RuntimePlayer runtimePlayerFromUserId(QGuid userId);
    static ServerPlayerData serverPlayerData(const RuntimePlayer& player, SkinData character, std::string name,
                                             Level level, MMR mmr, RangedWeaponDataLink startingWeapon,
                                             const ActiveTechnologies& technologies,
                                             Option<BotDifficulty> difficulty = None);
    /// Each under a new random id.
    static Dictionary<QGuid, ServerBotData> botDict(std::vector<ServerBotData> bots);
    /// Named "Bot {team} {n}", or "Bot {n}" without a team.
    static std::vector<ServerBotData> createRandomBots(const GameConfigAsset& gameConfig, const Rng& rng,
                                                       std::int32_t count, Option<Team> team, bool sameCharacterForBots,
                                                       Option<CharacterDataLink> yourCharacter,
                                                       BotDifficulty difficulty);
    /// The values of the first technology of every row, for every weapon of the configuration.
    static WeaponTechnologies weaponsTechs(const GameConfigAsset& gameConfig);
    /// The empty values for a character that the database lacks.
    static TechnologyValues characterTechs(const CharacterDataLink& character);
    /// Does not advance `rng`.
    static CharacterDataLink randomCharacter(const std::vector<CharacterDataLink>& characters, Rng rng);
    static SkinData unskinnedRandomCharacter(const std::vector<CharacterDataLink>& characters, Rng rng);
    static SkinData unskinnedCharacter(CharacterDataLink character) { return {std::move(character), {}}; }

private:
    struct Fields {
        RngSeed rngSeed;
        bool canPauseLocalSimulation = false;
        Handle<MapAsset> map;
        RuntimePlayer localPlayer;
        IServerGameData::Ptr serverData;
        IDetrixSessionLoadingProgress::Ptr loadingProgress;
        ReplayType replayType;
        // So that the text begins "Local(".
        using Local = Fields;
        QEL_RECORD(Local, rngSeed, canPauseLocalSimulation, map, localPlayer, serverData, loadingProgress, replayType)
    };

    Fields f_;
};

/// An online match in a room of the relay.
class Multiplayer final : public NotReplay {
public:
    /// Recorded by `inputRecorder`; shares loading progress through the relay room.
    Multiplayer(RngSeed rngSeed, Handle<MapAsset> map, RuntimePlayer localPlayer, Option<RunningFrame> runningFrame,
                IServerGameData::Ptr serverData, std::shared_ptr<control::ReplayRecorder> inputRecorder);
    Multiplayer(RngSeed rngSeed, Handle<MapAsset> map, RuntimePlayer localPlayer, Option<RunningFrame> runningFrame,
                IServerGameData::Ptr serverData, IDetrixSessionLoadingProgress::Ptr loadingProgress,
                ReplayType replayType);

    RngSeed rngSeed() const override { return f_.rngSeed; }
    bool canPauseLocalSimulation() const override { return false; }
    DeterministicGameMode deterministicGameMode() const override { return DeterministicGameMode::Multiplayer; }
    Option<RunningFrame> runningFrame() const override { return f_.runningFrame; }
    Handle<MapAsset> map() const override { return f_.map; }
    const RuntimePlayer& localPlayer() const override { return f_.localPlayer; }
    const IServerGameData::Ptr& serverData() const override { return f_.serverData; }
    const IDetrixSessionLoadingProgress::Ptr& loadingProgress() const override { return f_.loadingProgress; }
    bool online() const override { return true; }
    const ReplayType& replayType() const override { return f_.replayType; }

    bool operator==(const Multiplayer& other) const { return f_ == other.f_; }
    std::int32_t GetHashCode() const { return f_.GetHashCode(); }
    std::string ToString() const override { return f_.ToString(); }

private:
    struct Fields {
        RngSeed rngSeed;
        Handle<MapAsset> map;
        RuntimePlayer localPlayer;
        Option<RunningFrame> runningFrame;
        IServerGameData::Ptr serverData;
        IDetrixSessionLoadingProgress::Ptr loadingProgress;
        ReplayType replayType;
        using Multiplayer = Fields;
        QEL_RECORD(Multiplayer, rngSeed, map, localPlayer, runningFrame, serverData, loadingProgress, replayType)
    };

    Fields f_;
};

/// The playback of a recorded match.
class Replay final : public IDetrixSessionConfig {
public:
    /// Loads the asset database. Throws when the replay's map is not in it.
    explicit Replay(const qel::replays::ReplayParser::Parsed& parsed);

    const std::shared_ptr<qel::replays::ReplayDataProvider>& replayDataProvider() const { return provider_; }
    Handle<MapAsset> map() const override { return map_; }
    const RuntimePlayer& localPlayer() const override { return localPlayer_; }
    /// The same value, with the same callbacks, on every read.
    DetrixRunner::StartParameters detrixStartParameters() const override { return startParameters_; }
    const IServerGameData::Ptr& serverData() const override { return serverData_; }
    const IDetrixSessionLoadingProgress::Ptr& loadingProgress() const override { return loadingProgress_; }
    bool online() const override { return false; }
    const ReplayType& replayType() const override { return replayType_; }
    std::string ToString() const override;

private:
    std::shared_ptr<qel::replays::ReplayDataProvider> provider_;
    Handle<MapAsset> map_;
    RuntimePlayer localPlayer_;
    DetrixRunner::StartParameters startParameters_;
    IServerGameData::Ptr serverData_;
    IDetrixSessionLoadingProgress::Ptr loadingProgress_;
    ReplayType replayType_;
};

namespace DetrixSessionConfig {

bool isReplay(const IDetrixSessionConfig& config);
/// Recorded by the recorder when there is one.
ReplayType toOneOf(const Option<std::shared_ptr<control::ReplayRecorder>>& recorder);
/// The one session configuration of the process, which every session starts with and the runner writes into.
const std::shared_ptr<DeterministicSessionConfig>& deterministicConfig();
/// A private copy of the shipped configuration.
std::shared_ptr<DeterministicSessionConfig> loadDeterministicConfig();

} // namespace DetrixSessionConfig

namespace ServerGameDataExts {

/// Whether bots get icons of their own: in the tutorial, and in a match of one user with at most one bot.
bool showBotIcons(const IServerGameData& data);

} // namespace ServerGameDataExts
} // namespace game
