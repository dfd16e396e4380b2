/*
 * Turns the footing found for this step and the jump button into jump state, velocity and events.
 * Landing or air time is settled first, then a press may start a ground, wall or air jump, and
 * last the gravity of a running jump is lightened. The jump state links these stages: it decides
 * which jump is allowed, which JumpData applies and whether there is a jump to sustain.
 */
#include "sim/data/match/technologies.h"
#include "sim/state/events/events.h"
#include "sim/systems/movement/movement_step.h"

namespace detrix {
namespace {

using JumpData = CharacterPhysicsData::JumpData;

void raise(const MovementStep& step, CharacterAction action) {
    step.f.Events().SimpleCharacterEvent(step.character.entityRef(), action);
}

void land(const MovementStep& step) {
    Character& character = step.character;
    // Guards the event and the landing frame, which belong to the moment of landing and not to
    // every step on the ground.
    if (character.jumpState != JumpState::Grounded) {
        character.lastLandingAtFrame = step.f.NumberGame();
        raise(step, CharacterAction::Land);
    }
    character.inAirFrames = 0;
    character.jumpState = JumpState::Grounded;
}

/// A character that has lost the ground counts as grounded for a few steps more.
void countAirTime(const MovementStep& step) {
    Character& character = step.character;
    const int32_t graceSteps = step.f.gameConfig().keepGroundedState.frames / Duration::frameRateFactor;
    // Compared before the count goes up: with 3 grace steps, the first three calls leave the
    // character grounded and the fourth puts it in the air.
    if (character.inAirFrames == graceSteps && character.jumpState == JumpState::Grounded)
        character.jumpState = JumpState::InAir;
    ++character.inAirFrames;
}

bool pushesOffWall(const MovementStep& step) {
    const WallTouchState wall = step.character.wallTouchState;
    return (wall == WallTouchState::Left && step.movement == MovementType::Right) ||
           (wall == WallTouchState::Right && step.movement == MovementType::Left);
}

bool allowJump(const MovementStep& step) {
    const JumpState state = step.character.jumpState;
    // The second jump needs InAir, so it cannot follow itself, and it is refused in a fast fall:
    // with a threshold of -5, a velocity of -3 allows it and -7 does not.
    return state == JumpState::Grounded || (step.physics.allowDoubleJumping && state == JumpState::InAir &&
                                            step.velocity().y > step.physics.doubleJumpThresholdVelocity);
}

/// A jump against the motion brakes it, and any other adds to it.
FP shapeHorizontalSpeed(const MovementStep& step, const JumpData& data, FP speed) {
    const bool reversing = speed != 0 && FPMath::sign(speed) == -step.movementSign();
    if (reversing) {
        const bool fastEnough = FPMath::abs(speed) >= data.directionChangeXThreshold;
        // With a threshold of 2 and a change of 4, a speed of 6 against the movement drops to 2,
        // while a speed of 1 stays as it is.
        return fastEnough ? speed - FPMath::sign(speed) * data.directionChangeXVelocity : speed;
    }
    // Speed above the clamp is kept, not cut. Below it, a speed of 4 with a factor of 0.5 and a
    // clamp of 5 gives 6, clamped to 5.
    if (FPMath::abs(speed) >= data.velocityXClampAt) return speed;
    return FPExts::clampAround0(speed + speed * data.velocityXFactor, data.velocityXClampAt);
}

void jump(const MovementStep& step, bool offWall, const Technologies& techs) {
    Character& character = step.character;
    // Read before jumpState is overwritten further down, as the data, the new state and the event
    // depend on it.
    const bool second = character.jumpState != JumpState::Grounded;
    const JumpData& data = second ? step.physics.secondJump : step.physics.jump;

    FPVector2& velocity = step.velocity();
    const FP upward = data.velocityY * techs.jumpHeightMultiplier;
    const FP lift = character.legState.surfaceVelocity.y * step.physics.jumpSurfaceVelocityYMultiplier;
    // A rising surface adds to the jump, but a sinking one takes nothing away: with an upward
    // speed of 10, a lift of 2 gives 12 and a lift of -3 gives 10.
    velocity.y = FPMath::max(lift + upward, upward);
    if (offWall) velocity.x = step.movementSign() * data.wallJumpVelocityX * techs.wallJumpMultiplier;
    velocity.x = shapeHorizontalSpeed(step, data, velocity.x);

    // A wall jump leads to InAir even from the air, so an air jump can still follow it.
    character.jumpState = second && !offWall ? JumpState::InAirJumped : JumpState::InAir;
    character.jumpStartFrame = step.f.NumberGame();
    raise(step, offWall ? CharacterAction::WallJump : second ? CharacterAction::AirJump : CharacterAction::JumpUp);
}

/// Lightens gravity at the start of a jump, and for longer while the button is held.
void sustainJump(const MovementStep& step) {
    const JumpState state = step.character.jumpState;
    if (state == JumpState::Grounded) return;

    const JumpData& data = state == JumpState::InAirJumped ? step.physics.secondJump : step.physics.jump;
    const int64_t elapsed = step.framesSinceJump();
    // Adds just the difference to normal gravity: a scale of 0.4 gives -0.6 times the weight,
    // which leaves 0.4. With durations of 4 and 12, releasing the button at 6 brings full gravity
    // back at once.
    if (elapsed <= data.minimalJumpDuration || (step.jumpIsDown && elapsed <= data.holdJumpDuration))
        step.character.dynamicBody.addForce(step.gravity() * step.physics.mass * (data.gravityScaleWhileHolding - 1));
}

} // namespace

void handleJumping(const MovementStep& step, bool grounded, LedgeState previousLedgeState, const Technologies& techs) {
    if (grounded) {
        land(step);
    } else {
        countAirTime(step);
    }

    if (step.jumpWasPressed) {
        // A character that held a ledge in the previous state does not push off the wall, and
        // needs allowJump instead.
        const bool offWall = previousLedgeState == LedgeState::None && pushesOffWall(step);
        if (offWall || allowJump(step)) jump(step, offWall, techs);
    }
    // Runs after the jump, so that a new jump is lightened from its first step.
    sustainJump(step);
}

} // namespace detrix
