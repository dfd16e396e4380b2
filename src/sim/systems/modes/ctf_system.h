#pragma once

#include "sim/state/signals/signals.h"
#include "sim/systems/modes/game_mode_system.h"

namespace detrix {

/// Where the two flags are. A carried flag has no item.
struct CTFState {
    enum class FlagOwner : uint8_t { Character, SpawnPoint, DroppedItem };
    QEL_NESTED_ENUM_NAMES(FlagOwner, Character, SpawnPoint, DroppedItem)

    struct CTFFlagState {
        FlagOwner flagOwner{};
        FPVector2 position;
        /// Also null for a flag that is about to reappear at home.
        const Item* maybeFlagItem = nullptr;
        const Character* maybeFlagCharacter = nullptr;
    };

    CTFFlagState flagA, flagB;

    const CTFFlagState& flagStateFor(Team team) const { return team == Team::A ? flagA : flagB; }
};

/// A team scores by carrying the enemy's flag to its own gate while its own flag is at home.
class GameModeCTFSystem final : public GameModeSystem<CaptureTheFlagSettings>,
                                public ISignalCustomItemTouched,
                                public ISignalOnTriggerStaticCharacter,
                                public ISignalCharacterDied,
                                public ISignalGhostModeEntered,
                                public ISignalAssassinTeleported {
public:
    GameModeCTFSystem() : GameModeSystem(GameMode::CaptureTheFlag) {}

    static CTFState ctfState(const Frame& f, const CaptureTheFlagSettings& settings);

    void CustomItemTouched(Frame& f, Character& character, Item& item) override;
    void OnTriggerStaticCharacter(Frame& f, Character& character, StaticCollisionInfo info) override;
    void CharacterDied(Frame& f, Character& character) override;
    void GhostModeEntered(Frame& f, Character& character, const CharacterAbilityGhost& ability) override;
    void AssassinTeleported(Frame& f, Character& character, const CharacterAbilityTeleport& ability) override;

private:
    void UpdateGameMode(Frame& f, const CaptureTheFlagSettings& settings) override;
    void dropFlagIfOwn(Frame& f, const Character& character) const;
};

} // namespace detrix
