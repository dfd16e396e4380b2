/*
 * Steps a simplified character from one foothold towards another and answers whether it arrives.
 * Each step first steers, which sets the speed and may jump or drop, then moves, sideways before
 * up or down, and then checks for death, launch pads and floors. The walls and floors near the way
 * are gathered once beforehand. Floors and pads are told apart by address, so both footholds must
 * point into the given terrain.
 */
#include "sim/maps/rehearsal.h"

#include "platform/lockstep/math/fp_math.h"

namespace detrix {
namespace {

constexpr FP stepTime = FP(1) / 30;
// At 30 steps a second this is two seconds; a move that is still undecided by then fails.
constexpr std::int32_t longestMove = 60; // steps
/// A bot jumps for a target this far above it, and drops through a platform for one this far below.
constexpr FP heightThatMatters = 1.5_fp;
/// When a bot has let go of the button and pressed it again.
constexpr std::int32_t airJumpStep = 11;
/// How far the legs reach up and down to a floor, and past its end.
constexpr FP legReach = 0.4_fp;
constexpr FP overhang = 0.85_fp;

class Rehearsal {
public:
    Rehearsal(const Terrain& terrain, const Mobility& mobility, const Foothold& from, const Foothold& to, bool mustJump)
        : terrain_(terrain),
          mobility_(mobility),
          from_(from),
          to_(to),
          mustJump_(mustJump),
          feet_(from.feet),
          floor_(from.floor) {
        // Walls outside this region are not tested later on. Floors are narrowed down by x alone.
        const Bounds region{FPMath::min(feet_.x, to.feet.x) - 3, to.feet.y - 20, FPMath::max(feet_.x, to.feet.x) + 3,
                            to.feet.y + 30};
        walls_ = terrain.wallsIn(region);
        for (const Terrain::Floor& floor : terrain.floors) {
            if (floor.right.x >= region.left && floor.left.x <= region.right) floors_.push_back(&floor);
        }
        if (from.pad) velocity_ = from.pad->velocity;
    }

    bool run() {
        for (std::int32_t step = 0; step < longestMove; ++step) {
            steer();
            move();
            if (terrain_.isDeadly(feet_)) return false;
            const Terrain::Pad* pad = terrain_.padAt(feet_);
            // The pad it starts from does not end the move. The first other pad does, and only the
            // target counts as success.
            if (pad && pad != from_.pad) return pad == to_.pad;

            // The target's floor decides at once: coming to it 2 or more away from the target
            // fails.
            if (floor_ && floor_ == to_.floor) return FPMath::abs(feet_.x - to_.feet.x) < 2;
            // On its first floor it may walk until it has jumped, so falling back there fails.
            // Another floor is a stop, unless the next step drops through it.
            const bool canGoOn = floor_ == from_.floor ? !jump_ : wantsToDrop();
            if (floor_ && !canGoOn) return false;
            if (velocity_.y < 0 && feet_.y < to_.feet.y - 4) return false;
        }
        return false;
    }

private:
    bool wantsToDrop() const { return floor_ && floor_->canDropThrough && to_.feet.y < feet_.y - heightThatMatters; }

    void steer() {
        const CharacterPhysicsData& physics = *mobility_.physics;
        const FP wanted = to_.feet.x >= feet_.x ? mobility_.speed : -mobility_.speed;
        // The most that the speed can change in one step: a force of 60 would allow 60 / 30 = 2.
        const FP push = (floor_ ? physics.maxWalkingForce : physics.maxWalkingForceInAir) * stepTime;
        velocity_.x += FPMath::clamp(wanted - velocity_.x, -push, push);

        ++stepsSinceJump_;
        if (wantsToDrop()) {
            droppedThrough_ = std::exchange(floor_, nullptr);
        } else if (mustJump_ || to_.feet.y > feet_.y + heightThatMatters) {
            if (floor_) jump(physics.jump);
            // Follows a ground jump only, and once, since `jump_` then points to the second jump.
            // A ground jump on the line above has just reset the counter, so both cannot fall into
            // one step.
            if (jump_ == &physics.jump && physics.allowDoubleJumping && stepsSinceJump_ == airJumpStep)
                jump(physics.secondJump);
        }
    }

    void jump(const CharacterPhysicsData::JumpData& data) {
        jump_ = &data;
        floor_ = nullptr;
        stepsSinceJump_ = 0;
        velocity_.y = data.velocityY;
    }

    void move() {
        const FPVector2 ahead{feet_.x + velocity_.x * stepTime, feet_.y};
        if (Terrain::isBlocked(walls_, ahead)) {
            velocity_.x = 0;
        } else {
            feet_ = ahead;
        }

        // The hold time is in frames, two to a step. With 15 frames the scaled gravity lasts for
        // counts 0 to 7, as 7 * 2 < 15 but 8 * 2 is not.
        const bool held = jump_ && stepsSinceJump_ * 2 < jump_->holdJumpDuration.frames;
        velocity_.y -= mobility_.gravity * (held ? jump_->gravityScaleWhileHolding : FP(1)) * stepTime;
        const FPVector2 next{feet_.x, feet_.y + velocity_.y * stepTime};
        // Gravity has made a standing character's speed negative too, so this runs on the ground
        // as well and notices when it walks off an end. While it rises, floors do not catch it.
        if (velocity_.y <= 0 && land(next.y)) return;
        if (Terrain::isBlocked(walls_, next)) {
            velocity_.y = 0;
        } else {
            feet_ = next;
        }
    }

    /// Stands on the highest floor between the feet and `lowest`; of two that are level, on the one it heads for.
    bool land(FP lowest) {
        // Standing feet also reach down, so that they follow a falling slope instead of leaving
        // it.
        if (floor_) lowest -= legReach;
        floor_ = nullptr;
        const FP highest = feet_.y + legReach;
        for (const Terrain::Floor* floor : floors_) {
            if (floor == droppedThrough_ || feet_.x < floor->left.x - overhang || feet_.x > floor->right.x + overhang)
                continue;
            const FP height = floor->heightAt(feet_.x);
            if (height < lowest || height > highest) continue;
            floor_ = floor;
            // With `lowest` raised, only floors at least this high can still replace this one.
            feet_.y = lowest = height;
            velocity_.y = 0;
            if (floor == to_.floor) break;
        }
        return floor_ != nullptr;
    }

    const Terrain& terrain_;
    const Mobility& mobility_;
    const Foothold& from_;
    const Foothold& to_;
    bool mustJump_;
    std::vector<Terrain::Wall> walls_;
    std::vector<const Terrain::Floor*> floors_;

    FPVector2 feet_, velocity_;
    /// Null in the air.
    const Terrain::Floor* floor_;
    // `land` skips this floor; otherwise it would catch the feet again in the step that drops.
    const Terrain::Floor* droppedThrough_ = nullptr;
    const CharacterPhysicsData::JumpData* jump_ = nullptr;
    std::int32_t stepsSinceJump_ = 0;
};

} // namespace

bool rehearseMove(const Terrain& terrain, const Mobility& mobility, const Foothold& from, const Foothold& to,
                  bool mustJump) {
    return Rehearsal(terrain, mobility, from, to, mustJump).run();
}

} // namespace detrix
