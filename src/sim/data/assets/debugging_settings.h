/*
 * Groups the debug switches by the part of the game they observe, so that one part can be watched
 * without the rest. Two small types do the work: `Draw` holds the look of one kind of shape and
 * draws it, and `Log` passes text on when its switch is set. The other structs hold just these
 * two, plain flags and a few numbers. Every switch starts off, so a default object draws and logs
 * nothing, and the field lists name the switches so that data can turn them on.
 */
#pragma once

#include <string_view>

#include "core/fields/fields.h"
#include "platform/lockstep/math/fp_vector.h"
#include "platform/lockstep/physics/shape.h"
#include "sim/state/fwd.h"
#include "sim/values/colors.h"

namespace detrix {

/// Switches for debug drawing and logging. None of them changes what the simulation computes.
struct DebuggingSettings {
    /// One kind of debug shape. Every helper does nothing unless `enabled`.
    struct Draw {
        // Must stay the first member, because the groups below set the colour by position, as in
        // `Draw position{Colors::yellow}`. Moving another field ahead of it would break those
        // initialisers.
        UColor color;
        bool enabled = false;
        /// Seconds that a shape stays visible.
        float duration = 0;
        /// Scales sizes and directions, not the end points of lines.
        FP multiplier = 1;

        void circleDiameter(FPVector2 position, FP diameter) const;
        void circleRadius(FPVector2 position, FP radius) const;
        // Takes a direction relative to `position`, not an end point. From (2, 0) with direction
        // (3, 0) and a multiplier of 1, the tip is at (5, 0).
        void arrow(FPVector2 position, FPVector2 direction) const;
        // Takes the end point itself and derives the direction from it. Passing a direction here
        // would draw towards a spot near the origin.
        void arrow2(FPVector2 position, FPVector2 target) const;
        void line(FPVector2 start, FPVector2 end) const;
        // The multiplier widens the box but leaves its ends in place: a width of 0.5 with a
        // multiplier of 2 is drawn 1 wide.
        void lineBox(FPVector2 start, FPVector2 end, FP width) const;
        void rectangleWithEdges(FPVector2 position, FPVector2 extents, FP rotation) const;
        /// Draws nothing.
        void rectangleWithEdges(FPVector2 /*position*/, FP /*size*/, FP /*rotation*/) const {}
        /// Draws nothing; warns of a polygon.
        void shape(FPVector2 position, FP rotation, const DynamicShape& shape) const;

        /// Always false, so that work done only for drawing is skipped. Ask `enabled` for the switch.
        explicit operator bool() const { return false; }

        QEL_FIELDS(color, enabled, duration, multiplier)
    };

    struct Log {
        bool shouldLog = false;

        void log(std::string_view line) const;
        // Follows the switch, unlike the conversion of `Draw`. A caller can ask it to avoid
        // building costly text; `log` tests the switch again, so calling it without asking first
        // prints nothing while logging is off.
        explicit operator bool() const { return shouldLog; }

        QEL_FIELDS(shouldLog)
    };

    // Many of these shapes share yellow. When several are switched on together, give them
    // different colours in the data to tell them apart.
    struct Character {
        Draw position{Colors::yellow}, legBoxCast{Colors::blue}, legRayCasts{Colors::blue}, velocity{Colors::cyan};
        Draw movementForce{Colors::red}, legFloatForce{Colors::magenta}, upstairsCheckerDirection{Colors::green};
        Draw collisionWithStatic{Colors::yellow}, collisionWithAnchorableBody{Colors::yellow};
        Draw gunOffset{Colors::red}, barrelOffset{Colors::yellow}, knockback{Colors::yellow};
        Draw wallTouchBox{Colors::yellow}, wallTouch{Colors::yellow}, headLine{Colors::yellow};
        Draw standingOnLedgeDetection{Colors::yellow}, abilityRange{Colors::yellow}, dash{Colors::yellow};
        // Bare flags: they have no colour, duration or multiplier, so nothing about the look of
        // what they switch on can be set here.
        bool upstairsCheckerRaycasts = false, groundingCheckerAndState = false, camera = false;
        // Ranged and melee have separate logs, so one state machine can be followed without the
        // lines of the other.
        Log waitStateMachineRanged, waitStateMachineMelee;

