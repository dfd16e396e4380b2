/*
 * Turns the wanted direction into a walking force: a signed target speed, then a force
 * proportional to the missing speed and capped by the situation, then a direction that suits the
 * slope. The ledge code runs first and, while the character hangs, no walking force is applied.
 * Ground that is a dynamic body receives an opposite push.
 */
#include "sim/data/assets/status_effects.h"
#include "sim/data/match/technologies.h"
#include "sim/systems/movement/movement_step.h"

namespace detrix {
namespace {

/// Fixed-point products round, so the order of the factors is binding.
FP targetSpeed(const MovementStep& step, const Technologies& techs) {
    const Character& character = step.character;
    // Left at fastSpeed 8 with one multiplier of 0.5 and the rest 1 gives -4; Still gives 0.
    return step.movementSign() * step.physics.fastSpeed * techs.moveSpeedMultiplier * step.data.speedMultiplier *
           character.abilityMoveSpeedMultiplier(techs) *
           character.coldEffectData.speedMultiplier(step.data.effects().coldData);
}

FP maxForce(const MovementStep& step, FP currentSpeed) {
    const CharacterPhysicsData& physics = step.physics;
    const bool slow = FPMath::abs(currentSpeed) < physics.lowSpeedThreshold;
    if (step.character.jumpState != JumpState::Grounded)
        return slow ? physics.maxWalkingForceInAirAtLowSpeed : physics.maxWalkingForceInAir;

    const FP stopping = step.character.maxStoppingForce(physics);
    if (step.movement == MovementType::Still) return stopping;
    const FP starting = step.character.maxWalkingForceAtLowSpeed(physics);
    // A character at rest isn't turning around. Without the zero test it could get the stopping
    // limit where the starting limit is meant.
    const bool turningAround = currentSpeed != 0 && FPMath::sign(currentSpeed) != step.movementSign();
    if (turningAround) return FPMath::max(stopping, starting);
    return slow ? starting : physics.maxWalkingForce;
}

FP calculateForce(const MovementStep& step, FP speed, FP currentSpeed) {
    const FP missingSpeed = speed - currentSpeed;
    // In the air only steering the other way brakes.
    const bool wouldBrake = step.movement == MovementType::Still || FPMath::sign(missingSpeed) == -step.movementSign();
    // Airborne at speed 10 with a target of 6, the missing -4 would brake, so the force is 0 and
    // the extra speed is kept. With a target of -6 the character steers back and is slowed.
    if (wouldBrake && step.character.jumpState != JumpState::Grounded) return 0;
    return FPExts::clampAround0(missingSpeed * step.physics.walkingForceMultiplier,
                                maxForce(step, currentSpeed) * step.physics.maxForceMultiplier);
}

FPVector2 movementForce(const MovementStep& step, FP speed) {
    const LegState& legs = step.character.legState;
    if (legs.type == LegStateType::None) return {calculateForce(step, speed, step.velocity().x), 0};

    const FP force = calculateForce(step, speed, step.character.velocityAlongSurface().x);
    const bool downhill = step.movementSign() == FPMath::sign(legs.normal.x);
    if (downhill) return {force, 0};
    // Uphill the force follows the surface: 10 on a normal of (-0.6, 0.8) becomes (8, 6). Downhill
    // it stays horizontal.
    return {force * FPMath::abs(legs.normal.y), FPMath::abs(legs.normal.x * force)};
}

void pushGroundBack(const MovementStep& step, FPVector2 force) {
    const LegState& legs = step.character.legState;
    if (legs.type != LegStateType::Dynamic) return;
    // addForce takes a force, so the mass that accelerate multiplies in for the character has to
    // be applied here.
    if (DynamicBody* ground = GetDynamicBody(step.f.GetEntity(legs.dynamicEntity)))
        ground->addForce(-force * step.physics.mass * step.physics.bodyForceMultiplier, legs.positionOnEntity);
}

} // namespace

void handleLeftRightMovement(const MovementStep& step, const Technologies& techs) {
    const FP speed = targetSpeed(step, techs);
    const GameConfig& config = step.f.gameConfig();
    // Chosen before the ledge check, so it also applies while hanging.
    step.character.dynamicBody.material = speed == 0 ? config.standingPhysicsMaterial : config.movingPhysicsMaterial;
    if (handleLedges(step, speed)) return;

    const FPVector2 force = movementForce(step, speed);
    pushGroundBack(step, force);
    step.debug().character.movementForce.arrow(step.position(), force / 10);
    step.accelerate(force);
}

} // namespace detrix
