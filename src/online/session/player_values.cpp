/*
 * Derives the player's observable values from the game state, the server's config, the game's
 * assets and the ad source. build wires them as maps and zips over the state, so a new state
 * reaches them without another call. Members that others read, such as vipLevel, maxChestKeys and
 * playerLevel, must be assigned before those others are derived. The callbacks outlive build, so
 * they capture copies or handles instead of its local references. The pool of chest keys also
 * changes with time, so ticks_ has it computed again every second.
 */
#include "online/session/player_values.h"

#include "core/math/scalar.h"
#include "online/progress/technology_availability.h"
#include "reactive/values/rx_val_ops.h"
#include "toolkit/async/async.h"

namespace online {
namespace {

/// What the technology counts read: equal only while neither dictionary nor the tokens changed.
struct TechnologyStateValue {
    GameState::Versioned<GameState::Upgradables> upgradables;
    GameState::Versioned<GameState::UnlockedTechnologies> unlockedTechnologies;
    std::int32_t researchTokens = 0;
    QEL_RECORD(TechnologyStateValue, upgradables, unlockedTechnologies, researchTokens)
};

/// Follows `sources` by hand: a value that a later tick moves without any source changing.
template <class A>
RxVal<A> cell(IDisposableTracker& tracker, A initial, std::vector<Observable<Unit>> triggers,
              std::function<A()> compute) {
    // The copies of this ref in the subscriptions and the one returned share a single value. Until
    // a trigger fires it holds initial, which the caller has to compute.
    const RxRef<A> value(std::move(initial));
    for (const auto& trigger : triggers)
        (void)trigger.subscribe(tracker, [value, compute](const Unit&) { value.setValue(compute()); });
    return value;
}

} // namespace

// Measures how far the player is from the last claimed reward's level to the next unclaimed one's.
// Claimed 4, next 8 and player 6 give (6 - 4) / (8 - 4) = 0.5.
Option<float> PlayerValues::rewardProgress(Level lastClaimed, Option<Level> next, Level player) {
    // Nothing is left to claim, which None tells apart from a progress of zero.
    if (!next) return None;
    const Level nextLevel = next.get();
    // A higher reward may be claimed before a lower one: with levels 2 and 9 claimed and 5 open,
    // the last is 9 and the next is 5, which counts as full. This also keeps an empty or reversed
    // range from inverseLerp.
    if (lastClaimed.level >= nextLevel.level) return some(1.f);
    return some(math::inverseLerp(static_cast<float>(lastClaimed.level), static_cast<float>(nextLevel.level),
                                  static_cast<float>(player.level)));
}

void PlayerValues::build(const Sources& sources) {
    const GameStateRx state = sources.gameStateRx;
    const ServerGameConfig& config = *sources.serverGameConfig;
    const GameConfigAsset& gameConfig = *sources.gameConfig;
    IDisposableTracker& tracker = *sources.tracker;
    const auto user = [](const std::shared_ptr<GameState>& s) -> const UserState& { return *s->user(); };

    // Technologies the player may unlock now.
    const RxVal<TechnologyStateValue> technologyState = state.map([](const std::shared_ptr<GameState>& s) {
        // Narrows the state to what the counts depend on, so a change elsewhere, such as in the
        // nickname, leaves this value equal.
        return TechnologyStateValue{s->upgradablesV(), s->unlockedTechnologiesV(), s->user()->researchTokens};
    });
    std::vector<TechnologyFor> owners;
    for (const auto& weapon : gameConfig.weapons.allWeapons()) owners.push_back({weapon});
    for (const auto& character : gameConfig.charactersData.characters) owners.push_back({character});
    Dictionary<UpgradableGuid, RxVal<std::uint32_t>> counts;
    const TechnologyCostLadder costLadder = config.technologyCostLadder;
    const TechnologyLevelLadder levelLadder = config.technologyLevelLadder;
    for (const TechnologyFor& owner : owners) {
        const UpgradableGuid guid = owner.upgradableGuid();
        // Keeps one count for each guid; a later owner with the same guid is skipped.
        if (counts.find(guid)) continue;
        // The mapped value only signals a change; the count itself is taken from the whole current
        // state.
        counts.add(guid, technologyState.map([state, owner, costLadder, levelLadder](const TechnologyStateValue&) {
            return online::availableTechnologiesToUnlock(*state.value(), owner, costLadder, levelLadder);
        }));
    }
    availableTechnologiesToUnlock = TechnologiesToUnlock(std::move(counts));

    // VIP, the daily-quest reward and the chest keys.
    vipState = RxVal<VipState>::constant(config.vipState);
    vipLevel = vipState.map([](const VipState& vip) { return vip.vipLevel; });
    isVipRx = vipLevel.map([](VipLevel level) { return level != VipLevel::_0; });
    // Copied: a screen may hold a value past the session's end.
    dailyQuestsReward = vipLevel.map([shared = std::make_shared<const ServerGameConfig>(config)](VipLevel level) {
        return shared->dailyQuestReward(level);
    });
    const ServerChestsConfig chests = config.chests;
    maxChestKeys = RxValOps::zip(vipLevel, state, [chests](VipLevel level, const std::shared_ptr<GameState>& s) {
        return chests.getMaxChestKeys(level, s->user()->expandedStorageLevel);
    });
    passiveIncomePerSecond = vipLevel.map(
        [chests](VipLevel level) { return PassiveIncomeChestKeysPerSecond{chests.passiveIncomePerSecond(level)}; });
    tracker.track(ASync::EveryXSeconds(1, [ticks = ticks_] {
        ticks.push();
        return true;
    }));
    // Here max and rate are copies of the members as they stand, so both must be assigned above.
    // The same function gives the starting value and the later ones.
    const auto poolKeys = [state, max = maxChestKeys, rate = passiveIncomePerSecond] {
        return state.value()->user()->chestKeys.currentPoolKeys(max.value(), rate.value());
    };
    currentPoolKeysRx =
        cell<ChestKeys>(tracker, poolKeys(),
                        {RxValOps::toEventSource(maxChestKeys), RxValOps::toEventSource(passiveIncomePerSecond),
                         RxValOps::toEventSource(state), ticks_},
                        poolKeys);
    currentSpinKeysRx = state.map([user](const std::shared_ptr<GameState>& s) { return user(s).chestKeys.spinKeys; });
    ticks_.push();

    const CampaignStage maxStage = config.maxCampaignStage;
    currentCampaignStageRx = state.map([maxStage](const std::shared_ptr<GameState>& s) {
        const CampaignStage stage = s->user()->campaignStage;
        // Caps the stage at the config's highest: with a maximum of 40, a stored 43 gives 40 and
        // 12 stays 12.
        return stage.s < maxStage.s ? stage : maxStage;
    });
    const RxVal<TutorialsPassed> tutorialsPassed =
        state.map([](const std::shared_ptr<GameState>& s) { return s->user()->tutorialsPassed; });
    const TeamGameMode startingMode = config.gameProgress.startingGameMode;
    startingTournamentGameModeTutorialPassed = tutorialsPassed.map([startingMode](TutorialsPassed passed) {
        return TutorialsPassed_::isModeTutorialPassed(passed, startingMode);
    });
    // Needs both a ready video and a spin left; NoOpIronSource's constant false keeps this false
    // whatever the state holds.
    spinWheelForAdAvailableRx = RxValOps::zip(sources.ads->rewardedVideoAvailable(), state,
                                              [](bool available, const std::shared_ptr<GameState>& s) {
                                                  return available && s->user()->availableAdSpins > 0;
                                              });

    // Shop offers.
    shopOffersRx = RxRef<ConcreteShopOffers>(config.shopOffers);
    specialOfferRx = RxRef<Option<SpecialOffer>>(config.specialOffer);
    // An empty slot does not count as free, and a list without offers gives false.
    hasFreeShopOffersRx = shopOffersRx.map([](const ConcreteShopOffers& offers) {
        return std::ranges::any_of(offers.offers, [](const Option<ConcreteShopOffer>& offer) {
            return offer && game::isFree(offer.get().price());
        });
    });
    const Handle<GameConfigAsset> gameConfigHandle = sources.gameConfig;
    playerLevel = state.map(
        [gameConfigHandle](const std::shared_ptr<GameState>& s) { return s->playerLevel(*gameConfigHandle); });

    // Who the player is.
    const std::string initialName = gameConfig.tutorial.initialPlayerName;
    playerNickname = state.map(
        [initialName](const std::shared_ptr<GameState>& s) { return s->user()->nickname.getOrElse(initialName); });
    const std::string discriminator = sources.userId.discriminator();
    // Empty until the player has a nickname, so the initial name used until then goes without a
    // discriminator.
    playerDiscriminator = state.map([discriminator](const std::shared_ptr<GameState>& s) {
        return s->user()->nickname ? discriminator : std::string();
    });
    playerMmr = state.map([](const std::shared_ptr<GameState>& s) { return s->user()->mmr; });
    const GameProgress progress = config.gameProgress;
    unlockedGameModesRx =
        tutorialsPassed.map([progress](TutorialsPassed passed) { return progress.unlockedGameModes(passed); });

    // Level rewards.
    const ImmutableArray<LevelReward> levelRewards = config.gameProgress.levelRewards;
    const RxVal<ImmutableHashSet<std::int16_t>> claimed =
        state.map([](const std::shared_ptr<GameState>& s) { return s->user()->claimedRewards; });
    // Looks through the whole list, so the rewards need not be sorted. With rewards at levels 5, 2
    // and 9 and the one at 2 claimed, it gives 5; with all claimed, none.
    nextLevelRewardAt = claimed.map([levelRewards](const ImmutableHashSet<std::int16_t>& ids) {
        Option<Level> lowest;
        for (const LevelReward& reward : levelRewards)
            if (!ids.contains(reward.id) && (!lowest || reward.level.level < lowest.get().level))
                lowest = some(reward.level);
        return lowest;
    });
    // The highest claimed level, not the latest claim; with nothing claimed it stays a default
    // Level.
    const RxVal<Level> lastClaimed = claimed.map([levelRewards](const ImmutableHashSet<std::int16_t>& ids) {
        Level highest;
        for (const LevelReward& reward : levelRewards)
            if (ids.contains(reward.id) && reward.level.level > highest.level) highest = reward.level;
        return highest;
    });
    currentRewardProgressRx = RxValOps::zip(lastClaimed, nextLevelRewardAt, playerLevel, &PlayerValues::rewardProgress);
}

} // namespace online