        QEL_FIELDS(position, legBoxCast, legRayCasts, velocity, movementForce, legFloatForce, upstairsCheckerDirection,
                   collisionWithStatic, collisionWithAnchorableBody, gunOffset, barrelOffset, knockback, wallTouchBox,
                   wallTouch, headLine, standingOnLedgeDetection, abilityRange, dash, upstairsCheckerRaycasts,
                   groundingCheckerAndState, camera, waitStateMachineRanged, waitStateMachineMelee)
    };

    struct Audio {
        Draw audio{Colors::magenta};

        QEL_FIELDS(audio)
    };

    struct Ladder {
        bool cooldownState = false, snapToCenterState = false;
        Draw snapToCenterLine{Colors::white};

        QEL_FIELDS(cooldownState, snapToCenterState, snapToCenterLine)
    };

    // Three of the four shapes start out red; `normal` is white and stands out from them.
    struct OneWayPlatform {
        Draw goingThrough{Colors::red}, normal{Colors::white}, distanceToCenterPlane{Colors::red};
        Draw ignoreCollision{Colors::red};
        bool keepDroppingDown = false;

        QEL_FIELDS(goingThrough, normal, distanceToCenterPlane, ignoreCollision, keepDroppingDown)
    };

    struct MovingPlatforms {
        Draw endPoint{Colors::magenta}, attachedObjectsBoxcast{Colors::yellow}, attachedObjectDelta{Colors::cyan};

        QEL_FIELDS(endPoint, attachedObjectsBoxcast, attachedObjectDelta)
    };

    struct MeleeWeapon {
        Draw boxcast{Colors::red}, impulse{Colors::red};

        QEL_FIELDS(boxcast, impulse)
    };

    struct Projectiles {
        struct ImpactForce {
            Draw draw;
            // A number beside the `Draw`, not part of it: the `Draw` helpers know their own
            // multiplier alone, so the code that draws the force has to apply this divider itself.
            // As a divider it must not be zero.
            FP forceDivider = 100;

            QEL_FIELDS(draw, forceDivider)
        };

        Draw linecasts{Colors::cyan}, contactNormal{Colors::cyan}, reflectionInput{Colors::yellow};
        Draw reflectionOutput{Colors::yellow}, headshot{Colors::red}, size{Colors::white};
        Draw manageAttractionForceEffectForceRange{Colors::red}, manageAttractionForceEffectDamageRange{Colors::red};
        Draw chainCheck{Colors::red}, chainDirection{Colors::green}, activationRange{Colors::green};
        ImpactForce impactForce;

        QEL_FIELDS(linecasts, contactNormal, reflectionInput, reflectionOutput, headshot, size,
                   manageAttractionForceEffectForceRange, manageAttractionForceEffectDamageRange, chainCheck,
                   chainDirection, activationRange, impactForce)
    };

    struct AnchoredBodies {
        // The initial position and the rotated anchor share one blue, so the two points of a joint
        // look related, while the velocity is green.
        Draw revoluteJointInitialPosition{UColor::rgb(0, 174, 249)}, revoluteJointVelocity{Colors::green};
        Draw revoluteJointAnchorRotated{UColor::rgb(0, 174, 249)};
        bool distanceJointInitialPosition = false, distanceJointLine = false;

        QEL_FIELDS(revoluteJointInitialPosition, revoluteJointVelocity, revoluteJointAnchorRotated,
                   distanceJointInitialPosition, distanceJointLine)
    };

    struct VelocityChangeDamage {
        bool logNegativeDamage = false;
        FP logForceThreshold;
        FP forceDivider = 1000;
        // No colours are given here, unlike in most other groups, so these shapes keep the default
        // of `UColor` until the data sets one.
        Draw contactNormal, bodyVelocity, bodyVelocityAlongNormal, bodyForceAlongNormal, characterVelocity;
        Draw characterVelocityAlongNormal, characterForceAlongNormal, forceDiffAlongNormal;
        Draw forceDiffAlongNormalAfterThreshold;

        QEL_FIELDS(logNegativeDamage, logForceThreshold, forceDivider, contactNormal, bodyVelocity,
                   bodyVelocityAlongNormal, bodyForceAlongNormal, characterVelocity, characterVelocityAlongNormal,
                   characterForceAlongNormal, forceDiffAlongNormal, forceDiffAlongNormalAfterThreshold)
    };

    struct Ledge {
        Draw boxcast{Colors::red}, force{Colors::red}, anchor{Colors::white};

        QEL_FIELDS(boxcast, force, anchor)
    };

    struct LootBox {
        // Has a value from the start, so switching `state` on is enough to get a usable size.
        FPVector2 stateExtents{0.5_fp, 0.5_fp};
        bool state = false;

