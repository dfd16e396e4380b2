/*
 * Turns the map's list of platform data into kinematic bodies and carries each along a path
 * measured from 0 at its start to 1 at its end. In each step the trigger flags gathered on a
 * platform go through `nextState`, `advance` moves the path position by that state, and
 * `updatePose` derives position, rotation and velocity from it. The flags last for one step, so
 * whatever holds a platform on its way must trigger it again before the next `GameUpdate`.
 */
#include "sim/systems/world/moving_platforms_system.h"

#include "sim/data/assets/game_config.h"
#include "sim/data/map/map_extra_data.h"
#include "sim/state/frame.h"
#include "sim/state/helpers/list_exts.h"
#include "sim/systems/effects/map_effects.h"
#include "sim/systems/flow/checksum_systems.h"

namespace detrix {
namespace {

using State = MovingPlatformState;

// `idx` ties the entity to its entry in the map's list, so the list's order must not change while
// platforms exist.
const MovingPlatformData& dataOf(const Frame& f, const MovingPlatform& platform) {
    return IListExts::at(f.mapExtras().movingPlatforms, platform.idx);
}

/// What the platform's mode makes of this step's triggers.
State nextState(const MovingPlatform& platform, MovingPlatformMode mode, bool frozen) {
    // These comparisons can be exact because `advance` clamps to precisely 0 or 1 on arrival.
    const bool waiting = platform.state == State::Waiting;
    const bool atStart = platform.unitPosition == 0;
    const bool atEnd = platform.unitPosition == 1;
    const bool calledAway = (atEnd && platform.triggeredToStart) || (atStart && platform.triggeredToEnd);
    // Gives the current state back while the platform moves or is frozen, so these modes can't
    // turn round halfway.
    const auto leaveIf = [&](bool condition) {
        if (!condition || !waiting || frozen) return platform.state;
        return atEnd ? State::MovingBackwards : State::MovingForwards;
    };

    switch (mode) {
        case MovingPlatformMode::PingPongWhileTriggering:
            // Without a trigger the platform heads back even from the middle of its path; one
            // already at 0 is clamped there again by `advance`.
            if (!frozen && !platform.triggeredToStart && !platform.triggeredToEnd) return State::MovingBackwards;
            return leaveIf(true);
        case MovingPlatformMode::ToEndWhileTriggering:
            // This mode follows the trigger at once, halfway along the path and during the freeze
            // as well. It rests only at the end that the trigger asks for.
            if (platform.triggeredToEnd) return waiting && atEnd ? State::Waiting : State::MovingForwards;
            return waiting && atStart ? State::Waiting : State::MovingBackwards;
        // At the end it needs no trigger to return, just the end of the freeze; at the start it
        // waits to be called.
        case MovingPlatformMode::FullPingPongOnce: return leaveIf(calledAway || atEnd);
        case MovingPlatformMode::StopAtBothEnds: return leaveIf(calledAway);
    }
    failUnknownValue("mode", mode);
}

/// Moves along the path; true on arriving at its end.
bool advance(const Frame& f, MovingPlatform& platform, const MovingPlatformData& data) {
    if (platform.state == State::Waiting) return false;

    // Not `DeltaTime`: the speed is that of the match's start, whatever the time scale is now.
    const FP distance = data.unitSpeedPerFrame(FP(1) / f.SimulationRate());
    const bool forwards = platform.state == State::MovingForwards;
    platform.unitPosition += forwards ? distance : -distance;
    // Landing exactly on an end is not yet arriving. At 0.25 a step the fourth step reaches 1
    // still moving, and the fifth overshoots to 1.25, is clamped to 1 and arrives.
    if (forwards ? platform.unitPosition <= 1 : platform.unitPosition >= 0) return false;

    platform.unitPosition = forwards ? 1 : 0;
    platform.state = State::Waiting;
    // The last frozen frame, inclusive: arriving at frame 100 with a delay of 30 keeps the
    // platform frozen through frame 130.
    platform.frozenUntilFrame = f.NumberGame() + data.delayBeforeNextMove;
    return forwards;
}

// The body turns about `rotatedPivot`, an offset from its starting position. At angle 0 the two
// pivot terms cancel; with a pivot of (1, 0) and a quarter turn they add (1, -1), which leaves the
// pivot point itself where it was.
void updatePose(const Frame& f, MovingPlatform& platform, const MovingPlatformData& data) {
    const bool smooth = data.movementType == MovingPlatformMovementType::SmoothStep;
    const FP progress = smooth ? FPMath::smoothStep(0, 1, platform.unitPosition) : platform.unitPosition;
    const FP angle = data.deltaRotation * FP::deg2Rad * progress;
    const FPVector2 position =
        data.startingPosition + data.deltaPosition * progress + rotate(-data.rotatedPivot, angle) + data.rotatedPivot;

    // Must come before the new position is stored, as it is the distance covered in this step
    // times the steps per second.
    platform.dynamicBody.velocity = (position - platform.transform2D.position) * f.SimulationRate();
    platform.transform2D.position = position;
    platform.transform2D.rotation = data.startingRotation.radians + angle;
}

} // namespace

void MovingPlatformsSystem::triggerPlayerStanding(const Frame& f, MovingPlatform& platform) {
    if (dataOf(f, platform).defaultTrigger == MovingPlatformDefaultTrigger::WhenPlayerIsTouching)
        platform.trigger(MovingPlatformTriggerType::ToAny);
}

// Entities are numbered in the order of the map's list, which is what `dataOf` relies on.
void MovingPlatformsSystem::FirstOnEnable(Frame& f) {
    int16_t index = 0;
    for (const MovingPlatformData& data : f.mapExtras().movingPlatforms) {
        MovingPlatform* platform = f.CreateMovingPlatform();
        if (!platform)
            fail<InvalidOperationException>("A map can have {0} moving platforms", MovingPlatform::MAX_COUNT);
        platform->idx = index++;
        platform->transform2D.position = data.startingPosition;
        platform->transform2D.rotation = data.startingRotation;
        platform->dynamicBody.initKinematic(DynamicShape::createBox(data.extents), data.physicsMaterial);
        platform->dynamicBody.layer = data.layer;
    }
}

void MovingPlatformsSystem::GameUpdate(Frame& f) {
    for (MovingPlatform& platform : f.GetAllMovingPlatforms()) {
        const MovingPlatformData& data = dataOf(f, platform);
        if (data.defaultTrigger == MovingPlatformDefaultTrigger::Always)
            platform.trigger(MovingPlatformTriggerType::ToAny);
        platform.state = nextState(platform, data.mode, platform.frozenUntilFrame >= f.NumberGame());
        // Cleared once `nextState` has read them, so that a trigger doesn't outlive its step.
        platform.triggeredToStart = platform.triggeredToEnd = false;

        const FP before = platform.unitPosition;
        if (advance(f, platform, data))
            EffectsExts::activate(data.effectsOnEnd, f, rngCache_, dependencies_.damageDoneThisFrame);
        f.gameConfig().debugDraw.movingPlatforms.endPoint.arrow2(data.startingPosition, data.endPoint());

        // Compares positions, not states: on the step of arrival the state is already `Waiting`,
        // yet the last stretch must still reach the pose.
        if (platform.unitPosition == before) {
            platform.dynamicBody.velocity = FPVector2::zero;
        } else {
            updatePose(f, platform, data);
        }
    }
    ChecksumSystemExts::recordChecksum(f, ChecksumStep::MovingPlatformsSystem, ChecksumType::Update);
}

} // namespace detrix
