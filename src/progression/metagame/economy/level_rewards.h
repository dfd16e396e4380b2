/*
 * Describes what levelling up gives a player. A LevelReward ties a level and an id to one
 * LevelRewardType, which holds exactly one kind of reward, and ResearchTokensPerLevelUp computes a
 * token amount from the level reached.
 */
#pragma once

#include "core/collections/immutable_list.h"
#include "progression/base.h"
#include "progression/metagame/match.h"
#include "sim/data/match/match_values.h"

namespace game {

// The amounts are wrapped in separate structs so that the variant can tell 5 soft currency from 5
// skin tokens, though both are the same integer inside. A default-made value holds SoftCurrency
// with amount 0, the first alternative. A new kind needs a struct, a place in the variant and a
// branch in the parser.
struct LevelRewardType {
    // With member initialisers the variant below could not be default-constructed inside this class.
    struct SoftCurrency {
        std::uint32_t amount;
        QEL_RECORD(SoftCurrency, amount)
    };
    struct ResearchTokens {
        std::uint32_t amount;
        QEL_RECORD(ResearchTokens, amount)
    };
    struct SkinTokens {
        std::uint32_t amount;
        QEL_RECORD(SkinTokens, amount)
    };
    struct HardCurrency {
        std::uint32_t amount;
        QEL_RECORD(HardCurrency, amount)
    };
    struct Character {
        UpgradableGuid id;
        QEL_RECORD(Character, id)
    };
    struct Doublers {
        std::uint32_t amount;
        QEL_RECORD(Doublers, amount)
    };
    struct StarterWeapon {
        UpgradableGuid id;
        QEL_RECORD(StarterWeapon, id)
    };

    /// Take it apart with `match`.
    std::variant<SoftCurrency, ResearchTokens, SkinTokens, HardCurrency, Character, Doublers, StarterWeapon> value;

    static const ConfigParser<LevelRewardType>& parser();

    // Equal only when both hold the same alternative with equal contents.
    bool operator==(const LevelRewardType&) const;
    std::int32_t GetHashCode() const;
    std::string ToString() const;
};

struct LevelReward {
    /// The player's level from which it may be claimed.
    Level level;
    std::int16_t id = 0;
    LevelRewardType reward;
    QEL_RECORD(LevelReward, level, id, reward)

    static const ConfigParser<LevelReward>& parser();
    static const ConfigParser<ImmutableArray<LevelReward>>& arrayParser();
};

/// What a character's new level grants.
struct ResearchTokensPerLevelUp {
    float multiplier = 0;
    std::uint32_t addition = 0;
    QEL_RECORD(ResearchTokensPerLevelUp, multiplier, addition)

    static const ConfigParser<ResearchTokensPerLevelUp>& parser();
    std::uint32_t calculate(std::uint32_t levelReached) const;
};

} // namespace game
