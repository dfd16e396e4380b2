#pragma once

#include "sim/data/assets/game_config.h"
#include "sim/data/map/mode_settings.h"
#include "sim/systems/game_system_base.h"

namespace detrix {

/// The characters of each team around a point.
struct TeamsNearby {
    std::vector<Character*> teamA, teamB;

    TeamsNearby();

    const std::vector<Character*>& of(Team team) const { return team == Team::A ? teamA : teamB; }
    int32_t count(Team team) const { return static_cast<int32_t>(of(team).size()); }
};

/// What all modes share: only the system of the match's mode stays enabled, ends the match and then slows it down.
class GameModeSystemBase : public GameSystemBase {
public:
    explicit GameModeSystemBase(GameMode gameMode) : gameMode_(gameMode) {}

    GameMode gameMode() const { return gameMode_; }

    void FirstOnEnable(Frame& f) final;
    void GameUpdate(Frame& f) final;
    void GameControllerInitialized(Frame& f) override;

    /// `updateSpawnState`, then `respawns`.
    static void simpleUpdate(Frame& f, Duration respawnTime);
    static void updateSpawnState(Frame& f);
    static void respawns(Frame& f, Duration respawnTime);
    static void respawnPlayer(Frame& f, Character& character);
    static bool pointLimitReached(const Frame& f, int32_t score);

    /// Replaces what `nearby` holds.
    static void calculateTeamCounts(Frame& f, FPVector2 position, FP radius, TeamsNearby& nearby);
    /// The team with more characters at the payload.
    static Option<Team> payloadOwningTeam(const Frame& f);
    static Option<Team> payloadOwningTeam(int32_t teamACount, int32_t teamBCount);
    /// Positive where team A has the majority.
    static FP calculatePayloadSpeed(int32_t teamACount, int32_t teamBCount, const GameConfig::PointDetection& settings);

protected:
    /// For a majority of `difference`, with its sign: `forOne`, and `forEachFurther` for every character beyond that.
    static FP majorityRate(int32_t difference, FP forOne, FP forEachFurther);

    /// By default: time is up, someone leads in overtime, or the points limit is reached.
    virtual bool checkIfMatchEnds(Frame& f);
    /// Throws where the map does not support the mode.
    const GameModeSettings& commonModeData(const Frame& f) const;

private:
    virtual void startMode(Frame& f) = 0;
    virtual void updateMode(Frame& f) = 0;

    GameMode gameMode_;
};

/// The base of the mode whose map settings are `Settings`.
template <class Settings>
class GameModeSystem : public GameModeSystemBase {
protected:
    using GameModeSystemBase::GameModeSystemBase;

    const Settings& modeData(const Frame& f) const { return static_cast<const Settings&>(commonModeData(f)); }

    virtual void FirstOnEnableGameMode(Frame&, const Settings&) {}
    /// In every step, also after the match has ended.
    virtual void UpdateGameMode(Frame& f, const Settings& settings) = 0;

private:
    void startMode(Frame& f) final { FirstOnEnableGameMode(f, modeData(f)); }
    void updateMode(Frame& f) final { UpdateGameMode(f, modeData(f)); }
};

} // namespace detrix
