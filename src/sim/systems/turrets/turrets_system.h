/*
 * Declares the system that creates the map's turrets when first enabled, runs all turrets in each
 * game update and answers two collision signals for their bodies.
 */
#pragma once

#include "sim/state/signals/signals.h"
#include "sim/systems/game_system_base.h"

namespace detrix {

class WeaponSystem;

/// Sweeps, aims and fires every turret. Characters and items pass through the bodies of built ones.
class TurretsSystem final : public GameSystemBase,
                            public ISignalOnCollisionDynamicAnchorableBodyCharacter,
                            public ISignalOnCollisionDynamicAnchorableBodyItem {
public:
    explicit TurretsSystem(WeaponSystem& weapons) : weapons_(weapons) {}

    void FirstOnEnable(Frame& f) override;
    void GameUpdate(Frame& f) override;

    void OnCollisionDynamicAnchorableBodyCharacter(Frame& f, AnchorableBody& body, Character& character,
                                                   DynamicCollisionInfo info) override;
    void OnCollisionDynamicAnchorableBodyItem(Frame& f, AnchorableBody& body, Item& item,
                                              DynamicCollisionInfo info) override;

private:
    // Not owned: the weapon system must outlive this one, which holds as long as the list from
    // `CreateSystems` is kept whole.
    WeaponSystem& weapons_;
};

} // namespace detrix
