#include "sim/bots/bot_combat.h"
#include "sim/data/match/server_game_data.h"
#include "sim/data/match/technologies.h"
#include "sim/systems/abilities/character_ability_system.h"
#include "sim/values/fp_exts.h"

namespace detrix {
namespace {

class AbilityUser : BotTick {
public:
    explicit AbilityUser(const BotTick& bot) : BotTick(bot) {}

    void run() const {
        if (state.nextFrameUseAbility == 0) setDefaultTimeOut();
        const CharacterAbility* ability = you.data->ability.instance();
        if (const auto* push = assetCast<CharacterAbilityPushAway>(ability)) return usePushAway(*push);
        if (const auto* ice = assetCast<CharacterAbilityIceBlock>(ability)) return useIceBlock(*ice);
        if (const auto* ghost = assetCast<CharacterAbilityGhost>(ability)) return useGhost(*ghost);
        if (assetCast<CharacterAbilityDash>(ability)) return useDash();
        if (const auto* teleport = assetCast<CharacterAbilityTeleport>(ability)) return useTeleport(*teleport);
        if (assetCast<CharacterAbilityFireWeapon>(ability)) return useFireWeapon();
        if (timedOutAndChancePassed()) use(cfg.tryToUseAbilityEvery);
    }

private:
    void setCustomTimeOut(const DurationRange& range) const { state.nextFrameUseAbility = now + range.random(rng); }
    void setDefaultTimeOut() const { setCustomTimeOut(cfg.tryToUseAbilityEvery); }
    bool timedOutAndChancePassed() const {
        return now >= state.nextFrameUseAbility && cfg.tryToUseAbilityChance.test(rng);
    }

    void use(const DurationRange& timeOut) const {
        press(input.ability);
        setCustomTimeOut(timeOut);
    }

    bool anyEnemyPlayersInRange(FP range) const { return f.anyEnemyCharactersInRange(you, range * range); }
    bool anyEnemyPlayersOrTurretsInRange(FP range) const {
        return anyEnemyPlayersInRange(range) || f.anyEnemyTurretsInRange(you, range * range);
    }
    /// Abilities that move their user drop it.
    bool carriesObjective() const { return you.hasBrBomb(f) || you.hasCtfFlag(f); }

    void usePushAway(const CharacterAbilityPushAway& push) const {
        if (!timedOutAndChancePassed()) return;
        if (anyEnemyPlayersOrTurretsInRange(push.range)) press(input.ability);
        setDefaultTimeOut();
    }

    void useIceBlock(const CharacterAbilityIceBlock& ice) const {
        if (!timedOutAndChancePassed()) return;
        const Technologies& techs = you.techs(f);
        if (you.ability.active) {
            if (!cfg.explodeIceBlockIfEnemyIsInRange) return setDefaultTimeOut();
            if (anyEnemyPlayersInRange(you.iceBlockExplosionRange(f, ice, techs))) return use(cfg.tryToUseAbilityEvery);
            return setCustomTimeOut(cfg.iceBlockUseAbilityAfterStarting);
        }

        const bool needsArmor =
            shareOf(you.health.armor, you.data->armor.max(techs)) <= cfg.iceBlockArmorUpIfArmorBelow.percentage &&
            you.hpPercentage(techs) <= cfg.iceBlockArmorUpIfHpBelow.percentage;
        if (anyEnemyPlayersInRange(ice.freezeEnemiesRange.to * techs.iceBlockExplosionRangeMultiplier) || needsArmor)
            return use(cfg.iceBlockUseAbilityAfterStarting);
        setDefaultTimeOut();
    }

    void useGhost(const CharacterAbilityGhost& ghost) const {
        if (!timedOutAndChancePassed()) return;
        if (you.ability.active ? wantsToLeaveHost() : wantsToEnterHost(ghost))
            return use(cfg.ghostUseAbilityAfterEntering);
        setDefaultTimeOut();
    }

    bool wantsToEnterHost(const CharacterAbilityGhost& ghost) const {
        const Character* host =
            carriesObjective() ? nullptr : CharacterAbilitySystem::closestTargetForGhostAbility(f, you, ghost);
        const PercentageOption& limit = cfg.ghostHostEnteringMaxHpPercentage;
        if (!host || !limit) return host != nullptr;
        return host->healthPercentage(f) <= limit.get().percentage &&
               GameModeExts::isTeamBased(f.serverGameData().gameMode());
    }

    bool wantsToLeaveHost() const {
        const Character* host = f.GetCharacter(you.ability.insideOfCharacter);
        return !host || host->healthPercentage(f) >= cfg.ghostLeaveHostMaxHpPercentage.percentage;
    }

    void useDash() const {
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
        if (!you.canUseAbility(f) || !target || !timedOutAndChancePassed()) return;
        const FP sqrDistance = distanceSquared(position, target.get().position());
        if (sqrDistance >= cfg.sqrMinDistanceFromTargetToFireWeapon() &&
            canShootAt(f, you, target.get(), cfg, sqrDistance, true))
            press(input.ability);
        setCustomTimeOut(cfg.tryToUseAbilityFireWeaponEveryXFrames);
    }
};

} // namespace

void runBotAbilities(const BotTick& bot) { AbilityUser(bot).run(); }

} // namespace detrix
