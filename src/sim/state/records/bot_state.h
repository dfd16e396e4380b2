#pragma once

#include "platform/lockstep/math/fp_vector.h"
#include "sim/state/entities/entity_ref.h"
#include "sim/state/fields/flat_option.h"
#include "sim/state/fields/overlay.h"
#include "sim/state/fwd.h"
#include "sim/values/path_weight_modifiers.h"

namespace detrix {

struct BotMovementTargetUnion : Overlay<EntityRef, FPVector2> {
    DETRIX_VIEWS(157, entityRef, position)
};

/// The entity or the place that a bot is heading for.
struct BotMovementTarget {
    bool isEntity = false;
    Padding<7> padding;
    BotMovementTargetUnion union_;

    DETRIX_HASHED_FIELDS(163, isEntity, union_)

    BotMovementTarget() = default;
    BotMovementTarget(FPVector2 position) : union_(position) {}
    BotMovementTarget(EntityRef entity) : isEntity(true), union_(entity) {}
    template <EntityTypes Kind>
    BotMovementTarget(TypedEntityRef<Kind> entity) : BotMovementTarget(EntityRef(entity)) {}
    BotMovementTarget(const Either<EntityRef, FPVector2>& target);

    /// The origin for an entity that is gone.
    FPVector2 position(const Frame& f) const;
    FP distanceSqr(const Frame& f, FPVector2 point) const { return distanceSquared(point, position(f)); }

    /// Entities, positions and eithers convert, and so compare too.
    bool operator==(const BotMovementTarget& other) const;
};

/// A character, or the body of a turret, that a bot aims at during one tick.
struct BotTarget {
    const AnchorableBody* maybeTurretBody = nullptr;
    NullableTeam team;
    const Character* maybeCharacter = nullptr;

    BotTarget() = default;
    explicit BotTarget(const Character& character);
    BotTarget(const AnchorableBody& turretBody, NullableTeam team) : maybeTurretBody(&turretBody), team(team) {}

    bool isCharacter() const { return maybeCharacter != nullptr; }
    bool canBeTargeted() const;
    FPVector2 position() const;
    EntityRef entityRef() const;

private:
    const AnchorableBody& turretBody() const;
};

enum class BotAttackTargetType : uint8_t { None, Character, Turret };
QEL_ENUM_NAMES(BotAttackTargetType, None, Character, Turret)

struct BotAttackTargetUnion : Overlay<EntityRefCharacter, EntityRefTurret> {
    DETRIX_VIEWS(167, character, turret)
};

/// Whom a bot shoots at, remembered between ticks.
struct BotAttackTarget {
    BotAttackTargetType type{};
    Padding<3> padding;
    BotAttackTargetUnion union_;

    DETRIX_HASHED_FIELDS(173, type, union_)

    BotAttackTarget() = default;
    explicit BotAttackTarget(const Character& character);
    explicit BotAttackTarget(const Turret& turret);

    static BotAttackTarget none() { return {}; }
    bool isNone() const { return type == BotAttackTargetType::None; }

    /// None where the target, or a turret's body or data, is gone.
    Option<BotTarget> valueOut(const Frame& f) const;

    bool operator==(const BotAttackTarget&) const = default;
};

/// Progress on the waypoint connection that a bot is following.
enum class ConnectionState : uint8_t { None, StartedJumping };
QEL_ENUM_NAMES(ConnectionState, None, StartedJumping)

enum class BotTargetType : uint8_t { Position, Payload };
QEL_ENUM_NAMES(BotTargetType, Position, Payload)

/// The memory of the bot that drives a character. Times are of the game clock, angles radians.
struct BotState {
    BotMovementTarget movementTarget;
    FP lastAim;
    /// The aim's error, which turns towards `aimOffsetTarget`.
    FP lastAimOffset;
    FP aimOffsetTarget;
    /// Where the bot was at `positionRecordedAt`, to tell whether it is stuck.
    FPVector2 recordedPosition;
    PathWeightModifiers pathModifiers;
    BotAttackTarget lastAttackTarget;
    /// Waypoint nodes; -1 is none.
    int32_t currentWaypointIdx = 0;
    int32_t nextTargetWaypointIdx = 0;
    int32_t finalTargetWaypointIdx = 0;
    int32_t mustJumpUntil = 0;
    int32_t noMovementUntil = 0;
    int32_t noShootingUntil = 0;
    /// These two count ticks.
    int32_t framesFacingThisDirection = 0;
    int32_t framesCanShoot = 0;
    /// Zero while not yet planned.
    int32_t nextFrameUseAbility = 0;
    int32_t nextFrameCheckMelee = 0;
    int32_t positionRecordedAt = 0;
    int32_t nextShootingStateSwitch = 0;
    int32_t moveAwayNextStateSwitch = 0;
    ConnectionState connectionState{};
    BotTargetType targetType{};
    /// In ticks; -1 while no jump is pending.
    int8_t framesTillJump = 0;
    bool startedJump = false;
    bool shootingEnabled = false;
    bool movingAway = false;
    Padding<2> padding;

    DETRIX_HASHED_FIELDS(179, currentWaypointIdx, nextTargetWaypointIdx, finalTargetWaypointIdx, movementTarget,
                         startedJump, mustJumpUntil, noMovementUntil, noShootingUntil, lastAttackTarget, lastAim,
                         lastAimOffset, aimOffsetTarget, framesFacingThisDirection, framesCanShoot, nextFrameUseAbility,
                         nextFrameCheckMelee, recordedPosition, positionRecordedAt, connectionState, targetType,
                         pathModifiers, framesTillJump, shootingEnabled, nextShootingStateSwitch, movingAway,
                         moveAwayNextStateSwitch)
};

/// A character that is near a waypoint connection.
struct EntityOnConnection {
    EntityRefCharacter character;
    int16_t connectionIdx = 0;
    Padding<2> padding;

    DETRIX_FIELDS(character, connectionIdx)

    int32_t GetHashCode() const;
};

/// A character's blackboard. Its values lie in `Frame::blackboardMemory`.
struct AIBlackboardComponent {
    /// An asset id.
    int32_t Board = 0;
    /// How much of the two areas is in use.
    int32_t BytesSize = 0;
    int32_t GenericDataSize = 0;

    DETRIX_FIELDS(Board, BytesSize, GenericDataSize)
};

} // namespace detrix
