/*
 * Reads level rewards from config and computes the research tokens for a level-up.
 * LevelReward::parser reads the level, the numeric id and a nested reward object, whose type
 * string decides which alternative LevelRewardType::parser builds. Hashing and text are forwarded
 * to whichever alternative is held.
 */
#include "progression/metagame/economy/level_rewards.h"

#include <algorithm>
#include <cmath>

#include "core/json/collection_parsers.h"
#include "progression/metagame/parsing.h"
#include "records/matched/parsers.h"
#include "sim/values/match_credit.h"

namespace game {

const ConfigParser<LevelRewardType>& LevelRewardType::parser() {
    return objectParser([](const Config& c) -> LevelRewardType {
        const std::string type = c.getString("type");
        // A lambda, so that the asset id is read only for the two types that have one; currency
        // entries need no id key.
        const auto id = [&] { return c.get("id", qel::replays::Parsers::upgradableGuid()); };
        if (type == "SoftCurrency") return {SoftCurrency{c.getUInt("amount")}};
        if (type == "ResearchTokens") return {ResearchTokens{c.getUInt("amount")}};
        if (type == "SkinTokens") return {SkinTokens{c.getUInt("amount")}};
        if (type == "HardCurrency") return {HardCurrency{c.getUInt("amount")}};
        if (type == "Doublers") return {Doublers{c.getUInt("amount")}};
        if (type == "Character") return {Character{id()}};
        if (type == "StarterWeapon") return {StarterWeapon{id()}};
        // Type names are compared exactly, including case, so softcurrency ends here and not as
        // SoftCurrency.
        throw ArgumentOutOfRangeException("unknown value", "type", type);
    });
}

bool LevelRewardType::operator==(const LevelRewardType&) const = default;

std::int32_t LevelRewardType::GetHashCode() const {
    // The visitor adds nothing for which alternative is held. Equality does compare that, so it,
    // and not the hash, decides whether two rewards are the same.
    return std::visit([](const auto& reward) { return reward.GetHashCode(); }, value);
}

std::string LevelRewardType::ToString() const {
    return std::visit([](const auto& reward) { return reward.ToString(); }, value);
}

const ConfigParser<LevelReward>& LevelReward::parser() {
    return objectParser([](const Config& c) {
        // This id is a 16-bit number at the top level of the entry, separate from the asset id
        // that may sit inside reward.
        return LevelReward{c.get("level", Level::parser()), c.get("id", Config::shortParser()),
                           c.get("reward", LevelRewardType::parser())};
    });
}

const ConfigParser<ImmutableArray<LevelReward>>& LevelReward::arrayParser() {
    static const auto& list = immortal(Config::immutableArrayParser(parser()));
    return list;
}

const ConfigParser<ResearchTokensPerLevelUp>& ResearchTokensPerLevelUp::parser() {
    return objectParser([](const Config& c) {
        // The multiplier goes through a parser for floats given as strings, whereas the addition
        // is read as an unsigned integer.
        return ResearchTokensPerLevelUp{c.get("multiplier", Config::floatFromStringParser()), c.getUInt("addition")};
    });
}

std::uint32_t ResearchTokensPerLevelUp::calculate(std::uint32_t levelReached) const {
    return detrix::credit::levelUpResearchTokens(multiplier, addition, levelReached);
}

} // namespace game