        QEL_FIELDS(stateExtents, state)
    };

    struct Crouch {
        Draw boxcast{Colors::red};

        QEL_FIELDS(boxcast)
    };

    struct AOE {
        Draw explosion{Colors::red};

        QEL_FIELDS(explosion)
    };

    struct CharacterInitSystem {
        Log mapReload;

        QEL_FIELDS(mapReload)
    };

    struct DeathZone {
        // The colour is given with a fourth component here, while the other `rgb` colours in these
        // settings pass three.
        Draw playableArea{UColor::rgb(192, 204, 159, 100)};

        QEL_FIELDS(playableArea)
    };

    struct Deployment {
        Draw dropship{Colors::red}, playerPod{Colors::blue}, playerPodHorizontalChecker{Colors::cyan};

        QEL_FIELDS(dropship, playerPod, playerPodHorizontalChecker)
    };

    struct Launchpad {
        Draw onTopChecker{Colors::cyan};

        QEL_FIELDS(onTopChecker)
    };

    struct Turrets {
        bool raycast = false;
        Draw arm{Colors::red};
        Log waitStateMachine;

        QEL_FIELDS(raycast, arm, waitStateMachine)
    };

    struct Avoiders {
        Draw raycast{Colors::cyan}, force{Colors::yellow};
        // A divisor of 1 leaves the force as it is; a larger one shortens what is drawn. It must
        // not be zero.
        FP forceDivisor = 1;

        QEL_FIELDS(raycast, force, forceDivisor)
    };

    struct Mobs {
        // Stays visible for one second, where a `Draw` otherwise starts with a duration of 0.
        // Designated initialisers have to follow the order of declaration, so `color` must come
        // before `duration` in `Draw`. The switch is not named and therefore stays off.
        Draw flyerDashDirection{.color = Colors::red, .duration = 1};
        Draw flyerTarget{Colors::red}, flyerDirection{Colors::green}, shooterDetection{Colors::yellow};
        Draw shooterRaycast{Colors::yellow}, shooterTarget{Colors::yellow}, shooterBarrel{Colors::red};
        Log waitStateMachine;

        QEL_FIELDS(flyerDashDirection, flyerTarget, flyerDirection, shooterDetection, shooterRaycast, shooterTarget,
                   shooterBarrel, waitStateMachine)
    };

    struct Bots {
        // The current node and all three shooting targets start out red, and the target node
        // shares cyan with the movement target. Change the colours in the data before comparing
        // shapes of the same colour.
        Draw pathDetachThreshold{Colors::green}, targetNode{Colors::cyan}, currentNode{Colors::red};
        Draw movementTarget{Colors::cyan}, lastShootingTarget{Colors::red}, lastShootingTargetIfCanShoot{Colors::red};
        Draw shootingTarget{Colors::red}, preferredLocation{Colors::yellow}, aimRange{Colors::yellow};
        // Separate from the `movementTarget` shape, so the target can be logged without being
        // drawn and the other way round.
        Log movementTargetLog;

        QEL_FIELDS(pathDetachThreshold, targetNode, currentNode, movementTarget, lastShootingTarget,
                   lastShootingTargetIfCanShoot, shootingTarget, preferredLocation, aimRange, movementTargetLog)
    };

    // One object for each group above. A new group needs a member here and an entry in the list
    // below; with the struct alone, its switches would not exist in the settings.
    Character character;
    Audio audio;
    Ladder ladder;
    OneWayPlatform oneWayPlatform;
    MovingPlatforms movingPlatforms;
    MeleeWeapon meleeWeapon;
    Projectiles projectiles;
    AnchoredBodies anchoredBodies;
    VelocityChangeDamage velocityChangeDamage;
    Ledge ledge;
    LootBox lootBox;
    Crouch crouch;
    AOE aoe;
    CharacterInitSystem characterInitSystem;
    DeathZone deathZone;
    Deployment deployment;
    Launchpad launchpad;
    Turrets turrets;
    Avoiders avoiders;
    Mobs mobs;
    Bots bots;

    // Lists the groups, while each group lists its own switches, so a new switch inside an
    // existing group changes that group's list and not this one.
    QEL_FIELDS(character, audio, ladder, oneWayPlatform, movingPlatforms, meleeWeapon, projectiles, anchoredBodies,
               velocityChangeDamage, ledge, lootBox, crouch, aoe, characterInitSystem, deathZone, deployment, launchpad,
               turrets, avoiders, mobs, bots)
};

} // namespace detrix
