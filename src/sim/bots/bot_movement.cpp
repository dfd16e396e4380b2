/*
 * Takes a bot along the waypoint graph to the place its tactics chose. `Navigator` first settles
 * the target, the node the bot is at and the node to go to next, and stores them in `BotState`;
 * `Steering` then turns the connection between the two nodes into a direction, jumps and drops.
 * Both are built anew for each tick, so what must outlast the tick has to be in the state. A bot
 * that has arrived gets no movement input at all.
 */
#include "sim/bots/bot_movement.h"

#include "sim/state/frame_exts.h"
#include "sim/systems/active_ability.h"
#include "sim/values/fp_exts.h"

namespace detrix {
namespace {

using ConnectionType = BotWaypointNode::Connection::Type;

// `framesTillJump` holds this while no jump is planned, counts down while it is positive, and
// stays at 0 for as long as the jump button is held.
constexpr int8_t noJumpScheduled = -1;
/// How long a bot keeps jumping, or keeps still, to get off a ledge or a zip line.
constexpr Duration detachDuration{10};
/// How far to the side of its target a bot steps off an edge.
constexpr FP descentOffset = 2;

enum class MustDo { Nothing, Jump };

/// Keeps track of the node that the bot is at and the one it goes to next.
class Navigator : BotTick {
public:
    explicit Navigator(const BotTick& bot) : BotTick(bot) {}

    /// False when the bot has arrived.
    bool update(const Option<TacticalDecision>& decision) {
        if (decision) applyTacticalDecision(decision.get());
        // The payload moves, so its place and node are taken anew every tick, not just when a
        // decision comes. Outside the payload mode the last target stands.
        if (state.targetType == BotTargetType::Payload && calculatePayloadPosition(f, waypoints, cache)) {
            state.movementTarget = cache.payloadPosition;
            targetNode = cache.payloadClosestNodeIdx;
        }
        debug.movementTarget.line(position, state.movementTarget.position(f));
        // Goes by the current node of the tick before, as this tick's is worked out only below.
        if (hasArrived()) return false;

        int32_t current = state.currentWaypointIdx == WAYPOINT_NONE ? closestNodeIdx().a : state.currentWaypointIdx;
        if (state.nextTargetWaypointIdx != WAYPOINT_NONE) current = updateCurrentNode(current);
        // The path is searched only when one of its ends changes. New path modifiers alone do not
        // start a search; they count from the next one on. Clearing the connection state makes a
        // stop-and-jump begin with its stop again.
        if (current != state.currentWaypointIdx || targetNode != state.finalTargetWaypointIdx) {
            state.currentWaypointIdx = current;
            state.finalTargetWaypointIdx = targetNode;
            state.connectionState = ConnectionState::None;
            state.nextTargetWaypointIdx =
                PathSearch{f, you, waypoints, state.pathModifiers, cache, connections}.determineNextWaypoint(
                    current, targetNode);
        }
        return true;
    }

private:
    void applyTacticalDecision(const TacticalDecision& decision) {
        state.pathModifiers = decision.weightModifiers;
        switch (decision.targetType) {
            case BotTargetType::Position: state.targetType = decision.targetType; return headFor(decision.moveTarget);
            // The decision's place is not used: `update` asks for the payload's position itself.
            case BotTargetType::Payload: state.targetType = decision.targetType; return;
        }
        failUnknownValue("targetType", decision.targetType);
    }

    /// An entity is not followed: the bot goes to where it is now.
    void headFor(const MoveTarget& target) {
        const Transform2D* transform =
            target.isLeft() ? FrameExts::getTransform2D(f, target.leftValue().get()) : nullptr;
        const BotMovementTarget resolved =
            transform ? BotMovementTarget(transform->position) : BotMovementTarget(target);
        // The same place again keeps the node found for it, which saves a search when a decision
        // is repeated tick after tick.
        if (resolved == state.movementTarget) return;
        state.movementTarget = resolved;
        targetNode = findClosestNode(f, waypoints, resolved.position(f), cache.waypointIndex).a;
    }

    bool hasArrived() const {
        // A positive `rest.y` means that the target is above the bot.
        const FPVector2 rest = state.movementTarget.position(f) - position;
        // Without the lower bound, a bot that overshot onto the floor above its target would stay there for good.
        return targetNode == state.currentWaypointIdx && FPMath::abs(rest.x) <= cfg.stopMovingWithinWaypointRadius &&
               rest.y <= cfg.stopMovingWithinWaypointHeight && rest.y >= -cfg.waypointReachedThresholdHeight;
    }

