/*
 * Defines the bundle of currency amounts that rewards are counted in, and the wheel's
 * single-currency reward, which converts to such a bundle through toRewards.
 */
#pragma once

#include "core/collections/immutable_list.h"
#include "core/data/forward.h"
#include "progression/base.h"

namespace game {

/// An amount of each currency. Sums wrap.
struct Rewards {
    // Input to copy, where an empty field means unchanged. Doublers come before skin tokens here
    // but after them in Rewards, so fill this by name and not by position.
    struct Changes {
        Option<std::uint32_t> softCurrency, hardCurrency, doublers, skinTokens, researchTokens;
    };

    // The order matters to the parser, copy and merge, which build a Rewards by position.
    std::uint32_t softCurrency = 0, hardCurrency = 0, skinTokens = 0, doublers = 0, researchTokens = 0;
    QEL_RECORD(Rewards, softCurrency, hardCurrency, skinTokens, doublers, researchTokens)

    static Rewards justHardCurrency(std::uint32_t count) { return {.hardCurrency = count}; }
    static const ConfigParser<Rewards>& parser();
    static const ConfigParser<ImmutableArray<Rewards>>& arrayParser();

    Rewards copy(const Changes& changes) const;
    Rewards merge(const Rewards& r) const;
};

/// What the wheel of fortune gives.
enum class WofRewardType : std::uint8_t { SoftCurrency, ResearchToken, Doubler, SkinToken };
QEL_ENUM_NAMES(WofRewardType, SoftCurrency, ResearchToken, Doubler, SkinToken)

namespace RewardType_ {
const ConfigParser<WofRewardType>& parser();
} // namespace RewardType_

struct WofReward {
    WofRewardType type{};
    std::uint32_t amount = 0;
    QEL_RECORD(WofReward, type, amount)

    static const ConfigParser<WofReward>& parser();
    Rewards toRewards() const;
};

} // namespace game
