#pragma once

#include "sim/state/signals/signals.h"
#include "sim/systems/modes/game_mode_system.h"

namespace detrix {

/// Two teams fight over one ball, which is held as a weapon and scores in the other team's gate.
class GameModeBombingRunSystem final : public GameModeSystem<BombingRunSettings>,
                                       public ISignalOnTriggerStaticCharacter,
                                       public ISignalCharacterDied,
                                       public ISignalItemDestroyed,
                                       public ISignalStartedDashing,
                                       public ISignalGhostModeEntered,
                                       public ISignalAssassinTeleported {
public:
    enum class BallState : uint8_t { NoBall, PickedUp, AsItem };
    QEL_NESTED_ENUM_NAMES(BallState, NoBall, PickedUp, AsItem)

    struct Ball {
        BallState state{};
        /// Set for `AsItem`.
        const Item* item = nullptr;
        /// Set for `PickedUp`.
        const Character* character = nullptr;
    };

    GameModeBombingRunSystem() : GameModeSystem(GameMode::BombingRun) {}

    static Ball ballState(const Frame& f, const BombingRunSettings& settings);

    void OnTriggerStaticCharacter(Frame& f, Character& character, StaticCollisionInfo info) override;
    void CharacterDied(Frame& f, Character& character) override;
    void ItemDestroyed(Frame& f, Item& item) override;
    void StartedDashing(Frame& f, Character& character, const CharacterAbilityDash& ability) override;
    void GhostModeEntered(Frame& f, Character& character, const CharacterAbilityGhost& ability) override;
    void AssassinTeleported(Frame& f, Character& character, const CharacterAbilityTeleport& ability) override;

private:
    void UpdateGameMode(Frame& f, const BombingRunSettings& settings) override;
    bool characterHasBall(const Frame& f, const Character& character) const;
    /// Puts a ball where its carrier stands; false for anyone else. The carrier's weapon is the caller's matter.
    bool dropBallIfOwned(Frame& f, const Character& character) const;
};

} // namespace detrix
