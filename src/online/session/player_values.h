#pragma once

#include "core/collections/immutable_dictionary.h"
#include "online/records/config/server_game_config.h"
#include "online/records/state/game_state.h"
#include "online/session/outside_services.h"
#include "reactive/streams/subject.h"

namespace online {

using GameStateRx = RxVal<std::shared_ptr<GameState>>;

/// What the logged-in session derives from its state and configuration for the menus. Every edit of the state
/// re-announces it, so each value is recomputed after every change, and its subscribers hear only of new values.
struct PlayerValues {
    using TechnologiesToUnlock = ImmutableDictionary<UpgradableGuid, RxVal<std::uint32_t>>;

    /// Per weapon (starting, then normal) and character: how many technologies the player may unlock now.
    TechnologiesToUnlock availableTechnologiesToUnlock;
    RxVal<VipState> vipState;
    RxVal<VipLevel> vipLevel;
    RxVal<bool> isVipRx;
    RxVal<std::uint32_t> dailyQuestsReward;
    RxVal<MaxChestKeys> maxChestKeys;
    RxVal<PassiveIncomeChestKeysPerSecond> passiveIncomePerSecond;
    /// Grows with the time since the keys were stored, one tick a second, up to the cap.
    RxVal<ChestKeys> currentPoolKeysRx;
    RxVal<ChestKeys> currentSpinKeysRx;
    RxVal<CampaignStage> currentCampaignStageRx;
    RxVal<bool> startingTournamentGameModeTutorialPassed;
    RxVal<bool> spinWheelForAdAvailableRx;
    /// The menus replace a slot after an offer was used.
    RxRef<ConcreteShopOffers> shopOffersRx;
    RxRef<Option<SpecialOffer>> specialOfferRx;
    RxVal<bool> hasFreeShopOffersRx;
    RxVal<Level> playerLevel;
    RxVal<std::string> playerNickname;
    RxVal<std::string> playerDiscriminator;
    RxVal<MMR> playerMmr;
    RxVal<NonEmpty<ImmutableHashSet<TeamGameMode>>> unlockedGameModesRx;
    RxVal<Option<Level>> nextLevelRewardAt;
    RxVal<Option<float>> currentRewardProgressRx;

    /// What the values are made of.
    struct Sources {
        GameStateRx gameStateRx;
        const ServerGameConfig* serverGameConfig = nullptr;
        Handle<GameConfigAsset> gameConfig;
        std::shared_ptr<IIronSource> ads;
        UserId userId;
        /// Keeps the one-second tick and the subscriptions.
        IDisposableTracker* tracker = nullptr;
    };

    /// In the order of construction; the tick starts here and ends with the tracker.
    void build(const Sources& sources);

    /// Progress from the last claimed level reward to the next: none without a next one, else the player's level
    /// between the two, limited to 0..1, and 1 when the last is not below the next.
    static Option<float> rewardProgress(Level lastClaimed, Option<Level> next, Level player);

private:
    Subject<Unit> ticks_;
};

} // namespace online