    /// Counts as at the target node when the target itself is closer than any node. Asked up to three times an update,
    /// after the target is settled, of a frame that nothing moves meanwhile.
    Closest<int32_t> closestNodeIdx() const {
        if (closest_) return closest_.get();
        const Closest<int32_t> node = findClosestNode(f, waypoints, position, cache.waypointIndex);
        const FP toTarget = state.movementTarget.distanceSqr(f, position);
        // If node 3 is closest at a squared distance of 9, the target lies at 4 and its node is 7,
        // the answer is node 7 with 4. Without this, a bot right beside its target could be sent
        // back to a node behind it.
        closest_ = some(node.a != targetNode && toTarget < node.distanceSquared ? Closest<int32_t>{targetNode, toTarget}
                                                                                : node);
        return closest_.get();
    }

    int32_t updateCurrentNode(int32_t current) const {
        const FPVector2 from = waypoints.node(current).position(f);
        const FPVector2 to = waypoints.node(state.nextTargetWaypointIdx).position(f);
        // The bot's place on the straight line between the two nodes, never beyond either end. The
        // tests below measure from it how far the bot has strayed and how far it has come.
        const FPVector2 onPath = FPMath2::closestPointOnSegment(position, from, to);
        const FP radius = cfg.waypointReachedThresholdRadius;
        debug.currentNode.circleRadius(from, radius);
        debug.targetNode.circleRadius(to, radius);
        debug.pathDetachThreshold.circleRadius(onPath, cfg.distanceFromPathBeforeCanDetach);

        const FP offPath = distanceSquared(position, onPath);
        if (offPath > FPExts::square(cfg.distanceFromPathBeforeCanDetach)) {
            const Closest<int32_t> closest = closestNodeIdx();
            // Strayed bots change node only for one that is closer than the path. With a threshold
            // of 2 and a bot 3 away, the squared distance is 9: a node at 4 takes over, one at 16
            // does not.
            if (closest.distanceSquared < offPath) current = closest.a;
        }
        // Near the end of the path the closest node overall takes over, which need not be either
        // of the two.
        if ((to - onPath).magnitudeAtMost(radius)) current = closestNodeIdx().a;

        // A bot over the node, as at the top of a jump, has reached it too, up to the height
        // threshold.
        const bool standsAbove = FPExts::inRange(position.y - to.y, 0, cfg.waypointReachedThresholdHeight) &&
                                 FPExts::distance(position.x, to.x) <= radius;
        const bool reached = (to - position).magnitudeAtMost(radius) || standsAbove;
        // Being within the radius is not enough when nodes lie close together. With nodes 1 apart
        // and a radius of 1, a bot standing on the first would otherwise pass the second at once.
        // If the test fails, the node chosen by the steps above stands.
        return reached && distanceSquared(position, to) < distanceSquared(position, from) ? state.nextTargetWaypointIdx
                                                                                          : current;
    }

    // Reads `state`, which works because the base is built before the members.
    int32_t targetNode = state.finalTargetWaypointIdx;
    mutable Option<Closest<int32_t>> closest_;
};

/// Works the controls to get from the current node to the next.
class Steering : BotTick {
public:
    explicit Steering(const BotTick& bot) : BotTick(bot) {}

    // Both node indices must be set. The order counts: the position and the running-away state are
    // read by the steering, the ledge and zip line checks read the direction it wrote, and the
    // forced jump and standstill come last so that they override it.
    void moveTowardsWaypoint() const {
        const BotWaypointNode& current = waypoints.node(state.currentWaypointIdx);
        const bool onConnection = state.currentWaypointIdx != state.nextTargetWaypointIdx;
        // Throws when the nodes are not connected; in the regular run that costs the bot its path
        // and not the other bots their tick.
        const ConnectionType type =
            onConnection ? current.findConnectionOrThrow(state.nextTargetWaypointIdx).type : ConnectionType::Regular;
        const FPVector2 nextPos = waypoints.node(state.nextTargetWaypointIdx).position(f);

        notePosition();
        updateRunningAwayState();
        if (onConnection) {
            moveToNode(type, nextPos, current.position(f));
        } else {
            moveToTarget(state.movementTarget.position(f));
        }
        detachFromOrJumpOntoLedge(nextPos);
        detachFromZipLine(nextPos);
        // The end tick is included: set at tick 100 with a duration of 10, the jump is pressed
        // from 100 through 110. The standstill below counts the same way.
        if (state.mustJumpUntil >= now) press(input.jump);
        if (state.noMovementUntil >= now) input.setMovementType(MovementType::Still);
    }

private:
    void notePosition() const {
        // Each axis first: the position of a fresh state is too far away to square.
        const FPVector2 moved = FPVector2Exts::abs(position - state.recordedPosition);
        const FP threshold = cfg.stuckCheckerThreshold;
        if (moved.x < threshold && moved.y < threshold && (state.recordedPosition - position).magnitudeBelow(threshold))
            return;
        // The clock starts again only once the bot has left the circle around the recorded spot,
        // so swaying to and fro inside it still counts as being stuck.
        state.recordedPosition = position;
        state.positionRecordedAt = now;
    }

