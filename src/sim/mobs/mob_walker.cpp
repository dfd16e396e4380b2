/*
 * Moves a walking mob for one step: the charge attack first, then the stop near enemies, then
 * jumps and plain walking. The walker state links these parts, and only Neutral gets to the last
 * one.
 */
#include "sim/data/assets.h"
#include "sim/mobs/mob_system.h"
#include "sim/state/events/events.h"
#include "sim/state/frame_exts.h"
#include "sim/values/fp_exts.h"
#include "sim/values/out_of_range.h"

namespace detrix {
namespace {

// The charge logic rests until the clock reaches nextStateSwitch: a switch at frame 100 with a
// duration of 30 lets it run again at frame 130.
void switchTo(const Frame& f, MobStateWalker& walker, WalkerState state, int32_t duration) {
    walker.state = state;
    walker.nextStateSwitch = f.NumberGame() + duration;
}

void jump(Frame& f, Mob& mob, const MobDataWalker::JumpSettings& settings) {
    if (settings.jumpProbability.test(f.RNG())) {
        const FPVector2 direction = FPExts::rotationVector(settings.angle.random(f.RNG())).a;
        mob.dynamicBody.velocity =
            FPVector2Exts::flipX(direction * settings.strength.random(f.RNG()), !mob.isFacingRight);
        mob.jumpStartedAt = f.NumberGame();
    }
    // Set after a failed roll too, so a neutral walker waits a whole interval instead of rolling
    // again at every step.
    mob.typeState.walker().nextJump = f.NumberGame() + settings.jumpInterval.random(f.RNG());
    f.Events().MobEffect(mob.entityRef(), MobEffectType::Jump);
}

/// False when no enemy is near enough to jump at.
bool jumpAtEnemy(Frame& f, Mob& mob, const MobDataWalker& data, MobTargets& targets) {
    if (!data.jumpWhenInRange || !targets.isEnemyInRange(f, mob, some(data.jumpWhenInRange.get().range))) return false;
    jump(f, mob, data.jumpWhenInRange.get().jumpSettings);
    return true;
}

/// Turns the mob to the first enemy that it sees within `extents`.
bool seesEnemy(Frame& f, Mob& mob, FPVector2 extents, MobTargets& targets) {
    // The first match in list order wins, not the nearest, so characters take precedence over
    // turrets.
    for (const auto& target : targets.fillWithAllPlayersAndTurrets(f)) {
        const FPVector2 offset = target.position - mob.transform2D.position;
        // The extents reach to both sides of the mob: an x of 3 admits offsets from -3 to 3.
        if (!mob.sees(target.position) || FPMath::abs(offset.x) > extents.x || FPMath::abs(offset.y) > extents.y)
            continue;
        mob.isFacingRight = offset.x >= 0;
        return true;
    }
    return false;
}

void switchChargeState(Frame& f, Mob& mob, const MobDataWalker::ChargeAttack& charge, MobTargets& targets) {
    MobStateWalker& walker = mob.typeState.walker();
    switch (walker.state) {
        case WalkerState::Neutral:
            if (mob.jumpStartedAt != 0 || !mob.touchingGround ||
                !seesEnemy(f, mob, charge.detectionZoneExtents, targets))
                break;
            // Nothing sets the walking speed during the delay, so the mob has to be halted here.
            mob.dynamicBody.velocity.x = 0;
            return switchTo(f, walker, WalkerState::DelayBeforeCharge, charge.delayBeforeCharge);
        case WalkerState::DelayBeforeCharge:
            // Looking again also turns the mob, so the charge starts towards the side where the
            // enemy is now.
            if (!seesEnemy(f, mob, charge.detectionZoneExtents, targets)) break;
            return switchTo(f, walker, WalkerState::Charging, charge.chargeDuration);
        case WalkerState::Charging: break;
        default: failUnknownValue("state", walker.state);
    }
    // Every break ends here: no enemy found, the enemy lost during the delay, or the charge over.
    // The duration of 1 repeats the search on the next step.
    switchTo(f, walker, WalkerState::Neutral, 1);
}

} // namespace

void MobSystem::moveMobWalker(Frame& f, Mob& mob, const MobDataWalker& data, FP speed) {
    MobStateWalker& walker = mob.typeState.walker();
    FP& velocityX = mob.dynamicBody.velocity.x;
    // Stopped has no case in switchChargeState and would end in its failure branch.
    if (data.chargeAttack && walker.state != WalkerState::Stopped) {
        if (f.NumberGame() >= walker.nextStateSwitch) switchChargeState(f, mob, data.chargeAttack.get(), targets_);
        if (walker.state == WalkerState::Charging) {
            velocityX = FPExts::invert(data.chargeAttack.get().chargeVelocity, !mob.isFacingRight);
            if (jumpAtEnemy(f, mob, data, targets_)) switchTo(f, walker, WalkerState::Neutral, 1);
        }
    }

    // This also cuts short a charge or its delay.
    if (targets_.isEnemyInRange(f, mob, data.stopWhenInRange)) {
        walker.state = WalkerState::Stopped;
        velocityX = 0;
    } else if (walker.state == WalkerState::Stopped) {
        walker.state = WalkerState::Neutral;
    }
    if (walker.state != WalkerState::Neutral) return;

    const bool mayJump = f.NumberGame() >= walker.nextJump && mob.jumpStartedAt == 0;
    if (mayJump && !jumpAtEnemy(f, mob, data, targets_) && data.jumpRepeatedly) jump(f, mob, data.jumpRepeatedly.get());
    // During a jump the horizontal velocity stays as the jump set it.
    if (mob.jumpStartedAt == 0) velocityX = FPExts::invert(speed, !mob.isFacingRight);
}

} // namespace detrix
