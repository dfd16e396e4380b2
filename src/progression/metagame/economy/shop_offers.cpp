/*
 * Reads shop offers from config and answers questions common to all kinds of offer. The parser
 * picks the alternative by the type string and wraps the cost in that offer's currency. Afterwards
 * price, discount, hashing and text visit the alternative held, so callers need not know which it
 * is.
 */
#include "progression/metagame/economy/shop_offers.h"

#include "core/json/collection_parsers.h"
#include "progression/metagame/parsing.h"
#include "records/matched/parsers.h"

namespace game {

const ConfigParser<ConcreteShopOffer>& ConcreteShopOffer::parser() {
    return objectParser([](const Config& c) -> ConcreteShopOffer {
        namespace Parsers = qel::replays::Parsers;
        const std::string type = c.getString("type");
        const Discount off{static_cast<std::uint8_t>(c.getInt("discount"))};
        // This and cost are lambdas so that a key is read only once the type is known; a weapon
        // offer never asks for character.
        const auto upgradable = [&](const char* key) { return c.get(key, Parsers::upgradableGuid()); };
        const auto cost = [&] { return c.getUInt("cost"); };
        // The bare number in {cost()} becomes the currency of the offer's cost member: skin tokens
        // here, soft currency for characters and weapons, hard currency for the token and soft
        // currency offers.
        if (type == "skin-part")
            return {SkinPartOffer{upgradable("character"), c.get("id", Parsers::qGuid()), {cost()}, off}};
        if (type == "character") return {CharacterOffer{upgradable("character"), {cost()}, off}};
        if (type == "weapon") return {WeaponOffer{upgradable("weapon"), {cost()}, off}};
        if (type == "research-tokens") return {ResearchTokensOffer{c.getUInt("tokens"), {cost()}, off}};
        if (type == "skin-tokens") return {SkinTokensOffer{c.getUInt("tokens"), {cost()}, off}};
        if (type == "soft-currency") return {SoftCurrencyOffer{c.getUInt("currency"), {cost()}, off}};
        fail("Could not recognize {0} type '{1}'", "ConcreteShopOffer", type);
    });
}

const ConfigParser<Option<ConcreteShopOffer>>& ConcreteShopOffer::optParser() {
    static const auto& optional = immortal(Config::opt(parser()));
    return optional;
}

// The elements are optional, so a list can keep an empty place between offers.
const ConfigParser<ImmutableArray<Option<ConcreteShopOffer>>>& ConcreteShopOffer::arrayParser() {
    static const auto& list = immortal(Config::immutableArrayParser(optParser()));
    return list;
}

IUnlockCostShopOffer ConcreteShopOffer::price() const {
    // Wraps the offer's own cost type in the shared variant, which keeps the currency along with
    // the number.
    return std::visit([](const auto& offer) { return IUnlockCostShopOffer(offer.cost); }, value);
}

Discount ConcreteShopOffer::discount() const {
    return std::visit([](const auto& offer) { return offer.discount; }, value);
}

bool ConcreteShopOffer::operator==(const ConcreteShopOffer&) const = default;

std::int32_t ConcreteShopOffer::GetHashCode() const {
    return std::visit([](const auto& offer) { return offer.GetHashCode(); }, value);
}

std::string ConcreteShopOffer::ToString() const {
    return std::visit([](const auto& offer) { return offer.ToString(); }, value);
}

} // namespace game
