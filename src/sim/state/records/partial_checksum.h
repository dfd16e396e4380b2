/*
 * Names the points inside a step and pairs one of them with the frame's checksum there, so that
 * two runs can be compared point by point rather than only once per step.
 */
#pragma once

#include <string>

#include "sim/state/fields/field_list.h"

namespace detrix {

/// A point inside a step at which a checksum can be taken. Desync reports print these names.
enum class ChecksumStep : uint8_t {
    // Zero, and so the step of a `PartialChecksum` that was made without arguments.
    None,
    // Values follow from position: this is 1 and `BeforePhysics` is 3. A step inserted in the
    // middle renumbers all that come after it.
    ChecksumCheckSystem,
    PrePhysicsSystem,
    BeforePhysics,
    AfterPhysics,
    DeploymentSystem,
    MovementSystem,
    LootBoxSystemTriggerCharacter,
    ChecksumSystem,
    MovingPlatformsSystem,
    LadderSystem,
    AnchorableBodiesSystem,
    TeleportSystem,
    WeaponSystem,
    ItemSystem,
    LayerPortalsSystem,
    ItemSystemCollisionCharacterItem,
    ItemSystemCollisionAnchorableBodyItem,
    LadderSystemTriggerCharacter,
    LaunchpadsSystemCollisionCharacter,
    LaunchpadsSystemCollisionAnchorableBody,
    OneWayPlatformsSystemCollisionAnchorableBody,
    OneWayPlatformsSystemCollisionMovingPlatform,
    OneWayPlatformsSystemCollisionMovingPlatformCharacter,
    OneWayPlatformsSystemCollisionAnchorableBodyCharacter,
    OneWayPlatformsSystemCollisionCharacter,
    VelocityChangeDamageSystemAnchorableBodyCharacter,
    VelocityChangeDamageSystemCharacter,
    PhysicsStart,
    BeforeCollisionDetection,
    BeforeForceIntegration,
    BeforeImpulseResoltuion,
    BeforeVelocityIntegration,
    PhysicsDone,
    ManifoldEvent
};
// Repeats the enumerators as text for printing, so a step that is added or renamed above has to be
// changed here too.
QEL_ENUM_NAMES(ChecksumStep, None, ChecksumCheckSystem, PrePhysicsSystem, BeforePhysics, AfterPhysics, DeploymentSystem,
               MovementSystem, LootBoxSystemTriggerCharacter, ChecksumSystem, MovingPlatformsSystem, LadderSystem,
               AnchorableBodiesSystem, TeleportSystem, WeaponSystem, ItemSystem, LayerPortalsSystem,
               ItemSystemCollisionCharacterItem, ItemSystemCollisionAnchorableBodyItem, LadderSystemTriggerCharacter,
               LaunchpadsSystemCollisionCharacter, LaunchpadsSystemCollisionAnchorableBody,
               OneWayPlatformsSystemCollisionAnchorableBody, OneWayPlatformsSystemCollisionMovingPlatform,
               OneWayPlatformsSystemCollisionMovingPlatformCharacter,
               OneWayPlatformsSystemCollisionAnchorableBodyCharacter, OneWayPlatformsSystemCollisionCharacter,
               VelocityChangeDamageSystemAnchorableBodyCharacter, VelocityChangeDamageSystemCharacter, PhysicsStart,
               BeforeCollisionDetection, BeforeForceIntegration, BeforeImpulseResoltuion, BeforeVelocityIntegration,
               PhysicsDone, ManifoldEvent)

/// The frame's checksum at one point inside a step.
struct PartialChecksum {
    ChecksumStep step{};
    // One byte of `step` and these seven put `checksum` at offset 8. The gap is a named member
    // instead of hidden filler, and it stays out of the field list below.
    Padding<7> padding;
    uint64_t checksum = 0;

    DETRIX_FIELDS(step, checksum)

    PartialChecksum() = default;
    PartialChecksum(ChecksumStep step, uint64_t checksum) : step(step), checksum(checksum) {}

    // The step counts as well: equal checksums that were taken at two different points do not make
    // equal records.
    bool operator==(const PartialChecksum&) const = default;
    std::string ToString() const;
};

} // namespace detrix
