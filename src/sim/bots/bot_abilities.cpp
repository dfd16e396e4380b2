/*
 * Decides on each tick whether a bot presses its ability button. The ability's class picks a
 * routine, which weighs the situation, presses the button through the bot's input and sets the
 * frame of the next try. That frame lives in the bot's state and so carries over between ticks,
 * while AbilityUser itself is a short-lived copy of the tick's context. Timers and chances come
 * from the bot's config.
 */
#include <typeinfo>

#include "sim/bots/bot_combat.h"
#include "sim/data/match/server_game_data.h"
#include "sim/data/match/technologies.h"
#include "sim/systems/abilities/character_ability_system.h"
#include "sim/values/fp_exts.h"

namespace detrix {
namespace {

using Kind = BotSystemCache::AbilityKind;

// Casts are tried in turn and the first match wins. A new kind needs a line here, a value in the
// enum and a case in run; without the line it gets the plain timed use.
Kind kindOf(const CharacterAbility& ability) {
    if (assetCast<CharacterAbilityPushAway>(&ability)) return Kind::PushAway;
    if (assetCast<CharacterAbilityIceBlock>(&ability)) return Kind::IceBlock;
    if (assetCast<CharacterAbilityGhost>(&ability)) return Kind::Ghost;
    if (assetCast<CharacterAbilityDash>(&ability)) return Kind::Dash;
    if (assetCast<CharacterAbilityTeleport>(&ability)) return Kind::Teleport;
    if (assetCast<CharacterAbilityFireWeapon>(&ability)) return Kind::FireWeapon;
    return Kind::Other;
}

/// The kind follows from the class alone. Told apart by the class's own type information, since comparing two of
/// different classes compares their names.
Kind kindOf(const CharacterAbility* ability, BotSystemCache& cache) {
    // A character without an ability is Other, so the static casts in run are reached only with a
    // real object of the matching class.
    if (!ability) return Kind::Other;
    const std::type_info* type = &typeid(*ability);
    for (const auto& [known, kind] : cache.abilityKinds)
        if (known == type) return kind;
    const Kind kind = kindOf(*ability);
    // The casts above run once for a class; afterwards its kind is found by the address of its
    // type_info.
    cache.abilityKinds.emplace_back(type, kind);
    return kind;
}

class AbilityUser : BotTick {
public:
    explicit AbilityUser(const BotTick& bot) : BotTick(bot) {}

    void run() const {
        // Zero means that no try has been scheduled yet. Setting the timer first keeps the bot
        // from using its ability the moment it appears: on frame 100 with a draw of 30, the first
        // try comes at frame 130.
        if (state.nextFrameUseAbility == 0) setDefaultTimeOut();
        const CharacterAbility* ability = you.data->ability.instance();
        switch (kindOf(ability, cache)) {
            case Kind::PushAway: return usePushAway(static_cast<const CharacterAbilityPushAway&>(*ability));
            case Kind::IceBlock: return useIceBlock(static_cast<const CharacterAbilityIceBlock&>(*ability));
            case Kind::Ghost: return useGhost(static_cast<const CharacterAbilityGhost&>(*ability));
            case Kind::Dash: return useDash();
            case Kind::Teleport: return useTeleport(static_cast<const CharacterAbilityTeleport&>(*ability));
            case Kind::FireWeapon: return useFireWeapon();
            case Kind::Other: break;
        }
        // Reached by Other alone, since the other cases return. It looks at neither enemies nor
        // distance.
        if (timedOutAndChancePassed()) use(cfg.tryToUseAbilityEvery);
    }

private:
    void setCustomTimeOut(const DurationRange& range) const { state.nextFrameUseAbility = now + range.random(rng); }
    void setDefaultTimeOut() const { setCustomTimeOut(cfg.tryToUseAbilityEvery); }
    bool timedOutAndChancePassed() const {
        // The chance is drawn only once the time has come. Swapping the two would draw on every
        // tick and shift the random numbers that follow.
        return now >= state.nextFrameUseAbility && cfg.tryToUseAbilityChance.test(rng);
    }

    void use(const DurationRange& timeOut) const {
        press(input.ability);
        setCustomTimeOut(timeOut);
    }

    // The frame's queries take a squared range, so a range of 5 is passed on as 25.
    bool anyEnemyPlayersInRange(FP range) const { return f.anyEnemyCharactersInRange(you, range * range); }
    bool anyEnemyPlayersOrTurretsInRange(FP range) const {
        return anyEnemyPlayersInRange(range) || f.anyEnemyTurretsInRange(you, range * range);
    }
    /// Abilities that move their user drop it.
    bool carriesObjective() const { return you.hasBrBomb(f) || you.hasCtfFlag(f); }

    void usePushAway(const CharacterAbilityPushAway& push) const {
        // A failed chance leaves the timer alone, so the bot rolls again on the next tick and goes
        // on until it passes.
        if (!timedOutAndChancePassed()) return;
        if (anyEnemyPlayersOrTurretsInRange(push.range)) press(input.ability);
        // Set whether or not the button was pressed, so with nobody in range the bot waits a whole
        // interval before it looks again.
        setDefaultTimeOut();
    }

