#pragma once

#include "core/collections/immutable_set.h"
#include "core/time/unix_time.h"
#include "online/records/state/chest_keys.h"
#include "progression/metagame/economy/counters.h"
#include "progression/metagame/tutorials.h"
#include "records/quests/daily_quests.h"
#include "sim/data/match/match_values.h"

namespace online {

/// The player's user record: balances, keys, the selected character, quests, tutorials. One object for the whole
/// session, changed field by field. Balances are signed: local spending may take them below 0.
class UserState {
public:
    using DailyQuests = qel::replays::daily_quests::DailyQuests;

    UserState(Option<std::string> nickname, std::int32_t softCurrency, std::int32_t hardCurrency,
              std::int32_t skinTokens, std::int32_t researchTokens, std::int32_t availableAdSpins,
              DBChestKeys chestKeys, UpgradableGuid characterGuid, UnixTime nextOffersRefresh,
              UnixTime dailyQuestRefresh, std::int32_t doublers, DailyQuests dailyQuests,
              TutorialsPassed tutorialsPassed, ImmutableHashSet<std::int16_t> claimedRewards, MMR mmr,
              ExpandedStorageLevel expandedStorageLevel, CampaignStage campaignStage);

    /// Reads the "user" object; the rating comes from the login reply, not from this object.
    static ConfigParser<std::shared_ptr<UserState>> parser(MMR mmr);

    Option<std::string> nickname;
    std::int32_t softCurrency = 0;
    std::int32_t hardCurrency = 0;
    std::int32_t skinTokens = 0;
    std::int32_t researchTokens = 0;
    /// Spins of the wheel that watching an ad still gives.
    std::int32_t availableAdSpins = 0;
    DBChestKeys chestKeys;
    /// The selected character.
    UpgradableGuid characterGuid;
    UnixTime nextOffersRefresh;
    UnixTime dailyQuestRefresh;
    std::int32_t doublers = 0;
    DailyQuests dailyQuests;
    TutorialsPassed tutorialsPassed{};
    /// The ids of the level rewards already claimed.
    ImmutableHashSet<std::int16_t> claimedRewards;
    MMR mmr;
    ExpandedStorageLevel expandedStorageLevel;
    CampaignStage campaignStage;

    /// Never, not even itself: a write-back of the same edited record must notify.
    bool Equals(const UserState&) const { return false; }
    std::int32_t GetHashCode() const;
    std::string ToString() const;
};

} // namespace online
