#pragma once

#include "sim/data/map/mode_settings.h"
#include "sim/systems/game_system_base.h"

namespace detrix {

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

protected:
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
