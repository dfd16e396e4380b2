/*
 * Draws the content of a shop offer into one of three areas: a character skin, a weapon image, or
 * a token panel with a count. Init subscribes to the offer and, on each value, clears the three
 * areas and then lets draw pick the branch for the offer's type. The drawing methods only turn
 * their own area on and do not hide the others, so clear has to come first. Init keeps no state of
 * its own; the tracker ends the subscription.
 */
#include "menus/widgets/shop_offer_display.h"

#include "game/match/hud/hud_widgets.h"
#include "progression/data/database/kestrum_db.h"
#include "reactive/log/log.h"

namespace menus {
namespace {

/// The view whose items the character wears; throws for a character without one.
Handle<game::CharacterAnimationsBinding> bindingOf(const CharacterDataAsset& character) {
    const auto binding = character.animationsBindingTemplate.get();
    if (!binding) fail<InvalidOperationException>("Character {0} has no animations binding", character.name());
    return binding;
}

// Copied from the game config, so the subscription holds sprite handles and no reference to the
// config.
struct CountIcons {
    Handle<Sprite> skinTokens, researchTokens, softCurrency;
};

/// Draws `offer` for the player in `state`.
void draw(const ShopOfferDisplay& display, const CountIcons& icons, bool showOnlyNumber, const ConcreteShopOffer& offer,
          GameState& state) {
    // The branch passes the wording as a function, which is called only when the bare number is
    // not asked for.
    const auto count = [&](Handle<Sprite> icon, std::uint32_t amount, std::string (*wording)(std::uint32_t)) {
        display.setSpriteAndText(icon, showOnlyNumber ? toText(amount) : wording(amount));
    };
    std::visit(
        [&]<class Offer>(const Offer& value) {
            if constexpr (std::is_same_v<Offer, SkinPartOffer>) {
                const auto character =
                    game::KestrumDB2::FindAssetOrThrow<CharacterDataAsset>(value.character.asString());
                // The offered part over what the player dresses the character in now.
                const auto& active = state.getSkinParts(value.character)->active;
                const std::vector<QGuid> worn(active.begin(), active.end());
                display.skinItemDisplay->node().setActive(true);
                display.skinItemDisplay->setSkin(*bindingOf(*character), value.id, worn);
            } else if constexpr (std::is_same_v<Offer, CharacterOffer>) {
                display.setSkin(game::KestrumDB2::FindAssetOrThrow<CharacterDataAsset>(value.character.asString()));
            } else if constexpr (std::is_same_v<Offer, WeaponOffer>) {
                const auto weapon = game::KestrumDB2::FindAssetOrThrow<RangedWeaponDataAsset>(value.weapon.asString());
                display.setWeaponSkin(weapon->inventorySprite);
            } else if constexpr (std::is_same_v<Offer, SkinTokensOffer>) {
                count(icons.skinTokens, value.tokens, game::Texts::skinTokens);
            } else if constexpr (std::is_same_v<Offer, ResearchTokensOffer>) {
                count(icons.researchTokens, value.tokens, game::Texts::researchTokens);
            } else {
                // The last branch takes whatever is left, so the assert stops the build if a new
                // kind of offer is added without a branch of its own.
                static_assert(std::is_same_v<Offer, SoftCurrencyOffer>);
                count(icons.softCurrency, value.currency, game::Texts::softCurrency);
            }
        },
        offer.value);
}

} // namespace

void ShopOfferDisplay::clear() const {
    skinItemDisplay->node().setActive(false);
    weaponImage->node().setActive(false);
    tokenPanel->setActive(false);
}

void ShopOfferDisplay::setSkin(Handle<CharacterDataAsset> character) const { setSkin(character, {}, {}); }

void ShopOfferDisplay::setSkin(Handle<CharacterDataAsset> character, std::span<const SkinItem> current,
                               std::span<const SkinItem> highlighted) const {
    // Fetched before the node is shown, so a character without a binding throws without turning
    // the skin area on.
    const auto binding = bindingOf(*character);
    std::vector<SkinItem> items;
    for (const SkinItem& item : binding->items) {
        if (item.isDefault) items.push_back(item);
    }
    // Nothing is removed when an item is in both lists: four defaults and two current items make
    // six, with the current ones last.
    items.insert(items.end(), current.begin(), current.end());
    skinItemDisplay->node().setActive(true);
    skinItemDisplay->setSkinFull(*binding, items, highlighted);
}

void ShopOfferDisplay::setWeaponSkin(Handle<Sprite> sprite) const {
    weaponImage->node().setActive(true);
    weaponImage->setSprite(sprite);
}

void ShopOfferDisplay::setSpriteAndText(Handle<Sprite> sprite, std::string_view text) const {
    tokenPanel->setActive(true);
    tokenImage->setSprite(sprite);
    tokenCount->setText(std::string(text));
}

ShopOfferDisplay::Init::Init(ShopOfferDisplay display, IDisposableTracker& tracker, const GameConfigAsset& gameConfig,
                             bool showOnlyNumber, RxVal<Option<OfferAndGameState>> offer) {
    const CountIcons icons{gameConfig.skinTokenIcon, gameConfig.researchTokenIcon, gameConfig.softCurrencyIcon};
    offer.subscribe(tracker, [display, icons, showOnlyNumber](const Option<OfferAndGameState>& current) {
        // Runs for an empty value too, so an offer that goes away leaves a blank display.
        display.clear();
        if (!current) return;
        // A missing asset or binding ends up in the log instead of leaving the subscription's
        // callback, and a later value can still be drawn.
        try {
            draw(display, icons, showOnlyNumber, current.get().offer, *current.get().state);
        } catch (const std::exception& e) {
            Log::d().error(format("Error initializing store item display for offer `{0}`", current.get().offer));
            Log::d().error(e.what());
        }
    });
}

} // namespace menus
