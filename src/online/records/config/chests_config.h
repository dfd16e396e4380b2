#pragma once

#include "core/collections/immutable_list.h"
#include "core/data/duration.h"
#include "online/base.h"
#include "progression/metagame/economy/counters.h"
#include "progression/metagame/economy/depends_on_vip.h"
#include "progression/metagame/economy/rewards.h"
#include "progression/metagame/economy/same8.h"

// The chest keys' economy as the server decides it: passive income, the cap and its extensions, the wheel.

namespace online {

/// A cap on the pool of chest keys.
struct MaxChestKeys {
    std::uint32_t v = 0;
    QEL_RECORD(MaxChestKeys, v)

    operator std::uint32_t() const { return v; }

    static const ConfigParser<MaxChestKeys>& parser();
    static const ConfigParser<DependsOnVIP<MaxChestKeys>>& vipParser();
};

struct PassiveIncomeChestKeysPerSecond {
    double v = 0;
    QEL_RECORD(PassiveIncomeChestKeysPerSecond, v)

    operator double() const { return v; }

    /// Any number.
    static const ConfigParser<PassiveIncomeChestKeysPerSecond>& parser();
};

/// The "chests" object of the server's game configuration.
struct ServerChestsConfig {
    /// One extension of the cap that the player can buy.
    struct StorageExtensionLevelDefinition {
        /// Keys added to the cap.
        std::uint32_t amount = 0;
        /// In hard currency.
        std::uint32_t cost = 0;
        QEL_RECORD(StorageExtensionLevelDefinition, amount, cost)

        static const ConfigParser<StorageExtensionLevelDefinition>& parser();
    };

    /// Over which `passiveIncomeRate` keys accrue. Its key is "passiveIncomeRatio".
    qel::lib::Duration passiveIncomePeriod;
    DependsOnVIP<ChestKeys> passiveIncomeRate;
    /// What one spin of the wheel costs.
    ChestKeys keysToSpin;
    DependsOnVIP<MaxChestKeys> maxChestKeys;
    ImmutableArray<StorageExtensionLevelDefinition> storageExtensionLevels;
    /// Read from "wheelOfFortune.rewards".
    Same8<WofReward> wheelOfFortuneRewards;
    QEL_RECORD(ServerChestsConfig, passiveIncomePeriod, passiveIncomeRate, keysToSpin, maxChestKeys,
               storageExtensionLevels, wheelOfFortuneRewards)

    static const ConfigParser<ServerChestsConfig>& parser();

    /// The base cap of the VIP level plus the first `level` extensions, clamped to the unsigned range.
    MaxChestKeys getMaxChestKeys(VipLevel vipLevel, ExpandedStorageLevel level) const;
    /// Level 1 is the first extension; 0 and levels past the last give none.
    Option<StorageExtensionLevelDefinition> getStorageExpansionLevelDefinition(ExpandedStorageLevel level) const;
    /// Keys a second. A period of 0 gives infinity, or NaN for a rate of 0.
    double passiveIncomePerSecond(VipLevel vipLevel) const;
};

} // namespace online
