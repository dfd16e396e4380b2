/*
 * Defines the kinds of shop offer and the variant that holds one of them. The currency of a price
 * is part of its type: the cost member of each offer struct says what the player pays with, while
 * the other members say what is bought.
 */
#pragma once

#include "core/collections/immutable_list.h"
#include "progression/metagame/economy/unlock_costs.h"
#include "sim/data/match/match_values.h"

namespace game {

/// Only shown: an offer's cost already includes it.
struct Discount {
    std::uint8_t percentage = 0;
    QEL_RECORD(Discount, percentage)
};

// The part alone does not say whom it belongs to, so the offer carries the character as well.
struct SkinPartOffer {
    UpgradableGuid character;
    QGuid id;
    UnlockCostSkinTokens cost;
    Discount discount;
    QEL_RECORD(SkinPartOffer, character, id, cost, discount)
};

struct CharacterOffer {
    UpgradableGuid character;
    UnlockCostSoft cost;
    Discount discount;
    QEL_RECORD(CharacterOffer, character, cost, discount)
};

struct WeaponOffer {
    UpgradableGuid weapon;
    UnlockCostSoft cost;
    Discount discount;
    QEL_RECORD(WeaponOffer, weapon, cost, discount)
};

struct SkinTokensOffer {
    // The amount the player receives; what it costs is in cost.
    std::uint32_t tokens = 0;
    UnlockCostHard cost;
    Discount discount;
    QEL_RECORD(SkinTokensOffer, tokens, cost, discount)
};

struct ResearchTokensOffer {
    std::uint32_t tokens = 0;
    UnlockCostHard cost;
    Discount discount;
    QEL_RECORD(ResearchTokensOffer, tokens, cost, discount)
};

struct SoftCurrencyOffer {
    std::uint32_t currency = 0;
    UnlockCostHard cost;
    Discount discount;
    QEL_RECORD(SoftCurrencyOffer, currency, cost, discount)
};

// The visitors behind price and discount read cost and discount from whichever offer is held, so a
// new alternative must have both members, with a cost type that IUnlockCostShopOffer can be made
// from. It also needs a branch in the parser.
struct ConcreteShopOffer {
    /// Take it apart with `match`.
    std::variant<SkinPartOffer, CharacterOffer, WeaponOffer, SkinTokensOffer, ResearchTokensOffer, SoftCurrencyOffer>
        value;

    static const ConfigParser<ConcreteShopOffer>& parser();
    static const ConfigParser<Option<ConcreteShopOffer>>& optParser();
    static const ConfigParser<ImmutableArray<Option<ConcreteShopOffer>>>& arrayParser();

    IUnlockCostShopOffer price() const;
    Discount discount() const;

    bool operator==(const ConcreteShopOffer&) const;
    std::int32_t GetHashCode() const;
    std::string ToString() const;
};

} // namespace game
