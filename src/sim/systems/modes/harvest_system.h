/*
 * Declares the mode system for GameMode::Harvest, which is driven from two sides: the base class
 * hands it the HarvestSettings for set-up and for updates, and four signals tell it of a touched
 * item, a death, a ghost mode or a teleport as they happen.
 */
#pragma once

#include "sim/state/signals/signals.h"
#include "sim/systems/modes/game_mode_system.h"

namespace detrix {

/// Tokens appear at one point, and score for whoever carries them until they are dropped.
class GameModeHarvestSystem final : public GameModeSystem<HarvestSettings>,
                                    public ISignalCustomItemTouched,
                                    public ISignalCharacterDied,
                                    public ISignalGhostModeEntered,
                                    public ISignalAssassinTeleported {
public:
    GameModeHarvestSystem() : GameModeSystem(GameMode::Harvest) {}

    void CustomItemTouched(Frame& f, Character& character, Item& item) override;
    void CharacterDied(Frame& f, Character& character) override;
    void GhostModeEntered(Frame& f, Character& character, const CharacterAbilityGhost& ability) override;
    void AssassinTeleported(Frame& f, Character& character, const CharacterAbilityTeleport& ability) override;

private:
    // Private, since callers reach these two through the base class's virtual functions.
    void FirstOnEnableGameMode(Frame& f, const HarvestSettings& settings) override;
    void UpdateGameMode(Frame& f, const HarvestSettings& settings) override;
};

} // namespace detrix
