#pragma once

#include <vector>

#include "sim/state/signals/signals.h"
#include "sim/systems/game_system_base.h"

namespace detrix {

class SystemDependencies;

/// Deals the whole points of every damage pool, and fills the pools of whatever is inside a damage or healing zone.
class DamageOverTimeSystem final : public GameSystemBase,
                                   public ISignalPrePhysics,
                                   public ISignalEndOfFrame,
                                   public ISignalOnTriggerStaticCharacter,
                                   public ISignalOnTriggerStaticAnchorableBody {
public:
    explicit DamageOverTimeSystem(SystemDependencies& dependencies);

    /// Switches on every collider of the map.
    void FirstOnEnable(Frame& f) override;
    void GameUpdate(Frame& f) override;

    void PrePhysics(Frame& f) override;
    void EndOfFrame(Frame& f) override;
    void OnTriggerStaticCharacter(Frame& f, Character& character, StaticCollisionInfo info) override;
    void OnTriggerStaticAnchorableBody(Frame& f, AnchorableBody& body, StaticCollisionInfo info) override;

private:
    /// Out of line, so that a contact with another collider, as most are, costs the receiver only its test.
    [[gnu::noinline]] void applyToCharacter(Frame& f, Character& character, const DamageOverTimeZoneData& zone,
                                            int32_t colliderIndex);
    void applyDOT(Frame& f, Entity& entity, const DamageOverTimeZoneData& zone, int32_t colliderIndex,
                  FP healMultiplier, int32_t maxHp);
    void updatePools(Frame& f, Entity& entity, Health& health, const DamageSourceWithType& source);

    SystemDependencies& dependencies_;
    RngCache rngCache_;
    /// Of this step, in the order in which they were met. The frame holds those of the step before.
    std::vector<DOTContactState> currentContacts_;
};

} // namespace detrix
