/*
 * Chooses where a bot should go. The rules of the game mode come first and either settle the
 * matter, as for a bot that carries the ball or flag, or name a preferred place; after them come
 * wanted items, that place, the closest enemy and at last a random node. The result is a place or
 * an entity, which movement turns into a path. The payload is different: tactics only names it,
 * and movement asks for its position here each tick, shared by all bots through the cache.
 */
#include "sim/bots/bot_tactics.h"

#include "sim/bots/bot_combat.h"
#include "sim/data/match/technologies.h"
#include "sim/state/frame_exts.h"
#include "sim/systems/modes/bombing_run_system.h"
#include "sim/systems/modes/ctf_system.h"
#include "sim/systems/modes/payload_system.h"
#include "sim/values/fp_exts.h"

namespace detrix {
namespace {

/// An outpost must beat this to be chosen at all, which a safe one never does.
constexpr FP lowestOutpostPriority = -100;
constexpr FP safeOutpostPriority = -1000;

// Names the entity, not its place; movement looks the place up when it takes the decision.
MoveTarget targetOf(const auto& entity) { return MoveTarget::Left(entity.entityRef()); }

Option<MoveTarget> found(const Option<Closest<MoveTarget>>& best) { return best ? some(best.get().a) : None; }

bool isTargetableEnemy(const Character& you, const Character& other) {
    return other.canBeTargeted() && you.isEnemyWith(other);
}

/// The enemy closest to the carrier that the bot can shoot, else the carrier.
MoveTarget escort(const BotTick& bot, const Character& carrier) {
    // The shooting code uses the same list. Each user clears it first and must be done with it
    // before the next one starts.
    std::vector<SightCandidate>& candidates = bot.cache.sightCandidates;
    candidates.clear();
    for (const Character& other : bot.f.GetAllCharacters()) {
        if (!isTargetableEnemy(bot.you, other)) continue;
        const BotTarget target(other);
        // Measured from the carrier, so the shooting range is a circle around the carrier, while
        // the sight line below starts at the bot.
        const FP sqrDistance = distanceSquared(carrier.transform2D.position, other.transform2D.position);
        if (canShootAt(bot.f, bot.you, target, bot.cfg, sqrDistance, false))
            listByDistance(candidates, {sqrDistance, target, BotAttackTarget(other)});
    }
    const SightCandidate* chosen = firstInSight(bot.f, bot.you, candidates);
    // Every candidate here was made from a character, so the pointer is set.
    return targetOf(chosen ? *chosen->target.maybeCharacter : carrier);
}

// Returned as the final decision, so a carrier does not turn aside for items.
Option<TacticalDecision> carryTo(const BotTick& bot, FPVector2 place) {
    return some(TacticalDecision{.moveTarget = place, .weightModifiers = bot.cfg.avoidEnemies});
}

Option<TacticalDecision> makeTacticalDecisionBombingRun(const BotTick& bot, const BombingRunSettings& settings,
                                                        Option<MoveTarget>& preferred) {
    using BallState = GameModeBombingRunSystem::BallState;
    // A returned decision is final; `None` means that the caller goes on with `preferred`, which
    // may still be empty.
    const GameModeBombingRunSystem::Ball ball = GameModeBombingRunSystem::ballState(bot.f, settings);
    switch (ball.state) {
        case BallState::NoBall:
            if (bot.cfg.scorePoints) preferred = some(MoveTarget(settings.ballSpawnPoint));
            return None;
        case BallState::AsItem:
            if (bot.cfg.scorePoints) preferred = some(targetOf(*ball.item));
            return None;
        case BallState::PickedUp:
            // An enemy with the ball is chased and a teammate is escorted, whether or not the bot
            // is set to score.
            if (ball.character->team != bot.you.team) {
                preferred = some(targetOf(*ball.character));
            } else if (ball.character != &bot.you) {
                preferred = some(escort(bot, *ball.character));
            } else if (bot.cfg.scorePoints) {
                // The goal is the other side's gate: team A heads for `teamBGate`. A bot that does
                // not score gets no goal here, and its shooting code holds the fire button
                // instead.
                return carryTo(bot, bot.you.team == NullableTeam(Team::A) ? settings.teamBGate : settings.teamAGate);
            }
            return None;
    }
    failUnknownValue("ballState", ball.state);
}

Option<TacticalDecision> makeTacticalDecisionCTF(const BotTick& bot, const CaptureTheFlagSettings& settings,
                                                 Team myTeam, Option<MoveTarget>& preferred) {
    using FlagOwner = CTFState::FlagOwner;
    const CTFState flags = GameModeCTFSystem::ctfState(bot.f, settings);
    const CTFState::CTFFlagState& ours = flags.flagStateFor(myTeam);
    const CTFState::CTFFlagState& theirs = flags.flagStateFor(TeamExts::enemyTeam(myTeam));
    // Goes by the enemy's flag; our own matters only once the enemy's has been picked up.
    switch (theirs.flagOwner) {
        case FlagOwner::Character:
            if (theirs.maybeFlagCharacter == &bot.you)
                return carryTo(bot, settings.flagDataForTeam(myTeam).flagSpawnPoint);
            // While our flag is away from its spawn point, getting to it comes before the escort.
            preferred = some(ours.flagOwner == FlagOwner::SpawnPoint ? escort(bot, *theirs.maybeFlagCharacter)
                                                                     : MoveTarget(ours.position));
            return None;
        case FlagOwner::SpawnPoint:
        case FlagOwner::DroppedItem:
            if (bot.cfg.scorePoints) preferred = some(MoveTarget(theirs.position));
            return None;
    }
    failUnknownValue("flagOwner", theirs.flagOwner);
}

Option<MoveTarget> makeTacticalDecisionHarvest(const BotTick& bot, const HarvestSettings& settings, Team myTeam) {
    const Frame& f = bot.f;
    // Dying would hand the lead to the enemy: keep away from the fight.
    const int32_t lead = FrameExts::teamScore(f, myTeam) - FrameExts::teamScore(f, TeamExts::enemyTeam(myTeam));
    // A token that changes sides counts twice, once lost and once gained. With a lead of 10, a bot
    // with 5 tokens could bring it to 0 and stays away; with 4 it would still leave 2, so it plays
    // on. `None` also stands for no goal found.
    if (lead > 0 && 2 * bot.you.stats(f).harvestTokens() >= lead) return None;

    Option<Closest<MoveTarget>> best;
    // The spawn point counts as a token shortly before one appears: with a time of 60 and a spawn
    // at tick 1000, from tick 940 on.
    if (bot.now + bot.cfg.tactical.harvest.timeBeforeSpawnToTreatSpawnPointAsToken >=
        f.Global().gameModeState.harvest().spawnAt)
        Closest<>::update(best, MoveTarget(settings.spawnPosition), bot.position, settings.spawnPosition);
    for (const Item& item : f.GetAllItems())
        if (f.gameConfig().harvest.isToken(item))
            Closest<>::update(best, targetOf(item), bot.position, item.transform2D.position);
    // Enemies with tokens compete with the loose ones by distance alone; how many they hold makes
    // no difference.
    for (const Character& other : f.GetAllCharacters())
        if (bot.you.isEnemyWith(other) && other.stats(f).harvestTokens() > 0)
            Closest<>::update(best, targetOf(other), bot.position, other.transform2D.position);
    return found(best);
}

Option<FPVector2> makeTacticalDecisionConquest(const BotTick& bot, const ConquestSettings& settings, Team myTeam) {
    FP bestPriority = lowestOutpostPriority;
    Option<FPVector2> best;
    int32_t index = 0;
    for (const ConquestOutpostsData& outpost : settings.outposts.data) {
        // States and settings go by the same index, so the step has to happen before the
        // `continue` below.
        const ConquestOutpostState& state = bot.f.Global().gameModeState.conquest().outpostsStates[index++];
        const FP priority = calculateConquestOutpostPriority(bot.position, state, bot.cfg, outpost.position, myTeam);
        // Of equal priorities the first outpost stays. When all are ours and unthreatened, none is
        // chosen.
        if (priority <= bestPriority) continue;
        bestPriority = priority;
        best = some(outpost.position);
    }
    return best;
}

/// A bot with somewhere to be stops for a weapon only, which it wants while it holds only the default one.
Option<MoveTarget> closestWantedItem(const BotTick& bot, bool hasPreferredLocation, bool wantWeapon) {
    const Character& you = bot.you;
    const Technologies& techs = you.techs(bot.f);
    // Low health makes any pack welcome. Otherwise only one that heals over the normal limit is
    // wanted, as long as there is room: at 90 of 100, with a limit of 150 and a threshold of 50
    // percent, an ordinary pack is passed by.
    const bool seekHealth = !hasPreferredLocation && you.hpPercentage(techs) <= bot.cfg.tactical.seekHpAt.percentage;
    const bool wantHealth = !hasPreferredLocation && you.health.hp < you.data->health.maxOver(techs);
    const bool wantArmor = !hasPreferredLocation && you.health.armor < you.data->armor.max(techs);
    // Cast to the final classes alone: a cast to their base first would search the class hierarchy.
    const auto isWanted = [&](const Item& item) {
        const AssetObject* type = assetLookup::byId(item.type.id);
        // A weapon that bots ignore ends the test here, as do the packs and armour below.
        if (const auto* weapon = assetCast<ItemTypeDataRangedWeapon>(type)) return !weapon->ignoredByBots && wantWeapon;
        if (const auto* pack = assetCast<ItemTypeDataHealth>(type))
            return !pack->ignoredByBots && (seekHealth || (wantHealth && pack->healsOverHealth));
        if (const auto* armor = assetCast<ItemTypeDataArmor>(type)) return !armor->ignoredByBots && wantArmor;
        if (!assetCast<ItemTypeDataCoin>(type) && !assetCast<ItemTypeDataFlag>(type) &&
            !assetCast<ItemTypeDataSpecial>(type))
            (void)*item.type; // throws for a missing type, as every use of it does
        return false;
    };

    // Spares the walk over all items when the bot has no use for any kind.
    if (!wantWeapon && !seekHealth && !wantHealth && !wantArmor) return None;

    Option<Closest<MoveTarget>> best;
    for (const Item& item : bot.f.GetAllItems())
        if (isWanted(item)) Closest<>::update(best, targetOf(item), bot.position, item.transform2D.position);
    return found(best);
}

Option<MoveTarget> closestEnemy(const BotTick& bot) {
    Option<Closest<MoveTarget>> best;
    // Neither range nor sight matters here, since this is a place to walk to and not a target to
    // shoot at.
    for (const Character& other : bot.f.GetAllCharacters())
        if (isTargetableEnemy(bot.you, other))
            Closest<>::update(best, targetOf(other), bot.position, other.transform2D.position);
    return found(best);
}

FPVector2 randomNode(const BotTick& bot) {
    const auto count = static_cast<int32_t>(bot.waypoints.nodes.size());
    // Without nodes the bot is sent to where it already is. The upper bound must be left out of
    // the draw, as there is no node `count`.
    return count == 0 ? bot.position : bot.waypoints.node(bot.rng.next(0, count)).position(bot.f);
}

FPVector2 payloadTarget(const Frame& f, const PayloadSettings& settings) {
    const AnchorableBody* body = FrameExts::getAnchorableBody(f, settings.anchorableBodyIndex, true);
    // Until the payload is in its normal state, or while its body is missing, bots gather at the
    // middle of the track.
    if (!body || f.Global().gameModeState.payload().type != PayloadStateType::Normal)
        return GameModePayloadSystem::calculatePayloadPosition(GameModePayloadSystem::MIDDLE, settings.nodes,
                                                               settings.totalLength);

    const GameConfig::BotConfig& config = f.gameConfig().botConfig;
    // Lifts the point above the body's position by its shape and the offset: at height 5, with an
    // extent of 1 and an offset of 0.5, it lies at 6.5.
    const FPVector2 top = FPVector2Exts::addY(body->transform2D.position,
                                              config.payloadHeightOffset + body->staticData(f).shape.extents.y);
    // Leads a moving payload: at speed 3, with 60 ticks a second and a multiplier of 20, the point
    // lies 1 ahead.
    return top + body->dynamicBody.velocity * f.DeltaTime() * config.payloadVelocityMultiplier;
}

} // namespace

// The order of the checks is the order of importance, and the first one that gives an answer ends
// the search.
TacticalDecision makeTacticalDecision(const BotTick& bot) {
    const Frame& f = bot.f;
    Option<MoveTarget> preferred;
    bool harvesting = false;
    if (const auto* settings = FrameExts::isBombingRun(f))
        if (const auto decision = makeTacticalDecisionBombingRun(bot, *settings, preferred)) return decision.get();

    // These modes need a side to play for; a bot without a team skips them and goes by items and
    // enemies.
    if (bot.you.team.isSome()) {
        const Team team = bot.you.team.value();
        if (const auto* settings = FrameExts::isCaptureTheFlag(f))
            if (const auto decision = makeTacticalDecisionCTF(bot, *settings, team, preferred)) return decision.get();
        if (const auto* settings = FrameExts::isHarvest(f)) {
            preferred = makeTacticalDecisionHarvest(bot, *settings, team);
            harvesting = true;
        }
        if (const auto* settings = FrameExts::isConquest(f))
            if (const auto outpost = makeTacticalDecisionConquest(bot, *settings, team))
                preferred = some(MoveTarget(outpost.get()));
    }
    const bool defaultWeapon = bot.you.hasDefaultWeapon(f);
    // A bot with only the default weapon looks for a better one first. The position is a filler,
    // as movement works out the payload's own.
    if (!defaultWeapon && FrameExts::isPayload(f) && bot.cfg.scorePoints) return {FPVector2(), BotTargetType::Payload};

    // With a preferred place already known, only a weapon can still draw the bot aside.
    if (bot.cfg.takeItems)
        if (const auto item = closestWantedItem(bot, preferred.isSome(), defaultWeapon)) return {item.get()};
    if (preferred) {
        bot.debug.preferredLocation.line(bot.position, BotMovementTarget(preferred.get()).position(f));
        return {preferred.get()};
    }
    // In harvest mode a bot without a goal may be guarding its tokens, so it wanders instead of
    // seeking out an enemy.
    if (!harvesting)
        if (const auto enemy = closestEnemy(bot)) return {enemy.get()};
    return {randomNode(bot)};
}

FP calculateConquestOutpostPriority(FPVector2 botPosition, const ConquestOutpostState& outpostState,
                                    const BotStuff& cfg, FPVector2 outpostPosition, Team myTeam) {
    const BotStuff::Conquest& weights = cfg.conquest;
    // The squared distance is set against `priorityDistance` as it is. With 100, an outpost 5 away
    // gives 0.75, one 10 away 0, and one 20 away -3.
    const FP closeness = 1 - distanceSquared(outpostPosition, botPosition) / weights.priorityDistance;
    if (outpostState.owner.isNone()) return closeness * weights.priorityTakeUnclaimed;
    if (outpostState.owner.value() != myTeam) return closeness * weights.priorityTakeEnemyOutposts;
    // Our own outpost matters only while the enemy has made progress on it.
    return outpostState.progressByTeam(TeamExts::enemyTeam(myTeam)) ? closeness * weights.priorityDefend
                                                                    : safeOutpostPriority;
}

bool calculatePayloadPosition(const Frame& f, const BotWaypoints& waypoints, BotSystemCache& cache) {
    // Holds for one tick: whoever starts a new tick or a preview must clear the flag, or the bots
    // would follow an old position.
    if (cache.payloadHasValue) return true;
    const PayloadSettings* settings = FrameExts::isPayload(f);
    if (!settings) return false;

    cache.payloadPosition = payloadTarget(f, *settings);
    cache.payloadClosestNodeIdx = findClosestNode(f, waypoints, cache.payloadPosition, cache.waypointIndex).a;
    // Set last, so that a failure in the steps above does not leave half a result marked as good.
    cache.payloadHasValue = true;
    return true;
}

} // namespace detrix
