#pragma once

#include "core/collections/immutable_list.h"
#include "core/data/range.h"
#include "core/time/unix_time.h"
#include "game/analytics/game_event.h"
#include "online/records/config/chests_config.h"
#include "online/records/config/friend_service_config.h"
#include "online/records/config/relay_config.h"
#include "online/records/economy/game_progress.h"
#include "online/records/economy/match_rewards.h"
#include "online/records/economy/shop.h"
#include "online/records/inbox_messages.h"
#include "online/records/promo_codes.h"
#include "online/records/replay_sender_config.h"
#include "progression/metagame/economy/level_rewards.h"
#include "progression/metagame/economy/special_offer.h"
#include "progression/metagame/technologies/ladders.h"

// The game configuration that the server decides for the player, at the top level of the login reply. It never
// changes while the player stays logged in.

namespace online {

/// Which statistics a match shows. The server may send any number up to 255.
enum class ShowInGameStats : std::uint8_t { None = 0, Ping = 1, FPS = 2, PingAndFPS = 3 };
QEL_ENUM_NAMES(ShowInGameStats, None, Ping, FPS, PingAndFPS)

/// The shop's tabs of goods bought for hard currency.
struct HardCurrencyShopItems {
    ImmutableList<ItemForHardCurrency> gold, doublers, researchTokens, skinTokens;
    QEL_RECORD(HardCurrencyShopItems, gold, doublers, researchTokens, skinTokens)
};

/// One VIP tier as the shop's panel and the popup show it.
struct Vip {
    Option<ShopBadgeData> badge;
    std::string description;
    QEL_RECORD(Vip, badge, description)

    static const ConfigParser<Vip>& parser();
};

/// The player's VIP tier and when it ends. The client never decides a tier itself.
struct VipState {
    VipLevel vipLevel{};
    Option<UnixTime> expiresAt;
    QEL_RECORD(VipState, vipLevel, expiresAt)

    static const ConfigParser<VipState>& parser();
    static const ConfigParser<Option<VipState>>& parserOpt();
};

/// How many tokens one upgradable's token gives of another kind.
struct TokenExchange {
    struct To {
        std::uint32_t toWeapon = 0, toStartingWeapon = 0, toCharacter = 0;
        QEL_RECORD(To, toWeapon, toStartingWeapon, toCharacter)

        static const ConfigParser<To>& parser();
        /// Throws on "type" for a value outside the three.
        std::uint32_t get(UpgradableType type) const;
    };

    DependsOnVIP<To> fromWeapon, fromStartingWeapon, fromCharacter;
    QEL_RECORD(TokenExchange, fromWeapon, fromStartingWeapon, fromCharacter)

    static const ConfigParser<TokenExchange>& parser();
    /// Throws on "type" for a value outside the three.
    const To& get(UpgradableType type, VipLevel vipLevel) const;
    std::uint32_t ratio(UpgradableType from, UpgradableType to, VipLevel vipLevel) const;
};

/// Entry i is the ratings of rank i.
struct MMRRankTable {
    ImmutableList<URange> table;
    QEL_RECORD(MMRRankTable, table)

    /// [[from, to], ...].
    static const ConfigParser<MMRRankTable>& parser();

    /// The first entry that holds the rating (a negative one counts as 0); else the last rank above the last entry,
    /// and rank 0 below the first or in a gap, both with the one-point range of the rating. An empty table logs an
    /// error and gives rank 0.
    std::pair<std::uint32_t, URange> getIndexAndRange(MMR mmr) const;
    std::uint32_t getIndex(MMR mmr) const { return getIndexAndRange(mmr).first; }
};

class ServerGameConfig {
public:
    /// An analytics event that the logged-in session sends once at login.
    struct AnalyticsEvent {
        enum class EmitOn : std::uint8_t { FirstSession = 1, OtherSessions = 2 };
        QEL_NESTED_ENUM_NAMES(EmitOn, FirstSession, OtherSessions)

