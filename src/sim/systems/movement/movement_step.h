#pragma once

#include "sim/data/assets/character_data.h"
#include "sim/data/assets/game_config.h"
#include "sim/state/frame_exts.h"
#include "sim/values/fp_exts.h"

// The stages of the character controller, in the order in which `MovementSystem` runs them.

namespace detrix {

class OneWayPlatformsSystem;

/// One character's turn in one step.
struct MovementStep {
    Frame& f;
    Character& character;
    const CharacterData& data;
    const CharacterPhysicsData& physics;
    /// `character.extents()`, which nothing changes during its turn.
    FPVector2 extents;

    /// Still, Left or Right.
    MovementType movement = MovementType::Still;
    /// All false while the controls are disabled.
    bool jumpDownWasPressed = false, holdingUp = false, holdingDown = false, jumpIsDown = false;
    /// A press that may become a jump. It is known only once the legs have been cast.
    bool jumpWasPressed = false;

    FPVector2 position() const { return character.transform2D.position; }
    FPVector2& velocity() const { return character.dynamicBody.velocity; }
    FPVector2 gravity() const { return f.Global().physicsSettings.gravity; }
    const DebuggingSettings& debug() const { return f.gameConfig().debugDraw; }

    /// In 60ths of a second, since the last jump or launch.
    int64_t framesSinceJump() const { return int64_t{f.NumberGame()} - character.jumpStartFrame; }
    /// -1 to the left, 1 to the right, else 0.
    FP movementSign() const { return MovementType_::fold<FP>(movement, 0, -1, 0, 1, 0); }
    /// In units per second squared, during the next physics step.
    void accelerate(FPVector2 acceleration) const { character.dynamicBody.addForce(acceleration * physics.mass); }

    /// The two halves of the spring that holds a character on its legs or on a zip line.
    FP springSpeed(FP distance) const {
        return FPExts::clampAround0(distance * physics.ladderSnappingSpeed, physics.ladderYSpeed);
    }
    FP springForce(FP missingSpeed) const {
        return FPExts::clampAround0(missingSpeed * physics.ladderYForceMultiplier, physics.ladderYMaxForce);
    }
};

struct Footing {
    bool grounded = false;
    bool jumpedDownOneWay = false;
};

/// Looks for ground under both legs, fills `legState`, and keeps the body at leg height.
Footing handleFloating(const MovementStep& step, OneWayPlatformsSystem& oneWaySystem);

/// Whether the character rides a zip line. It reads the buttons as they are, even with the controls disabled.
bool handleZipLine(const MovementStep& step, const Input& input, bool grounded);

/// Walks, unless the character hangs on a ledge.
void handleLeftRightMovement(const MovementStep& step, const Technologies& techs);
/// Grabs, holds and lets go; true while the character hangs. `speed` is the walking speed that it wants.
bool handleLedges(const MovementStep& step, FP speed);

WallTouchState isTouchingWall(const MovementStep& step);

/// `previousLedgeState` is from before this step's walking, which lets go on a jump.
void handleJumping(const MovementStep& step, bool grounded, LedgeState previousLedgeState, const Technologies& techs);

WallSlideState handleWallSlide(const MovementStep& step);

} // namespace detrix