    void updateRunningAwayState() const {
        // A range that ends below 1 switches this off, for either of the two phases.
        if (cfg.moveAwayEvery.to < 1 || cfg.moveAwayFor.to < 1 || now <= state.moveAwayNextStateSwitch) return;
        // The phase that is ending picks the length of the next one, so this must stand before the
        // flip.
        state.moveAwayNextStateSwitch = now + (state.movingAway ? cfg.moveAwayEvery : cfg.moveAwayFor).random(frameRng);
        state.movingAway = !state.movingAway;
    }

    void moveToNode(ConnectionType type, FPVector2 nextPos, FPVector2 curPos) const {
        const FP middle = (nextPos.y + curPos.y) / 2;
        const auto descend = [&](FP offset) {
            // Above the middle the bot aims beside the lower node so that it walks off the edge;
            // from the middle down it aims at the node itself. Going from height 10 to a node at x
            // 20 and height 4, a left descent heads for x 18 until height 7, then for 20.
            moveToTarget(position.y <= middle ? nextPos : FPVector2Exts::addX(nextPos, offset));
        };
        switch (type) {
            case ConnectionType::Regular: return moveToTarget(nextPos);
            case ConnectionType::Jump: return moveToTarget(nextPos, MustDo::Jump);
            case ConnectionType::Teleport: return moveToTarget(curPos);
            case ConnectionType::JumpOverTunnel:
                // Below the middle the bot goes straight up over its current node, and only then
                // sideways. With heights 0 and 6 it first aims at height 3.
                return moveToTarget(position.y < middle ? FPVector2(curPos.x, middle) : nextPos);
            case ConnectionType::DescentLeft: return descend(-descentOffset);
            case ConnectionType::DescentRight: return descend(descentOffset);
            case ConnectionType::HoldPosition:
                return isCloseToPoint(curPos) ? stayOnTarget(curPos) : moveToTarget(curPos);
            case ConnectionType::StopAndJump:
                if (state.connectionState == ConnectionState::StartedJumping)
                    return moveToTarget(nextPos, MustDo::Jump);
                moveToTarget(curPos);
                // The jump starts on the next tick, and only from the ground. The state then stays
                // until `Navigator` clears it for a new path, so drifting off the node in the air
                // does not call the bot back.
                if (isCloseToPoint(curPos) && isGrounded()) state.connectionState = ConnectionState::StartedJumping;
        }
    }

    bool isGrounded() const { return JumpStateExts::isGrounded(you.jumpState); }
    bool moves(MovementType direction) const { return input.movementType() == direction; }

    bool isCloseToPoint(FPVector2 to) const {
        // The height is taken from the point up to the bot, so positive values in the range are
        // above the point.
        return FPExts::distance(to.x, position.x) < cfg.stayOnPointXThreshold &&
               cfg.stayOnPointYRange.contains(position.y - to.y);
    }

    void stayOnTarget(FPVector2 target) const {
        // Looks ahead by the bot's speed, so that it brakes before it overshoots. At x 9.5 with
        // speed 4 and a ratio of 0.25, it counts as being at 10.5; for a target at 10 the rest is
        // -0.5, and it steers left unless that is within the threshold.
        const FP rest = target.x - (position.x + you.dynamicBody.velocity.x * cfg.movePredictionRatio);
        if (FPMath::abs(rest) < cfg.stopMovingOnPointThreshold) return input.setMovementType(MovementType::Still);
        input.setMovementType(rest >= 0 ? MovementType::Right : MovementType::Left);
    }

    void moveToTarget(FPVector2 target, MustDo mustDo = MustDo::Nothing) const {
        // Running away turns the direction round: a target to the right gives left.
        input.setMovementType((target.x >= position.x) != state.movingAway ? MovementType::Right : MovementType::Left);
        // The legs still see a platform while falling through it; a press then would be an air jump back onto it.
        const bool canDrop = you.standingOnOneWayPlatform && you.legState.type != LegStateType::None;
        // With a threshold of 1, a target 2 below makes the bot drop. While it drops, no jump is
        // scheduled and a running countdown stands still.
        if (canDrop && target.y - position.y < -cfg.goDownOneWayThreshold) {
            press(input.jump);
            press(input.down);
        } else if (activeAbility<CharacterAbilityRocketJump>(you)) {
            press(target.y < position.y ? input.down : input.up);
        } else {
            scheduleJump(target, mustDo);
        }
    }