        game::GameEvent::ServerGameConfigEvent evt;
        /// Flags; 3 sends it at every login, 0 never.
        std::uint8_t emitOn = 0;
        QEL_RECORD(AnalyticsEvent, evt, emitOn)

        static const ConfigParser<AnalyticsEvent>& parser();
        bool shouldEmit(bool firstSession) const;
    };

    GameProgress gameProgress;
    ServerChestsConfig chests;
    ConcreteShopOffers shopOffers;
    HardCurrencyShopItems hardCurrencyShopItems;
    Option<SpecialOffer> specialOffer;
    MatchRewards matchCompletedInfo;
    TokenExchange tokenExchange;
    FriendServiceConfig friendServiceConfig;
    /// Read from "relayConfig", which may be missing or null: the relay's name server is then on the default port.
    Option<RelayConfig> relayConfig;
    /// None: matches are not sent to a replay sink.
    Option<ReplaySenderConfig> replaySenderConfig;
    FBConversionEvents fbConversionEvents;
    bool isGoogleConnected = false;
    bool showAutoRunButton = false;
    VipState vipState;
    Vip vip1, vip2;
    TechnologyCostLadder technologyCostLadder;
    TechnologyLevelLadder technologyLevelLadder;
    qel::lib::Duration serverPrefsWaitForStore;
    qel::lib::Duration serverPrefsForceStoreAfter;
    /// Kept as sent, also above 3.
    ShowInGameStats showInGameStats{};
    bool showClaimPromoCode = false;
    bool showUnlockTalentTutorial = false;
    bool showPlayerLevels = false;
    bool showBotIcons = false;
    bool adsEnabled = false;
    MMRRankTable mmrRanks;
    DependsOnVIP<std::uint32_t> dailyQuestRewardMultiplier;
    /// The link to the game's group on an outside chat service; opened by the platform's link opener.
    std::string discordUrl;
    std::string discordExclusiveMessage;
    Feedback feedback;
    UnlockCostHard changeNicknameCost;
    bool rankedSelectionEnabled = false;
    /// Read from "logInEvents".
    ImmutableArrayC<AnalyticsEvent> analyticsEvents;
    ResearchTokensPerLevelUp characterLevelUpResearchTokens;
    TechsCanBeAdditive techsCanBeAdditive;
    TechsCanBeAdditive techsCanBeAdditiveCampaign;
    std::uint32_t adSpinsGivenAfterNormalSpin = 0;
    CampaignStage maxCampaignStage;
    ChestKeys tokensNeededToLaunchCampaign;
    QEL_RECORD(ServerGameConfig, gameProgress, chests, shopOffers, hardCurrencyShopItems, specialOffer,
               matchCompletedInfo, tokenExchange, friendServiceConfig, relayConfig, replaySenderConfig,
               fbConversionEvents, isGoogleConnected, showAutoRunButton, vipState, vip1, vip2, technologyCostLadder,
               technologyLevelLadder, serverPrefsWaitForStore, serverPrefsForceStoreAfter, showInGameStats,
               showClaimPromoCode, showUnlockTalentTutorial, showPlayerLevels, showBotIcons, adsEnabled, mmrRanks,
               dailyQuestRewardMultiplier, discordUrl, discordExclusiveMessage, feedback, changeNicknameCost,
               rankedSelectionEnabled, analyticsEvents, characterLevelUpResearchTokens, techsCanBeAdditive,
               techsCanBeAdditiveCampaign, adSpinsGivenAfterNormalSpin, maxCampaignStage, tokensNeededToLaunchCampaign)

    /// Reads its keys from the top level of the login reply, in the server's order; the first bad key fails all.
    static ServerGameConfig read(const Config& c);

    /// The level's multiplier times the keys a spin costs, wrapping as 32 unsigned bits do.
    std::uint32_t dailyQuestReward(VipLevel vipLevel) const;
    /// None for no VIP; throws on "vipLevel" for a value outside the three.
    Option<Vip> vip(VipLevel vipLevel) const;
};

} // namespace online
