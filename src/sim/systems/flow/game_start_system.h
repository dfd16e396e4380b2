#pragma once

#include "sim/state/signals/signals.h"
#include "sim/systems/game_system_base.h"

namespace detrix {

/// Opens a match: puts the characters on the map, enables all systems, ties each player whose join data is valid to
/// that user's character, and waits for all of them or the time-out. From then on it advances the game clock.
class GameStartSystem final : public GameSystemBase, public ISignalOnPlayerDataSet, public ISignalCommandArrived {
public:
    bool StartEnabled() const override { return true; }
    void OnInit(Frame& f) override;
    void GameUpdate(Frame& f) override;
    void OnPlayerDataSet(Frame& f, int32_t player) override;
    void CommandArrived(Frame& f, int32_t player, const Command& command) override;

    static void spawnCharacters(Frame& f, const IServerGameData& match);
};

} // namespace detrix
