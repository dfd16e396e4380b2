/*
 * Runs the character controller for each character that can interact, as a fixed chain: buttons
 * and facing, legs, zip line, walking or ledges, wall contact, jumping, wall slide. Stages read
 * what earlier ones left in the MovementStep or on the character, so the order is part of the
 * behaviour. PrePhysics stores the pose and velocity from before the simulation, and the remaining
 * handlers drop a ledge hold or draw debug arrows.
 */
#include "sim/systems/movement/movement_system.h"

#include "core/numbers.h"
#include "sim/systems/flow/checksum_systems.h"
#include "sim/systems/movement/movement_step.h"

namespace detrix {
namespace {

void readButtons(MovementStep& step, const Input& input) {
    if (!step.character.controlsEnabled(step.f)) return;
    step.jumpDownWasPressed = input.jump.wasPressed() && input.down.isDown();
    step.holdingUp = input.up.isDown();
    step.holdingDown = input.down.isDown();
    step.jumpIsDown = input.jump.isDown();
}

/// Turns the character, and gives the way that it walks.
MovementType updateFacing(const Frame& f, Character& character, const Input& input) {
    using enum MovementType;
    const MovementType wanted = character.movementType(f, input);
    bool& facingRight = character.isFacingRight;
    if (wanted == Still && !character.directionIsForced(f))
        facingRight = TargetingDirection_::fold(input.targetingDirection(), facingRight, false, true);
    // A wanted direction overrides the aim. One that counts as not moving still turns the
    // character, but is returned as Still, so it doesn't make the character walk.
    facingRight = MovementType_::fold(wanted, facingRight, false, false, true, true);
    return MovementType_::notMoving(wanted) ? Still : wanted;
}

bool acceptsJumpPress(const MovementStep& step, const Input& input, const Footing& footing) {
    const Character& character = step.character;
    const bool canDrop =
        footing.jumpedDownOneWay || character.zipLineId != 0 || character.ledgeState != LedgeState::None;
    // A down-jump press that can drop the character from a platform, zip line or ledge is spent on
    // that and must not start a jump as well.
    if (!character.controlsEnabled(step.f) || (step.jumpDownWasPressed && canDrop)) return false;

    const int32_t cooldown = step.f.gameConfig().jumpCooldownAfterLanding;
    // With a landing at frame 100 and a cooldown of 5, presses count from frame 105. wrappingAdd
    // keeps the sum defined near the top of the integer range.
    return input.jump.wasPressed() && step.f.NumberGame() >= wrappingAdd(character.lastLandingAtFrame, cooldown);
}

/// Undoes the drift of a character that stands still.
void lockPosition(Character& character, const CharacterPhysicsData& physics) {
    FPVector2& position = character.transform2D.position;
    // The limit is squared, so 0.0001 stands for a distance of 0.01. Velocity is left as it is.
    if (distanceSquared(position, character.preSimulationPosition) <= physics.lockPositionSqrMagnitude)
        position = character.preSimulationPosition;
}

void moveCharacter(Frame& f, Character& character, OneWayPlatformsSystem& oneWaySystem) {
    const CharacterData& data = *character.data;
    const Input& input = f.input(character);
    MovementStep step{f, character, data, *data.characterPhysics, character.extents()};
    readButtons(step, input);
    step.movement = updateFacing(f, character, input);

    const Footing footing = handleFloating(step, oneWaySystem);
    // Has to be set before the ledge code runs, which lets go on it.
    step.jumpWasPressed = acceptsJumpPress(step, input, footing);
    const bool ridesZipLine = handleZipLine(step, input, footing.grounded);

    // Only now, as the legs may have picked up a weapon.
    const Technologies& techs = character.techs(f);
    const LedgeState previousLedgeState = character.ledgeState;
    if (!ridesZipLine) handleLeftRightMovement(step, techs);
    // handleWallSlide reads this field, so it must be stored first.
    character.wallTouchState = isTouchingWall(step);
    handleJumping(step, footing.grounded, previousLedgeState, techs);
    character.wallSlideState = handleWallSlide(step);

    lockPosition(character, step.physics);
    character.dynamicBody.angularVelocity = 0;
}

} // namespace

void MovementSystem::GameUpdate(Frame& f) {
    for (Character& character : f.GetAllCharacters()) {
        // Set before the canInteract test, so that characters which skip the controller also have
        // their body switched on or off.
        character.dynamicBody.enabled =
            !character.isInGhostMode() && (character.isAlive() || character.dyingAnimationActive(f));
        if (character.canInteract()) moveCharacter(f, character, oneWaySystem_);
    }
    ChecksumSystemExts::recordChecksum(f, ChecksumStep::MovementSystem, ChecksumType::Update);
}

void MovementSystem::PrePhysics(Frame& f) {
    for (Character& character : f.GetAllCharacters()) {
        character.preSimulationPosition = character.transform2D.position;
        character.preSimulationRotation = character.transform2D.rotation;
        character.preSimulationVelocity = character.dynamicBody.velocity;
    }
}

void MovementSystem::BeforeImpulse(Frame&, Entity& entity, DynamicBody&) {
    // The hanging spring would otherwise pull against the impulse. Other entities fail the cast
    // and are left alone.
    if (Character* character = CastToCharacter(&entity)) character->ledgeState = LedgeState::None;
}

void MovementSystem::OnCollisionStaticCharacter(Frame& f, Character&, StaticCollisionInfo info) {
    f.gameConfig().debugDraw.character.collisionWithStatic.arrow(info.ContactPoint, info.ContactNormal);
}

void MovementSystem::OnCollisionDynamicAnchorableBodyCharacter(Frame& f, AnchorableBody&, Character&,
                                                               DynamicCollisionInfo info) {
    f.gameConfig().debugDraw.character.collisionWithAnchorableBody.arrow(info.ContactPoint, info.ContactNormal);
}

} // namespace detrix