    // Plans a jump, waits out its delay and holds the button. It must run after the direction is
    // written, which the wall jump test reads.
    void scheduleJump(FPVector2 target, MustDo mustDo) const {
        if (state.framesTillJump != noJumpScheduled && canWallJump(target)) {
            // A wall jump does not wait for the delay. Clearing `startedJump` makes the button a
            // new press, even if the bot was still holding it.
            state.framesTillJump = 0;
            state.startedJump = false;
        }
        // Counts down before a new delay is drawn, so a delay of 3 presses the button three ticks
        // later and a delay of 0 on the same tick.
        if (state.framesTillJump > 0) --state.framesTillJump;
        if (state.framesTillJump == noJumpScheduled && needJump(target, mustDo)) {
            const DurationRange& delay = you.jumpState == JumpState::InAir ? cfg.firstJumpDelay : cfg.secondJumpDelay;
            // The counter is an `int8_t`, so the configured delays must not exceed 127 frames.
            state.framesTillJump = static_cast<int8_t>(delay.random(frameRng).frames);
        }
        if (state.framesTillJump != 0) return;

        if (shouldHoldJump()) {
            // The input starts empty each tick, so the hold has to be written again for as long as
            // it lasts; only its first tick is a press.
            input.jump = state.startedJump ? Button::stillHeld() : Button::fromHeld(true);
            state.startedJump = true;
        } else {
            // Leaves the button up this tick and frees the schedule, so that a jump that is still
            // needed can be planned from the next tick on.
            state.startedJump = false;
            state.framesTillJump = noJumpScheduled;
        }
    }

    bool canWallJump(FPVector2 target) const {
        // The bot must be steering away from the wall that it touches.
        return target.y > position.y && ((you.wallTouchState == WallTouchState::Left && moves(MovementType::Right)) ||
                                         (you.wallTouchState == WallTouchState::Right && moves(MovementType::Left)));
    }

    bool needJump(FPVector2 target, MustDo mustDo) const {
        const bool stuck = now - state.positionRecordedAt > cfg.stuckCheckerDuration;
        // Mirrored for a bot that faces left, so that one range of angles serves both sides: 3 to
        // the left and 3 up becomes (3, 3), an angle of pi/4.
        const FPVector2 ahead = FPVector2Exts::flipX(target - position, !you.isFacingRight);
        return mustDo == MustDo::Jump || stuck || ahead.y > cfg.jumpHeightThreshold ||
               (ahead.y > 0 && cfg.jumpAngleThreshold.contains(FPVector2Exts::angle(ahead)));
    }

    /// Letting go for one tick in the air makes room for the second jump.
    bool shouldHoldJump() const {
        const int32_t sinceJump = now - you.jumpStartFrame;
        // With a first jump of 20 ticks, the button is let go at tick 10 after the start.
        if (!isGrounded()) return sinceJump != cfg.firstJumpDuration / 2;
        // On the ground, a started jump keeps its press until the duration since the last jump is
        // over, then lets go so that it can be tried again.
        return !state.startedJump || sinceJump <= cfg.firstJumpDuration;
    }

    void letGo() const {
        press(input.jump);
        press(input.down);
        // Takes effect in this same tick, since the standstill is applied after the ledge and zip
        // line checks.
        state.noMovementUntil = now + detachDuration;
    }

    void detachFromOrJumpOntoLedge(FPVector2 nextPos) const {
        const bool facesLedge = (moves(MovementType::Right) && you.ledgeState == LedgeState::Right) ||
                                (moves(MovementType::Left) && you.ledgeState == LedgeState::Left);
        if (!facesLedge) return;
        // A next node at the same height or higher makes the bot climb instead.
        if (nextPos.y < position.y) return letGo();
        press(input.jump);
        // Keeps the jump pressed after the bot has left the ledge, when this check no longer
        // holds.
        state.mustJumpUntil = now + detachDuration;
    }

    void detachFromZipLine(FPVector2 nextPos) const {
        // An id of 0 means no zip line. The bot rides on until the next node is both below it and
        // close to the side.
        if (you.zipLineId != 0 && nextPos.y < position.y &&
            FPExts::distance(nextPos.x, position.x) < cfg.leaveZipLineDistance)
            letGo();
    }
};

} // namespace

void runBotMovement(const BotTick& bot, const Option<TacticalDecision>& decision) {
    if (!Navigator(bot).update(decision)) return;
    // Without a next node, as when no path was found, the bot does not steer, but it may still
    // jump out of fire.
    if (bot.state.currentWaypointIdx != WAYPOINT_NONE && bot.state.nextTargetWaypointIdx != WAYPOINT_NONE)
        Steering(bot).moveTowardsWaypoint();
    if (bot.you.fireEffectData.touchesFireThisFrame && bot.cfg.chanceToJumpWhenTouchesFire.test(bot.rng))
        bot.press(bot.input.jump);
}

} // namespace detrix
