/*
 * Defines one small value type for each currency, so that a price in one currency can't be
 * mistaken for a price in another. The variants close the family in two layers: a shop offer is
 * hard currency, skin tokens or soft currency, and the base is either a whole shop offer or a
 * research-token price. Code that matches on the base therefore handles two cases and needs a
 * second match to reach the currency of an offer.
 */
#pragma once

#include <variant>

#include "core/data/forward.h"
#include "core/fields/fields.h"
#include "progression/base.h"
#include "progression/metagame/match.h"

// A price is one amount of one currency. In JSON and in files it is the bare number.

namespace game {

struct UnlockCostSoft {
    std::uint32_t softCurrency = 0;
    QEL_FIELDS(softCurrency)

    bool isFree() const { return softCurrency == 0; }
    static const ConfigParser<UnlockCostSoft>& parser();

    bool operator==(const UnlockCostSoft&) const = default;
    // Hashes the same field that the defaulted equality compares, so equal costs have equal
    // hashes.
    std::int32_t GetHashCode() const { return hashOf(softCurrency); }
    // The label carries an underscore that the field lacks: 250 gives
    // "UnlockCostSoft(_softCurrency: 250)".
    std::string ToString() const { return format("UnlockCostSoft(_softCurrency: {0})", softCurrency); }
};

// As the first alternative of the shop offer, this is what a default-constructed offer holds: a
// hard price of 0.
struct UnlockCostHard {
    std::uint32_t hardCurrency = 0;

    bool isFree() const { return hardCurrency == 0; }
    static const ConfigParser<UnlockCostHard>& parser();

    bool operator==(const UnlockCostHard&) const = default;
    std::int32_t GetHashCode() const { return hashOf(hardCurrency); }
    std::string ToString() const { return format("UnlockCostHard(_hardCurrency: {0})", hardCurrency); }
};

struct UnlockCostSkinTokens {
    std::uint32_t skinTokens = 0;
    QEL_FIELDS(skinTokens)

    bool isFree() const { return skinTokens == 0; }
    static const ConfigParser<UnlockCostSkinTokens>& parser();

    bool operator==(const UnlockCostSkinTokens&) const = default;
    std::int32_t GetHashCode() const { return hashOf(skinTokens); }
    std::string ToString() const { return format("UnlockCostSkinTokens(_skinTokens: {0})", skinTokens); }
};

// The price that `TechnologyCostLadder::costFor` returns. It can be summed but has no `isFree`,
// and it stands outside the shop offer.
struct UnlockCostResearchTokens {
    std::uint32_t tokens = 0;

    // Unsigned 32-bit addition, which wraps past 4294967295.
    UnlockCostResearchTokens operator+(UnlockCostResearchTokens other) const { return {tokens + other.tokens}; }
    static const ConfigParser<UnlockCostResearchTokens>& parser();

    bool operator==(const UnlockCostResearchTokens&) const = default;
    std::int32_t GetHashCode() const { return hashOf(tokens); }
    std::string ToString() const { return format("UnlockCostResearchTokens(_tokens: {0})", tokens); }
};

/// What the shop may ask. Take it apart with `match`.
using IUnlockCostShopOffer = std::variant<UnlockCostHard, UnlockCostSkinTokens, UnlockCostSoft>;
using IUnlockCostBase = std::variant<IUnlockCostShopOffer, UnlockCostResearchTokens>;

// Takes shop offers only; a research-token price or a base variant doesn't convert to the
// parameter.
bool isFree(const IUnlockCostShopOffer& cost);

} // namespace game
