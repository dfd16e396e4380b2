/*
 * Declares the system that runs the character controller in the game update and also listens to
 * physics signals, borrowing a OneWayPlatformsSystem for the leg stage.
 */
#pragma once

#include "sim/state/signals/signals.h"
#include "sim/systems/game_system_base.h"

namespace detrix {

class OneWayPlatformsSystem;

/// The character controller: turns each character's input into forces on its body.
class MovementSystem final : public GameSystemBase,
                             public ISignalPrePhysics,
                             public ISignalBeforeImpulse,
                             public ISignalOnCollisionStaticCharacter,
                             public ISignalOnCollisionDynamicAnchorableBodyCharacter {
public:
    explicit MovementSystem(OneWayPlatformsSystem& oneWaySystem) : oneWaySystem_(oneWaySystem) {}

    void GameUpdate(Frame& f) override;
    // Stores each character's position, rotation and velocity; GameUpdate measures drift against
    // that position.
    void PrePhysics(Frame& f) override;
    /// A character lets go of its ledge.
    void BeforeImpulse(Frame& f, Entity& entity, DynamicBody& body) override;
    void OnCollisionStaticCharacter(Frame& f, Character& character, StaticCollisionInfo info) override;
    void OnCollisionDynamicAnchorableBodyCharacter(Frame& f, AnchorableBody& body, Character& character,
                                                   DynamicCollisionInfo info) override;

private:
    // Not owned, so it must outlive this system. The contact states of the running step live in
    // that instance.
    OneWayPlatformsSystem& oneWaySystem_;
};

} // namespace detrix
