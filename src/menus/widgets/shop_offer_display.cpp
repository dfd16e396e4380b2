#include "menus/widgets/shop_offer_display.h"

#include "game/data/assets/upgradable.h"
#include "game/match/hud/hud_widgets.h"

namespace menus {

void ShopOfferDisplay::clear() const {
    if (characterDisplay) {
        characterDisplay->clear();
        characterDisplay->node().setActive(false);
    }
    weaponImage->node().setActive(false);
    currencyIcon->node().setActive(false);
    amount->node().setActive(false);
    discountBadge->setActive(false);
}

void ShopOfferDisplay::setSkin(Handle<CharacterDataAsset> character, std::span<const QGuid> current,
                               std::span<const QGuid> highlighted) const {
    std::vector<QGuid> items(current.begin(), current.end());
    items.insert(items.end(), highlighted.begin(), highlighted.end());
    characterDisplay->node().setActive(true);
    characterDisplay->setCharacter(character, items, nullptr, true, None);
}

void ShopOfferDisplay::setWeaponSkin(Handle<Sprite> sprite) const {
    weaponImage->node().setActive(true);
    weaponImage->setSprite(sprite);
}

void ShopOfferDisplay::setSpriteAndText(Handle<Sprite> sprite, std::string_view text) const {
    currencyIcon->node().setActive(true);
    currencyIcon->setSprite(sprite);
    amount->node().setActive(true);
    amount->setText(std::string(text));
}

void ShopOfferDisplay::show(const ConcreteShopOffer& offer, bool showOnlyNumber) const {
    const auto currency = [&](Handle<Sprite> icon, std::uint32_t count, std::string (*wording)(std::uint32_t)) {
        setSpriteAndText(icon, showOnlyNumber ? toText(count) : wording(count));
    };
    std::visit(
        [&]<class Offer>(const Offer& value) {
            if constexpr (std::is_same_v<Offer, SkinPartOffer>) {
                const auto character = UpgradableGuidU::getCharacterKestrumAsset(value.character);
                const std::vector<QGuid> items{value.id};
                if (character) setSkin(character, {}, items);
            } else if constexpr (std::is_same_v<Offer, CharacterOffer>) {
                if (const auto character = UpgradableGuidU::getCharacterKestrumAsset(value.character)) {
                    setSkin(character);
                }
            } else if constexpr (std::is_same_v<Offer, WeaponOffer>) {
                const auto icon = DBUtils::upgradableInventoryIcon(value.weapon);
                setWeaponSkin(icon.isRight() ? icon.unsafeGetRight() : nullptr);
            } else if constexpr (std::is_same_v<Offer, SkinTokensOffer>) {
                currency(skinTokensIcon, value.tokens, game::Texts::skinTokens);
            } else if constexpr (std::is_same_v<Offer, ResearchTokensOffer>) {
                currency(researchTokensIcon, value.tokens, game::Texts::researchTokens);
            } else {
                currency(softIcon, value.currency, game::Texts::softCurrency);
            }
        },
        offer.value);
    const auto discount = offer.discount();
    discountBadge->setActive(discount.percentage > 0);
    if (discount.percentage > 0) discountText->setText(format("-{0}%", discount.percentage));
}

ShopOfferDisplay::Init::Init(Handle<ShopOfferDisplay> display, IDisposableTracker& tracker, const GameConfigAsset&,
                             bool showOnlyNumber, RxVal<Option<OfferAndGameState>> offer) {
    offer.subscribe(tracker, [display, showOnlyNumber](const Option<OfferAndGameState>& current) {
        display->clear();
        if (current) display->show(current.get().offer, showOnlyNumber);
    });
}

} // namespace menus
