/*
 * Parses currency amounts and wheel rewards, and combines them. A WofReward names one currency and
 * an amount; toRewards turns it into a Rewards, the common form that merge can add to others and
 * copy can alter field by field.
 */
#include "progression/metagame/economy/rewards.h"

#include "core/json/collection_parsers.h"
#include "progression/metagame/parsing.h"
#include "sim/values/out_of_range.h"

namespace game {

const ConfigParser<Rewards>& Rewards::parser() {
    return objectParser([](const Config& c) {
        // The values are given by position in the order the members are declared. All five are the
        // same integer type, so a swapped pair would compile and silently exchange two currencies.
        return Rewards{c.getUInt("softCurrency"), c.getUInt("hardCurrency"), c.getUInt("skinTokens"),
                       c.getUInt("doublers"), c.getUInt("researchTokens")};
    });
}

const ConfigParser<ImmutableArray<Rewards>>& Rewards::arrayParser() {
    static const auto& list = immortal(Config::immutableArrayParser(parser()));
    return list;
}

// An empty change keeps the present amount, while a change holding 0 sets it to 0. With 10
// doublers, no change leaves 10 and a change of 3 gives 3, not 13.
Rewards Rewards::copy(const Changes& changes) const {
    return {changes.softCurrency.getOrElse(softCurrency), changes.hardCurrency.getOrElse(hardCurrency),
            changes.skinTokens.getOrElse(skinTokens), changes.doublers.getOrElse(doublers),
            changes.researchTokens.getOrElse(researchTokens)};
}

Rewards Rewards::merge(const Rewards& r) const {
    return {softCurrency + r.softCurrency, hardCurrency + r.hardCurrency, skinTokens + r.skinTokens,
            doublers + r.doublers, researchTokens + r.researchTokens};
}

const ConfigParser<WofRewardType>& RewardType_::parser() {
    // These spellings belong to the config and differ from the enumerators' names: research-token
    // is singular, for instance.
    static const auto& parser = immortal(Config::mappingParser<WofRewardType>({
        {"soft-currency", WofRewardType::SoftCurrency},
        {"research-token", WofRewardType::ResearchToken},
        {"doubler", WofRewardType::Doubler},
        {"skin-token", WofRewardType::SkinToken},
    }));
    return parser;
}

const ConfigParser<WofReward>& WofReward::parser() {
    return objectParser([](const Config& c) {
        return WofReward{c.get("type", RewardType_::parser()), c.getUInt("amount")};
    });
}

Rewards WofReward::toRewards() const {
    switch (type) {
        // Fields that are not named stay 0, so a Doubler reward of 3 becomes 3 doublers and
        // nothing else.
        case WofRewardType::SoftCurrency: return {.softCurrency = amount};
        case WofRewardType::ResearchToken: return {.researchTokens = amount};
        case WofRewardType::Doubler: return {.doublers = amount};
        case WofRewardType::SkinToken: return {.skinTokens = amount};
    }
    failUnknownValue("type", type);
}

} // namespace game
