/*
 * Decides whether a bot strikes or fires this tick and where it aims. Shooting keeps a target in
 * the bot's state, replaces it when the bot's turn to rescan comes, and tests its range again
 * every tick before the aim turns towards it at a limited speed. The aim, its error and the timers
 * live on in `BotState`, so a shot depends on the ticks before it. The range and sight tests take
 * their distances and lists from the caller, which lets the tactics use them too.
 */
#include "sim/bots/bot_combat.h"

#include <algorithm>

#include "sim/bots/line_of_sight.h"
#include "sim/data/match/technologies.h"
#include "sim/state/frame_exts.h"
#include "sim/systems/clock.h"
#include "sim/systems/weapons/weapon_system.h"
#include "sim/values/fp_exts.h"

namespace detrix {
namespace {

/// In quarter turns.
constexpr FP lobAim = 0.5_fp;

struct ShootResult {
    TargetingDirection targetingDirection = TargetingDirection::Default;
    bool shoot = false;
    /// In quarter turns.
    FP aim;
};

/// Turns the aim, with its error, a step towards `aimValue`. True when it is close enough to fire.
bool setAim(const BotTick& bot, FP aimValue, ShootResult& result) {
    BotState& state = bot.state;
    // The error gets a new goal only now and then and glides towards it below, so the aim sways
    // instead of leaping from tick to tick.
    if (isEvery(bot.f, bot.cfg.badAimRecalculate))
        state.aimOffsetTarget = bot.rng.next(-bot.cfg.maxBadAim.radians, bot.cfg.maxBadAim.radians);
    const FP step = bot.cfg.aimMoveTowards.radians * bot.f.DeltaTime();
    state.lastAim = FPExts::moveTowards(state.lastAim, aimValue, step);
    state.lastAimOffset = FPExts::moveTowards(state.lastAimOffset, state.aimOffsetTarget, step);
    // Radians over a quarter turn: an angle of pi/4 comes out as 0.5, the same as `lobAim`.
    result.aim = (state.lastAim + state.lastAimOffset) / FP::piOver2;
    // Compares the aim without its error, so a bot may fire while the error still carries the shot
    // past the target.
    return FPExts::distance(state.lastAim, aimValue) <= bot.cfg.targetAngleRange.radians;
}

int32_t pauseAfterShot(const BotTick& bot) {
    const RangedWeaponData& weapon = *bot.you.inventory.ranged.weapon;
    const Technologies& techs = bot.you.techs(bot.f);
    // Null when the weapon's attack is of another kind; the weapon then goes by its warm-up or its
    // period.
    const auto* projectile = assetCast<ProjectileAttackData>(weapon.projectile_(techs));
    if (projectile && projectile->activateOnClick)
        return std::min(bot.cfg.activatableWeaponDelay.random(bot.rng).frames,
                        projectile->activateOnClick.get().delay.frames);
    // Letting go would start the warm-up anew.
    if (weapon._warmUp.time >= 1 && weapon.automatic) return 0;
    return weapon.periodFor(WaitType::BetweenAttacks, bot.you.weaponReloadSpeedMultiplier(techs));
}

ShootResult calculateShootInput(const BotTick& bot, Option<FPVector2> shootingTarget, bool canShoot) {
    BotState& state = bot.state;
    // Counts the ticks in a row with a target and no pause; one tick without either starts it
    // again from 0. The wait of `shootDelay` therefore also follows each pause that has kept the
    // bot from shooting.
    state.framesCanShoot = canShoot && shootingTarget ? state.framesCanShoot + 1 : 0;
    if (bot.now >= state.nextShootingStateSwitch) {
        const BotStuff::ShootToggle& toggle = bot.cfg.shootToggle;
        // Chosen by the state that is ending: a bot that was shooting now gets the length of its
        // break. This must come before the flip below.
        state.nextShootingStateSwitch =
            bot.now + (state.shootingEnabled ? toggle.delayDuration : toggle.shootDuration).random(bot.rng);
        state.shootingEnabled = !state.shootingEnabled;
    }

    ShootResult result;
    if (!shootingTarget) {
        // Aiming at its own last aim keeps the bot's aim where it is, while the error goes on
        // moving.
        setAim(bot, state.lastAim, result);
        return result;
    }
    bot.debug.shootingTarget.line(bot.position, shootingTarget.get());
    const FPVector2 toTarget = shootingTarget.get() - bot.you.gunRotationBase();
    const FP angle = FPVector2Exts::angle(toTarget);
    const bool right = toTarget.x > 0;
    result.targetingDirection = right ? TargetingDirection::Right : TargetingDirection::Left;
    // The aim is measured from the side the bot faces, so an angle to the left is mirrored: 3/4
    // pi, up and to the left, becomes pi/4, and -3/4 pi becomes -pi/4.
    const bool onTarget = setAim(bot, right ? angle : (angle > 0 ? FP::pi : -FP::pi) - angle, result);

    result.shoot = onTarget && canShoot && state.shootingEnabled && state.framesCanShoot >= bot.cfg.shootDelay;
    // Counted from the tick of the shot. A pause of 0 or 1 allows a shot on the very next tick, so
    // the button stays held; 2 leaves at least one tick with the button up.
    if (result.shoot) state.noShootingUntil = bot.now + pauseAfterShot(bot);
    return result;
}

Option<FPVector2> shootingTarget(const BotTick& bot) {
    const Option<BotTarget> target = bot.state.lastAttackTarget.valueOut(bot.f);
    if (!target) return None;
    const FPVector2 position = target.get().position();
    // Sight is not tested here, so a target that slips behind a wall stays the target until the
    // next rescan.
    return canShootAt(bot.f, bot.you, target.get(), bot.cfg, distanceSquared(bot.position, position), false)
               ? some(position)
               : None;
}

ShootResult decideShot(const BotTick& bot) {
    // Returns before the shooting timers and the stored aim are touched. A bot that does want to
    // score holds its fire instead, through `canShoot` below.
    const bool hasBall = bot.you.hasBrBomb(bot.f);
    if (hasBall && !bot.cfg.scorePoints) return {.shoot = true, .aim = lobAim};
    if (bot.you.isInGhostMode()) return {.aim = lobAim};
    return calculateShootInput(bot, shootingTarget(bot), bot.now >= bot.state.noShootingUntil && !hasBall);
}

} // namespace

void runBotMeleeAttacks(const BotTick& bot) {
    if (bot.now < bot.state.nextFrameCheckMelee) return;
    bot.state.nextFrameCheckMelee = bot.now + bot.cfg.meleeCheckInterval.random(bot.rng);
    // The chance is drawn first, so the hit test runs only for a check that passed it. A failed
    // check also waits for the next interval.
    if (bot.cfg.meleeCheckChance.test(bot.rng) &&
        WeaponSystem::canHitWithMelee(bot.f, bot.you, *bot.you.getMeleeWeapon(bot.f), bot.cache.meleeTargets))
        bot.press(bot.input.melee);
}

void runBotShooting(const BotTick& bot) {
    if (isTurnOf(bot.f, bot.you, bot.cfg.aimRescanEvery) && bot.you.canInteract())
        bot.state.lastAttackTarget = selectNewShootingTarget(bot.f, bot.you, bot.cfg, bot.cache.sightCandidates);

    const ShootResult result = decideShot(bot);
    bot.input.ranged = Button::fromHeld(result.shoot);
    bot.input.aim = Input::packAim(result.aim);
    // Packs the movement type together with the direction, so the movement must have been written
    // to the input before.
    bot.input.packedData = Input::packPlayData(bot.input.movementType(), result.targetingDirection);
}

bool canShootAt(const Frame& f, const Character& you, const BotTarget& target, const BotStuff& cfg, FP sqrDistance,
                bool checkVisibility) {
    // The distance is the caller's and need not start at `you`: an escort measures it from the
    // carrier. The sight line comes last, after the plain comparisons have ruled out what they
    // can.
    if (!TeamExts::isEnemyWith(you.team, target.team) || !target.canBeTargeted() ||
        sqrDistance > cfg.sqrShootingRange())
        return false;
    return !checkVisibility || targetVisible(f, you, target.position(), target.entityRef());
}

BotAttackTarget selectNewShootingTarget(const Frame& f, const Character& you, const BotStuff& cfg,
                                        std::vector<SightCandidate>& scratch) {
    scratch.clear();
    const auto consider = [&](const BotAttackTarget& candidate, const BotTarget& target) {
        const FP sqrDistance = distanceSquared(you.transform2D.position, target.position());
        // Sight is left to `firstInSight`, which stops at the first candidate that passes.
        if (canShootAt(f, you, target, cfg, sqrDistance, false))
            listByDistance(scratch, {sqrDistance, target, candidate});
    };
    // A character of the frame is its own target; a turret's is its body, if it has one and its data.
    for (const Character& other : f.GetAllCharacters())
        if (other.entityRef() != you.entityRef()) consider(BotAttackTarget(other), BotTarget(other));
    for (const Turret& turret : f.GetAllTurrets()) {
        const BotAttackTarget candidate(turret);
        if (const Option<BotTarget> target = candidate.valueOut(f)) consider(candidate, target.get());
    }
    const SightCandidate* chosen = firstInSight(f, you, scratch);
    return chosen ? chosen->attackTarget : BotAttackTarget::none();
}

void listByDistance(std::vector<SightCandidate>& candidates, const SightCandidate& candidate) {
    // Needs a list that is already sorted. With 4, 9, 9 listed, another 9 goes to the end, which
    // keeps equals in the order they came.
    const auto after = std::ranges::upper_bound(candidates, candidate.sqrDistance, {}, &SightCandidate::sqrDistance);
    candidates.insert(after, candidate);
}

const SightCandidate* firstInSight(const Frame& f, const Character& you, std::span<const SightCandidate> candidates) {
    for (const SightCandidate& candidate : candidates)
        if (targetVisible(f, you, candidate.target.position(), candidate.target.entityRef())) return &candidate;
    // A result other than null points into the caller's list and is good only until that list
    // changes.
    return nullptr;
}

} // namespace detrix
