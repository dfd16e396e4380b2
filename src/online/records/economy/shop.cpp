/*
 * Holds the behaviour of the shop's records: changing and dispatching on offer slots, and reading,
 * labelling and writing the goods sold for hard currency. An item's parser takes its optional
 * badge through ShopBadgeData, and listParser repeats the item parser for a whole tab. An item
 * does not store its kind, so the caller passes one to get a label. The records are not modified
 * in place; a changed set of offers is a new value.
 */
#include "online/records/economy/shop.h"

#include "core/json/collection_parsers.h"
#include "game/match/hud/hud_widgets.h"
#include "progression/metagame/parsing.h"
#include "reactive/log/log.h"
#include "toolkit/web/config_u.h"

namespace online {

// Leaves this object as it is and returns a copy with one slot changed, so the caller must keep
// the result. Passing none empties the slot but does not remove it, and the other offers keep
// their indices.
ConcreteShopOffers ConcreteShopOffers::replaceOffer(std::uint32_t idx, Option<ConcreteShopOffer> offer) const {
    return {offers.setItem(idx, std::move(offer))};
}

std::string ConcreteShopOffers::ToString() const {
    std::string text;
    for (const auto& offer : offers) text.append(text.empty() ? "" : ", ").append(toText(offer));
    return "ConcreteShopOffers(offers: [" + text + "])";
}

void ConcreteShopOfferMatcher::voidMatch(const Option<ConcreteShopOffer>& obj,
                                         const std::function<void(const SkinPartOffer&)>& skinPartOffer,
                                         const std::function<void(const CharacterOffer&)>& characterOffer,
                                         const std::function<void(const WeaponOffer&)>& weaponOffer,
                                         const std::function<void(const SkinTokensOffer&)>& skinTokensOffer,
                                         const std::function<void(const ResearchTokensOffer&)>& researchTokensOffer,
                                         const std::function<void(const SoftCurrencyOffer&)>& softCurrencyOffer) {
    // An empty slot runs nothing; a filled one holds one of the six kinds, which `match` takes apart.
    if (obj)
        match(obj, skinPartOffer, characterOffer, weaponOffer, skinTokensOffer, researchTokensOffer, softCurrencyOffer);
}

const ConfigParser<ShopBadgeData>& ShopBadgeData::parser() {
    return objectParser([](const Config& c) {
        // The text is moved into the result, so it is a non-const local, unlike the colour.
        auto text = c.getString("text");
        const auto background = c.get("bgColor", ConfigU::colorParser());
        return ShopBadgeData{std::move(text), background, c.get("fgColor", ConfigU::colorParser())};
    });
}

const ConfigParser<Option<ShopBadgeData>>& ShopBadgeData::optParser() {
    // The parser is wrapped once, on the first call, and the same reference is returned from then
    // on.
    static const auto& optional = immortal(Config::opt(parser()));
    return optional;
}

std::string PurchaseForHardCurrencyKind_::str(PurchaseForHardCurrencyKind v) {
    // With no default label, compilers that check enum switches can warn when a new kind lacks a
    // text. A value outside the four, possible through a cast, falls out of the switch and throws.
    switch (v) {
        case PurchaseForHardCurrencyKind::SoftCurrency: return "soft-currency";
        case PurchaseForHardCurrencyKind::Doubler: return "doubler";
        case PurchaseForHardCurrencyKind::ResearchTokens: return "research-tokens";
        case PurchaseForHardCurrencyKind::SkinTokens: return "skin-tokens";
    }
    throw ArgumentOutOfRangeException("unknown value", "v", toText(static_cast<int>(v)));
}

const ConfigParser<ItemForHardCurrency>& ItemForHardCurrency::parser() {
    return objectParser([](const Config& c) {
        const auto amount = c.getUInt("amount");
        const auto price = c.getUInt("hardCurrency");
        return ItemForHardCurrency{amount, price, c.get("badge", ShopBadgeData::optParser())};
    });
}

const ConfigParser<ImmutableList<ItemForHardCurrency>>& ItemForHardCurrency::listParser() {
    static const auto& list = immortal(Config::immutableListParser(parser()));
    return list;
}

// Unlike PurchaseForHardCurrencyKind_::str, an unknown kind does not throw here: it is logged as
// an error and shown as a question mark, so the caller still gets a label to draw.
std::string ItemForHardCurrency::text(PurchaseForHardCurrencyKind kind) const {
    switch (kind) {
        case PurchaseForHardCurrencyKind::SoftCurrency: return Texts::softCurrency(amount);
        case PurchaseForHardCurrencyKind::Doubler: return Texts::doublers(amount);
        case PurchaseForHardCurrencyKind::ResearchTokens: return Texts::researchTokens(amount);
        case PurchaseForHardCurrencyKind::SkinTokens: return Texts::skinTokens(amount);
    }
    vrk::Log::d().error(format("Unknown kind: {0}", static_cast<int>(kind)));
    return "?";
}

// Uses the same keys as the parser but leaves out the badge, so an item written here does not
// carry its badge along.
JsonObject ItemForHardCurrency::toJsonObj() const {
    JsonObject object;
    object.set("amount", amount);
    object.set("hardCurrency", hardCurrency);
    return object;
}

} // namespace online
