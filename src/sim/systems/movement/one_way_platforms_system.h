#pragma once

#include "sim/state/entities/entity_ref.h"
#include "sim/state/records/world_state.h"
#include "sim/state/signals/signals.h"
#include "sim/systems/game_system_base.h"

namespace detrix {

namespace OneWayPlatforms {

/// The platform, if `hit` is on one that characters may drop through.
Option<OneWayPlatformIds> allowJumpingDown(const DynamicHit& hit);

} // namespace OneWayPlatforms

/// Decides who passes through which one-way platform. A pair's state lasts for as long as a contact or a leg confirms
/// it in every step.
class OneWayPlatformsSystem final : public GameSystemBase,
                                    public ISignalPrePhysics,
                                    public ISignalEndOfFrame,
                                    public ISignalOnCollisionStaticCharacter,
                                    public ISignalOnCollisionStaticMob,
                                    public ISignalOnCollisionStaticAnchorableBody,
                                    public ISignalOnCollisionStaticMovingPlatform,
                                    public ISignalOnCollisionDynamic {
public:
    OneWayPlatformsSystem();

    void contactSetState(EntityRef entity, const OneWayPlatformIds& id, OneWayContactType state);
    /// The entity is above the platform now, so a passage from below is over.
    void contactUpdateFromTop(EntityRef entity, const OneWayPlatformIds& id);
    /// Confirms the pair's state for this step and gives it; a new pair gets `fallback`.
    OneWayContactType contactUpdate(EntityRef entity, const OneWayPlatformIds& id, OneWayContactType fallback);

    void GameUpdate(Frame&) override {}
    void PrePhysics(Frame& f) override;
    void EndOfFrame(Frame& f) override;
    void OnCollisionStaticCharacter(Frame& f, Character& character, StaticCollisionInfo info) override;
    void OnCollisionStaticMob(Frame& f, Mob& mob, StaticCollisionInfo info) override;
    void OnCollisionStaticAnchorableBody(Frame& f, AnchorableBody& body, StaticCollisionInfo info) override;
    void OnCollisionStaticMovingPlatform(Frame& f, MovingPlatform& platform, StaticCollisionInfo info) override;
    void OnCollisionDynamic(Frame& f, DynamicCollisionInfo info) override;

private:
    OneWayContactType& confirm(EntityRef entity, const OneWayPlatformIds& id, OneWayContactType fallback);
    /// Whether `entity` passes through the platform.
    bool handleOneWayPlatforms(const Frame& f, const Entity& entity, FPVector2 platformPosition, FP platformRotation,
                               const OneWayPlatformIds& id);
    void onCollision(Frame& f, const StaticCollisionInfo& info, bool forceIgnoreCollision);
    void onBodyCollision(const Frame& f, const Entity& platform, const Entity& toucher, const CollisionInfo& info);

    /// Working copies for one step, in the order of arrival. Between steps the states are in the frame.
    std::vector<OneWayPlatformContactState> previousFrameContacts_;
    std::vector<OneWayPlatformContactState> currentFrameContacts_;
};

} // namespace detrix
