#pragma once

#include "sim/state/signals/signals.h"
#include "sim/systems/modes/game_mode_system.h"

namespace detrix {

/// Everyone for themselves; the score is the kill count, and killing oneself costs a kill.
class GameModeDeathMatchSystem final : public GameModeSystem<DeathmatchSettings>, public ISignalCharacterKilled {
public:
    GameModeDeathMatchSystem() : GameModeSystem(GameMode::Deathmatch) {}

    void CharacterKilled(Frame& f, Character& killer, Character& victim) override;

private:
    void UpdateGameMode(Frame& f, const DeathmatchSettings& settings) override;
};

/// A team gains a point for each enemy killed, and loses one for each friend.
class GameModeTDMSystem final : public GameModeSystem<TeamDeathMatchSettings>, public ISignalCharacterKilled {
public:
    GameModeTDMSystem() : GameModeSystem(GameMode::TeamDeathmatch) {}

    void CharacterKilled(Frame& f, Character& killer, Character& victim) override;

private:
    void UpdateGameMode(Frame& f, const TeamDeathMatchSettings& settings) override;
};

} // namespace detrix
