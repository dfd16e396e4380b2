/*
 * Parses the chest economy out of the server's configuration and derives from it the figures the
 * game needs: the key cap, the next extension and the income rate. The parsers build on one
 * another, from single values through tables per VIP level to the whole object. The calculations
 * read only the parsed fields and their arguments, so the same config and levels give the same
 * answers.
 */
#include "online/records/config/chests_config.h"

#include "core/json/collection_parsers.h"
#include "progression/metagame/parsing.h"
#include "sim/values/match_credit.h"

namespace online {

const ConfigParser<MaxChestKeys>& MaxChestKeys::parser() { return countParser<MaxChestKeys>(); }

const ConfigParser<DependsOnVIP<MaxChestKeys>>& MaxChestKeys::vipParser() {
    // A local static, so the parser is built once, at the first call, and later calls return the
    // same reference.
    static const auto& vip = immortal(DependsOnVIP<MaxChestKeys>::parser(parser()));
    return vip;
}

const ConfigParser<PassiveIncomeChestKeysPerSecond>& PassiveIncomeChestKeysPerSecond::parser() {
    static const auto& parser = immortal(Config::doubleParser().mapTo<PassiveIncomeChestKeysPerSecond>());
    return parser;
}

const ConfigParser<ServerChestsConfig::StorageExtensionLevelDefinition>&
ServerChestsConfig::StorageExtensionLevelDefinition::parser() {
    return objectParser([](const Config& c) {
        const auto amount = c.getUInt("amount");
        return StorageExtensionLevelDefinition{amount, c.getUInt("cost")};
    });
}

const ConfigParser<ServerChestsConfig>& ServerChestsConfig::parser() {
    return objectParser([](const Config& c) {
        // These two parsers are built when the first config is parsed and are reused for later
        // ones.
        static const auto& levels = immortal(Config::immutableArrayParser(StorageExtensionLevelDefinition::parser()));
        static const auto& wheel = immortal(Same8<WofReward>::parser(WofReward::parser()));
        ServerChestsConfig config;
        config.passiveIncomePeriod = c.get("passiveIncomeRatio", qel::lib::Duration::configParser());
        config.passiveIncomeRate = c.get("passiveIncomeRate", ChestKeys::vipParser());
        config.keysToSpin = c.get("keysToSpin", ChestKeys::parser());
        config.maxChestKeys = c.get("maxChestKeys", MaxChestKeys::vipParser());
        config.storageExtensionLevels = c.get("storageExtensionLevels", levels);
        config.wheelOfFortuneRewards = c.get("wheelOfFortune.rewards", wheel);
        return config;
    });
}

MaxChestKeys ServerChestsConfig::getMaxChestKeys(VipLevel vipLevel, ExpandedStorageLevel level) const {
    // With a base cap of 100 and extensions of 20 and 30, level 1 gives 120 and level 2 gives 150.
    return {detrix::credit::poolCap(
        maxChestKeys[vipLevel], storageExtensionLevels,
        [](const StorageExtensionLevelDefinition& extension) { return extension.amount; }, level.level)};
}

Option<ServerChestsConfig::StorageExtensionLevelDefinition> ServerChestsConfig::getStorageExpansionLevelDefinition(
    ExpandedStorageLevel level) const {
    // Levels count from 1 and the array from 0: with 3 extensions, level 3 reads index 2 and level
    // 4 gives none. Level 0 must be turned away here, since the index below subtracts 1.
    if (level.level == 0 || level.level > storageExtensionLevels.size()) return None;
    return some(storageExtensionLevels[level.level - 1]);
}

double ServerChestsConfig::passiveIncomePerSecond(VipLevel vipLevel) const {
    // The period is passed in milliseconds while the result is per second: 10 keys over 5000 ms
    // make 2 keys a second.
    return detrix::credit::keysPerSecond(passiveIncomeRate[vipLevel].keys, passiveIncomePeriod.millis());
}

} // namespace online
