#pragma once

#include <functional>

#include "core/collections/immutable_list.h"
#include "core/json/json_node.h"
#include "core/math/color.h"
#include "online/base.h"
#include "progression/metagame/economy/shop_offers.h"

// The shop's offer slots, the items bought for hard currency and their badges. The offers themselves are
// `ConcreteShopOffer`.

namespace online {

/// The shop's offer slots in display order; an empty slot holds none. Equal only to a value of the same array, so
/// that a reactive value of it emits on every replacement.
struct ConcreteShopOffers {
    ImmutableArray<Option<ConcreteShopOffer>> offers;

    /// A new value; the receiver keeps its slots. Throws for a slot past the end.
    ConcreteShopOffers replaceOffer(std::uint32_t idx, Option<ConcreteShopOffer> offer) const;

    bool operator==(const ConcreteShopOffers& other) const { return offers == other.offers; }
    std::int32_t GetHashCode() const { return hashOf(offers); }
    std::string ToString() const;
};

namespace ConcreteShopOfferMatcher {

/// Runs the action of the offer's kind, testing the kinds in this order; an empty slot runs nothing.
void voidMatch(const Option<ConcreteShopOffer>& obj, const std::function<void(const SkinPartOffer&)>& skinPartOffer,
               const std::function<void(const CharacterOffer&)>& characterOffer,
               const std::function<void(const WeaponOffer&)>& weaponOffer,
               const std::function<void(const SkinTokensOffer&)>& skinTokensOffer,
               const std::function<void(const ResearchTokensOffer&)>& researchTokensOffer,
               const std::function<void(const SoftCurrencyOffer&)>& softCurrencyOffer);

/// The result of the function of the offer's kind. An empty slot has no kind: throws `ArgumentOutOfRangeException`.
template <class F1, class F2, class F3, class F4, class F5, class F6>
auto match(const Option<ConcreteShopOffer>& obj, F1 skinPartOffer, F2 characterOffer, F3 weaponOffer,
           F4 skinTokensOffer, F5 researchTokensOffer, F6 softCurrencyOffer) {
    if (obj) {
        const auto& value = obj.get().value;
        if (const auto* o = std::get_if<SkinPartOffer>(&value)) return skinPartOffer(*o);
        if (const auto* o = std::get_if<CharacterOffer>(&value)) return characterOffer(*o);
        if (const auto* o = std::get_if<WeaponOffer>(&value)) return weaponOffer(*o);
        if (const auto* o = std::get_if<SkinTokensOffer>(&value)) return skinTokensOffer(*o);
        if (const auto* o = std::get_if<ResearchTokensOffer>(&value)) return researchTokensOffer(*o);
        if (const auto* o = std::get_if<SoftCurrencyOffer>(&value)) return softCurrencyOffer(*o);
    }
    throw ArgumentOutOfRangeException("Should never reach this", "obj", toText(obj));
}

} // namespace ConcreteShopOfferMatcher

/// A ribbon on a shop item: a text and two colours.
struct ShopBadgeData {
    std::string text;
    Color backgroundColor;
    Color foregroundColor;
    QEL_RECORD(ShopBadgeData, text, backgroundColor, foregroundColor)

    /// The colours are HTML colour texts ("bgColor", "fgColor").
    static const ConfigParser<ShopBadgeData>& parser();
    static const ConfigParser<Option<ShopBadgeData>>& optParser();
};

/// The kind of good that an item for hard currency sells.
enum class PurchaseForHardCurrencyKind : std::uint8_t { SoftCurrency, Doubler, ResearchTokens, SkinTokens };
QEL_ENUM_NAMES(PurchaseForHardCurrencyKind, SoftCurrency, Doubler, ResearchTokens, SkinTokens)

namespace PurchaseForHardCurrencyKind_ {
/// "soft-currency", "doubler", "research-tokens", "skin-tokens"; throws on "v" for any other value.
std::string str(PurchaseForHardCurrencyKind v);
} // namespace PurchaseForHardCurrencyKind_

struct ItemForHardCurrency {
    std::uint32_t amount = 0;
    /// The price.
    std::uint32_t hardCurrency = 0;
    Option<ShopBadgeData> badge;
    QEL_RECORD(ItemForHardCurrency, amount, hardCurrency, badge)

    static const ConfigParser<ItemForHardCurrency>& parser();
    static const ConfigParser<ImmutableList<ItemForHardCurrency>>& listParser();

    /// The amount with the good's noun; "?" and an error in the log for a kind outside the four.
    std::string text(PurchaseForHardCurrencyKind kind) const;
    /// {"amount", "hardCurrency"}.
    JsonObject toJsonObj() const;
};

} // namespace online
