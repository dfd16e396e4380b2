#pragma once

#include <vector>

#include "sim/data/assets/damage_data.h"
#include "sim/state/records/ability_state.h"
#include "sim/state/signals/signals.h"
#include "sim/systems/game_system_base.h"

namespace detrix {

class WeaponSystem;

/// Starts, runs, cancels and ends every character's ability. Each kind with work of its own has a file in this folder.
class CharacterAbilitySystem final : public GameSystemBase,
                                     public ISignalCharacterKilled,
                                     public ISignalMobKilled,
                                     public ISignalStartedDashing {
public:
    explicit CharacterAbilitySystem(WeaponSystem& weapons);

    void GameUpdate(Frame& f) override;

    void CharacterKilled(Frame& f, Character& killer, Character& victim) override;
    void MobKilled(Frame& f, Character& killer, Mob& victim) override;
    void StartedDashing(Frame& f, Character& character, const CharacterAbilityDash& dash) override;

    /// The weakest enemy in reach; characters go before mobs of the same health.
    static Option<AbilityTarget> leastHealthEnemyTargetForTeleportAbility(const Frame& f, const Character& character,
                                                                          const CharacterAbilityTeleport& teleport);
    static bool canUseTeleportAbility(const Frame& f, const Character& character,
                                      const CharacterAbilityTeleport& teleport) {
        return leastHealthEnemyTargetForTeleportAbility(f, character, teleport).isSome();
    }

    /// The nearest teammate in reach, or anyone in a mode without teams; null for none.
    static const Character* closestTargetForGhostAbility(const Frame& f, const Character& character,
                                                         const CharacterAbilityGhost& ghost);
    static EntityRefCharacter closestTargetForGhostAbilityEntityRef(const Frame& f, const Character& character,
                                                                    const CharacterAbilityGhost& ghost);
    static bool canUseGhostAbility(const Frame& f, const Character& character, const CharacterAbilityGhost& ghost) {
        return closestTargetForGhostAbility(f, character, ghost) != nullptr;
    }

    /// Whether a fire particle is in reach.
    static bool canUseFireLizardAbility(const Frame& f, const Character& character,
                                        const CharacterAbilityFireLizard& lizard);

    /// The freezing burst of an ice block.
    static void applyColdEffectInRange(Frame& f, Character& character, const CharacterAbilityIceBlock& iceBlock,
                                       bool affectSelf, bool affectTeammates);

private:
    /// The nearest fire lizard that draws a particle in this step.
    struct PlayerAndDistance {
        EntityRefFireParticle particle;
        EntityRefCharacter player;
        FP squareDistance;
    };

    void startAbility(Frame& f, Character& character, const CharacterAbility& ability);
    void handleActive(Frame& f, Character& character, const CharacterAbility& ability);
    static void deactivate(Frame& f, Character& character, const CharacterAbility& ability);
    void pushAway(Frame& f, const Character& character, const CharacterAbilityPushAway& aura);
    void fireWeapon(Frame& f, Character& character, const CharacterAbilityFireWeapon& ability);

    static void updateDash(Frame& f, Character& character, const CharacterAbilityDash& dash);
    static void onDashEnd(Frame& f, Character& character, const CharacterAbilityDash& dash);

    /// False, with nothing changed, when there is no target.
    static bool teleport(Frame& f, Character& character, const CharacterAbilityTeleport& teleport);

    static void enterHost(Frame& f, Character& character, EntityRefCharacter host, const CharacterAbilityGhost& ghost);
    void updateGhost(Frame& f, Character& character, const CharacterAbilityGhost& ghost);
    static void leaveHost(Frame& f, Character& character, const CharacterAbilityGhost& ghost);

    static void enterIceBlock(Character& character, const CharacterAbilityIceBlock& iceBlock);
    static void updateIceBlock(Frame& f, Character& character, const CharacterAbilityIceBlock& iceBlock);
    static void leaveIceBlock(Frame& f, Character& character, const CharacterAbilityIceBlock& iceBlock);

    void claimParticles(Frame& f, const Character& character, const CharacterAbilityFireLizard& lizard);
    void afterAllCharactersProcessed(Frame& f) const;
    static void releaseParticles(Frame& f, const Character& character, const CharacterAbilityFireLizard& lizard);

    WeaponSystem& weapons_;
    // Both hold for one step only.
    std::vector<EntityRefCharacter> healedCharactersByGhostCache_;
    std::vector<PlayerAndDistance> fireParticlesAffectedByPlayersCache_;
    /// Working memory: a fresh copy would allocate the text of its link in every step.
    DamageOverTime auraDamage_;
};

} // namespace detrix