    void useIceBlock(const CharacterAbilityIceBlock& ice) const {
        if (!timedOutAndChancePassed()) return;
        const Technologies& techs = you.techs(f);
        // The block is already up, so the question is whether to press a second time. If the
        // config rules that out, the normal interval applies; an enemy inside the explosion range
        // brings the press; otherwise the bot looks again after iceBlockUseAbilityAfterStarting.
        if (you.ability.active) {
            if (!cfg.explodeIceBlockIfEnemyIsInRange) return setDefaultTimeOut();
            if (anyEnemyPlayersInRange(you.iceBlockExplosionRange(f, ice, techs))) return use(cfg.tryToUseAbilityEvery);
            return setCustomTimeOut(cfg.iceBlockUseAbilityAfterStarting);
        }

        // Armor and health must both be at or below their limits. Low armor with high health is
        // not enough, nor the reverse.
        const bool needsArmor =
            shareOf(you.health.armor, you.data->armor.max(techs)) <= cfg.iceBlockArmorUpIfArmorBelow.percentage &&
            you.hpPercentage(techs) <= cfg.iceBlockArmorUpIfHpBelow.percentage;
        // Uses the upper end of the freeze range, widened by the techs. Low armor and health
        // justify the block even with no enemy near.
        if (anyEnemyPlayersInRange(ice.freezeEnemiesRange.to * techs.iceBlockExplosionRangeMultiplier) || needsArmor)
            return use(cfg.iceBlockUseAbilityAfterStarting);
        setDefaultTimeOut();
    }

    void useGhost(const CharacterAbilityGhost& ghost) const {
        if (!timedOutAndChancePassed()) return;
        // One button both enters and leaves a host, so the active flag decides which question is
        // asked. The same delay follows either press.
        if (you.ability.active ? wantsToLeaveHost() : wantsToEnterHost(ghost))
            return use(cfg.ghostUseAbilityAfterEntering);
        setDefaultTimeOut();
    }

    bool wantsToEnterHost(const CharacterAbilityGhost& ghost) const {
        // With an objective in hand the search is skipped, and the null host makes the answer no.
        const Character* host =
            carriesObjective() ? nullptr : CharacterAbilitySystem::closestTargetForGhostAbility(f, you, ghost);
        const PercentageOption& limit = cfg.ghostHostEnteringMaxHpPercentage;
        // Without a configured limit any host will do. With one, the host must be at or below it
        // and the mode must be team based: at a limit of 50 percent a host at 40 is entered and
        // one at 60 is not.
        if (!host || !limit) return host != nullptr;
        return host->healthPercentage(f) <= limit.get().percentage &&
               GameModeExts::isTeamBased(f.serverGameData().gameMode());
    }

    bool wantsToLeaveHost() const {
        const Character* host = f.GetCharacter(you.ability.insideOfCharacter);
        // A host that no longer exists is also a reason to leave, and testing for it first keeps
        // the health check from using a null pointer.
        return !host || host->healthPercentage(f) >= cfg.ghostLeaveHostMaxHpPercentage.percentage;
    }

    void useDash() const {
        // While the ability is not ready or no enemy is near, the method ends before the random
        // draw and leaves the timer untouched.
        if (!you.canUseAbility(f) || !anyEnemyPlayersOrTurretsInRange(cfg.dashWhenEnemiesInRange)) return;
        if (timedOutAndChancePassed() && !carriesObjective()) press(input.ability);
        setDefaultTimeOut();
    }

    void useTeleport(const CharacterAbilityTeleport& teleport) const {
        if (!you.canUseAbility(f) || !CharacterAbilitySystem::canUseTeleportAbility(f, you, teleport)) return;
        if (timedOutAndChancePassed() && !carriesObjective()) press(input.ability);
        setCustomTimeOut(cfg.tryToUseAbilityEveryXFramesAssassin);
    }

    void useFireWeapon() const {
        const Option<BotTarget> target = state.lastAttackTarget.valueOut(f);
        // These checks come before the timer is set, so a bot without a target keeps its scheduled
        // try and can act as soon as it has one.
        if (!you.canUseAbility(f) || !target || !timedOutAndChancePassed()) return;
        const FP sqrDistance = distanceSquared(position, target.get().position());
        // Distances are compared squared, which saves a root. Targets closer than the minimum are
        // refused before the costlier question of whether the shot is possible.
        if (sqrDistance >= cfg.sqrMinDistanceFromTargetToFireWeapon() &&
            canShootAt(f, you, target.get(), cfg, sqrDistance, true))
            press(input.ability);
        // A refused shot restarts the timer too, so canShootAt is asked once per interval and not
        // on every tick.
        setCustomTimeOut(cfg.tryToUseAbilityFireWeaponEveryXFrames);
    }
};

} // namespace

void runBotAbilities(const BotTick& bot) { AbilityUser(bot).run(); }

} // namespace detrix
