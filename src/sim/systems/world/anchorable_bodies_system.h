#pragma once

#include "sim/state/signals/signals.h"
#include "sim/systems/game_system_base.h"
#include "sim/systems/system_dependencies.h"

namespace detrix {

/// Creates the map's bodies and those built during a match, and runs their doors and joints.
class AnchorableBodiesSystem final : public GameSystemBase,
                                     public ISignalInstantiateGameBody,
                                     public ISignalDestroyAnchorableBody,
                                     public ISignalOnCollisionDynamicAnchorableBodyCharacter {
public:
    explicit AnchorableBodiesSystem(SystemDependencies& dependencies) : dependencies_(dependencies) {}

    /// The map's body number `mapIndex`, in the lowest free slot; null where there is none.
    static AnchorableBody* instantiate(Frame& f, const AnchorableBodyData& data, int32_t mapIndex,
                                       bool outOfBodiesIsError);

    void FirstOnEnable(Frame& f) override;
    void GameUpdate(Frame& f) override;
    void InstantiateGameBody(Frame& f, const GameBodyReference& gameBody, FPVector2 position, EntityRefCharacter owner,
                             bool outOfBodiesIsError) override;
    void DestroyAnchorableBody(Frame& f, AnchorableBody& body, DamageSourceWithType source) override;
    void OnCollisionDynamicAnchorableBodyCharacter(Frame& f, AnchorableBody& body, Character& character,
                                                   DynamicCollisionInfo info) override;

private:
    SystemDependencies& dependencies_;
    RngCache rngCache_;
};

} // namespace detrix
