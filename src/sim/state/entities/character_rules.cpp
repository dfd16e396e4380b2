/*
 * Applies the match rules to a character: which weapon it holds, whether it carries the mode's
 * objective, how its ability ends and what a kill is worth. A weapon switch replaces the ranged
 * slot, then starts the wait, with events around both. Ending an ability stores a new state whose
 * end mark is that of the cool-down. A kill updates the killer's statistics first, and then the
 * game mode selects the points to apply.
 */
#include "platform/lockstep/session/log.h"
#include "sim/data/assets/ability_data.h"
#include "sim/data/assets/character_data.h"
#include "sim/data/assets/game_config.h"
#include "sim/data/assets/weapon_data.h"
#include "sim/data/map/mode_settings.h"
#include "sim/data/match/server_game_data.h"
#include "sim/data/match/technologies.h"
#include "sim/state/events/events.h"
#include "sim/state/frame_exts.h"

namespace detrix {
namespace {

using PointsFor = GameConfig::PointsFor;
using SwitchReason = Character::SwitchToDefaultWeaponReason;

/// Views stay quiet about a weapon that only stands in for the bomb or during an ability.
bool announcesNewWeapon(SwitchReason reason) {
    return reason != SwitchReason::BombDropped && reason != SwitchReason::AbilityStarted &&
           reason != SwitchReason::LeftGhostMode;
}

// The value of a kill depends on the team size. A suicide or team kill gives None here, where the
// modes that use choose give suicideOrTeamKill.
Option<PointsFor> teamDeathmatchKillPoints(const Frame& f, bool enemyKill) {
    const auto* teams = f.serverGameData().asTeamBased();
    if (!teams) {
        gameLog().error("Non team based server game data!");
        return None;
    }
    return enemyKill ? some(f.gameConfig().teamDeathmatch.points.kill.get(teams->teamSize())) : None;
}

// The first mode that matches decides. None leaves the points alone, while killedCharacter has
// already counted an enemy kill in the statistics.
Option<PointsFor> killPoints(const Frame& f, const Character& killer, const Character& victim) {
    const GameConfig& config = f.gameConfig();
    const bool enemyKill = killer.isEnemyWith(victim);
    // The enemy test comes before the bonus: killing a teammate who holds the bomb still gives
    // suicideOrTeamKill. A null bonusKill means the plain kill value.
    const auto choose = [&](const auto& points, const PointsFor* bonusKill = nullptr) {
        return some(!enemyKill ? points.suicideOrTeamKill : bonusKill ? *bonusKill : points.kill);
    };

    if (const BombingRunSettings* settings = FrameExts::isBombingRun(f)) {
        const auto& points = config.bombingRun.points;
        return choose(points, victim.holdsBombingRunBomb(*settings) ? &points.killEnemyBombHolder : nullptr);
    }
    if (FrameExts::isCaptureTheFlag(f)) {
        const auto& points = config.captureTheFlag.points;
        // The team is checked first because value() needs one. The bonus is for a victim carrying
        // the flag of the killer's own team.
        const bool heldOurFlag = killer.team.isSome() && victim.holdsYourFlag(f, killer.team.value());
        return choose(points, heldOurFlag ? &points.killEnemyFlagHolder : nullptr);
    }
    if (FrameExts::isPayload(f)) {
        const auto& points = config.payload.points;
        return choose(points, victim.isNearPayload(f) ? &points.killEnemyNearPayload : nullptr);
    }
    if (FrameExts::isHarvest(f)) return choose(config.harvest.points);
    if (FrameExts::isTeamDeathMatch(f)) return teamDeathmatchKillPoints(f, enemyKill);
    if (FrameExts::isConquest(f)) return choose(config.conquest);
    return None;
}

} // namespace

AssetRefRangedWeaponData Character::startingWeapon(const Frame& f) const {
    // With an override set, the match description is not consulted, so a missing entry does not
    // matter then.
    return starterWeaponOverride.isEmpty() ? serverData(f).startingWeapon : starterWeaponOverride;
}

bool Character::canDropWeapon(const Frame& f) const {
    // The default test compares weapons, not where they came from: a picked-up copy of the
    // starting weapon cannot be dropped either.
    return !hasDefaultWeapon(f) && !isInGhostMode() && !holdsBombingRunBomb(f);
}

void Character::switchToDefaultWeapon(Frame& f, SwitchReason reason) {
    switchToDefaultWeapon(f, reason, startingWeapon(f));
}

void Character::switchToDefaultWeapon(Frame& f, SwitchReason reason, AssetRefRangedWeaponData weapon) {
    // The event names the weapon held at the moment of the call. Discarded and OutOfAmmo therefore
    // have to be raised before the slot is replaced, and PickedUp after it.
    const auto raise = [&](WeaponEventType event) {
        f.Events().CharacterWeaponEvent(entityRef(), inventory.ranged.weapon.asset(), event);
    };
    if (reason == SwitchReason::WeaponDiscarded) raise(WeaponEventType::Discarded);
    if (reason == SwitchReason::OutOfAmmo) raise(WeaponEventType::OutOfAmmo);

    // Replaces the whole slot, so nothing of the old weapon's state carries over to the new one.
    inventory.ranged = {.weapon = weapon};
    afterPrimaryRangedWeaponSwitched(f, *weapon);
    if (announcesNewWeapon(reason)) raise(WeaponEventType::PickedUp);
}

void Character::afterPrimaryRangedWeaponSwitched(Frame& f, const RangedWeaponData& weapon) {
    // Overwrites any ranged wait still running; the melee wait is kept separately and goes on.
    waitState = WaitState(WeaponType::Ranged, WaitType::WeaponSwitch, f, weapon.switchCooldown.time);
    f.Events().CharacterWeaponWait(entityRef(), WaitType::WeaponSwitch, &weapon);
}

const MeleeWeaponDataLink& Character::getMeleeWeapon(const Frame& f) const {
    // The ability data chooses the melee weapon even while the ability is inactive.
    return data->ability->meleeWeapon(f, *this);
}

FP Character::weaponReloadSpeedMultiplier(const Technologies& techs) const {
    return data->weaponReloadSpeedMultiplier * techs.reloadSpeedMultiplier;
}

bool Character::holdsBombingRunBomb(const Frame& f) const {
    const BombingRunSettings* settings = FrameExts::isBombingRun(f);
    return settings && holdsBombingRunBomb(*settings);
}

bool Character::holdsBombingRunBomb(const BombingRunSettings& settings) const {
    // The bomb is carried as the ranged weapon and recognised by its item; an empty slot holds no
    // bomb.
    const RangedWeaponData* weapon = inventory.ranged.weapon.asset();
    return weapon && weapon->item == settings.ballItem;
}

bool Character::hasCtfFlag(const Frame& f) const {
    return FrameExts::isCaptureTheFlag(f) && (holdsYourFlag(f, Team::A) || holdsYourFlag(f, Team::B));
}

bool Character::holdsYourFlag(const Frame& f, Team flagTeam) const {
    return FrameExts::isFlagOwner(f, flagTeam, *this);
}

bool Character::isNearPayload(const Frame& f) const {
    const PayloadSettings* settings = FrameExts::isPayload(f);
    // Stays null outside payload mode, which makes the result false before any position is read.
    const AnchorableBody* payload = settings ? &settings->anchorableBody(f) : nullptr;
    return payload && distanceSquared(payload->transform2D.position, transform2D.position) <=
                          f.gameConfig().payload.pointDetection.sqrDetectionRadius();
}

const CharacterAbilityDash* Character::activatedDashAbility() const {
    return ability.active ? assetCast<CharacterAbilityDash>(data->ability.instance()) : nullptr;
}

const CharacterAbilityDash* Character::isDashing(const Frame& f) const {
    // The mark is rounded to a whole frame before the comparison. An ability that has ended gives
    // null even if its dash mark still lies ahead.
    return f.NumberGame() < Duration::roundFrames(ability.dashEndMarkFrame) ? activatedDashAbility() : nullptr;
}

const CharacterAbilityDash* Character::canDash(const Frame& f) const {
    return isDashing(f) ? nullptr : activatedDashAbility();
}

int32_t Character::abilityStartMarkFrame(const Technologies& techs) const {
    const CharacterAbility& instance = *data->ability;
    // Only the end is stored, so the start is worked out backwards: an end mark of 500 and an
    // active duration of 120 frames give 380. The technologies must be those that set the mark, or
    // the start shifts.
    return ability.endMarkFrame - (ability.active ? instance.duration(techs) : instance.cooldown(techs)).frames;
}

FP Character::iceBlockExplosionRange(const Frame& f, const CharacterAbilityIceBlock& iceBlock,
                                     const Technologies& techs) const {
    const FP elapsed = f.NumberGame() - ability.startingFrame(iceBlock, techs);
    // The range grows with the time since activation and then holds: 15 of 30 frames give 0.5, and
    // 45 frames still give 1.
    const FP growth = FPMath::clamp01(elapsed / iceBlock.frameExplodeRangeStops(techs));
    return iceBlock.freezeEnemiesRange.at(growth) * techs.iceBlockExplosionRangeMultiplier;
}

void Character::deactivateAbility(Frame& f) { deactivateAbility(f, *data->ability); }

void Character::deactivateAbility(Frame& f, const CharacterAbility& instance) {
    const Technologies& technologies = techs(f);
    FP reduction = 0;
    if (const auto* teleport = assetCast<CharacterAbilityTeleport>(&instance)) {
        // The kills have to be read here, before the state that holds them is replaced below.
        reduction =
            (teleport->reduceCooldownOnKill.percentage + technologies.reduceCooldownOnKill) * ability.assassinKills;
    }
    // A cool-down of 600 frames with shares of 0.2 and 0.05 per kill is halved to 300 by two
    // kills. The maximum keeps it from going negative once the reduction exceeds 1.
    const FP cooldown = FPMath::max(0, FP(instance.cooldown(technologies).frames) * (1 - reduction));
    ability = CharacterAbilityState(false, f.NumberGame() + cooldown.asInt());
    f.Events().CharacterAbility(entityRef(), false);
}

bool Character::isCharacterInside(const Frame& f, const Character& other) const {
    // insideOfCharacter counts only while the other's ability is active.
    if (other.ref == ref || !other.ability.active) return false;
    const Character* host = f.GetCharacter(other.ability.insideOfCharacter);
    return host && host->ref == ref;
}

bool Character::hasGhostsInside(const Frame& f) const {
    return f.GetAllCharacters().find([&](const Character& other) { return isCharacterInside(f, other); });
}

void Character::setNewHostForGhostsInside(Frame& f, EntityRef newHost) const {
    for (Character& other : f.GetAllCharacters()) {
        // Each test reads only that ghost's own link, so moving one during the loop does not
        // affect the rest.
        if (isCharacterInside(f, other)) other.ability.insideOfCharacter = EntityRefCharacter(newHost);
    }
}

void Character::killedCharacter(Frame& f, const Character& who) {
    if (isEnemyWith(who)) {
        ++stats(f).kills;
        // Has to be computed before lastKillFrame is updated. With a timeout of 120 and the last
        // kill in frame 1000, a kill in frame 1120 extends the combo and one in 1121 restarts it
        // at 1.
        const bool comboIsOver = f.NumberGame() - lastKillFrame > f.gameConfig().playerKillComboTimeout.frames;
        killsComboCounter = comboIsOver ? 1 : killsComboCounter + 1;
        lastKillFrame = f.NumberGame();
        ++killsThisReincarnation;
    }
    // Outside the enemy branch, so that suicides and team kills reach the points as well.
    if (const Option<PointsFor> points = killPoints(f, *this, who)) points.get().apply(*this, f);
}

} // namespace detrix
