#pragma once

#include "game/character/display/character_display.h"
#include "game/metagame/economy/shop_offers.h"
#include "menus/base.h"
#include "online/records/state/game_state.h"
#include "platform/engine/text/text.h"
#include "platform/engine/ui/graphics/image.h"
#include "reactive/trackers/disposable_tracker.h"
#include "reactive/values/rx_val.h"

namespace menus {

/// What a shop offer shows: a character in its skin, a weapon, or a currency with its amount, and the discount.
class ShopOfferDisplay final : public SceneComponent {
public:
    class Init;

    struct OfferAndGameState {
        ConcreteShopOffer offer;
        std::shared_ptr<GameState> gameState;
        QEL_RECORD(OfferAndGameState, offer, gameState)
    };

    Handle<game::CharacterDisplay> characterDisplay;
    Handle<Image> weaponImage, currencyIcon;
    Handle<Text> amount, discountText;
    Handle<SceneNode> discountBadge;
    Handle<Sprite> softIcon, hardIcon, skinTokensIcon, researchTokensIcon;
    QEL_FIELDS(characterDisplay, weaponImage, currencyIcon, amount, discountText, discountBadge, softIcon, hardIcon,
               skinTokensIcon, researchTokensIcon)

    /// Hides every part.
    void clear() const;
    /// The character in its default items.
    void setSkin(Handle<CharacterDataAsset> character) const { setSkin(character, {}, {}); }
    /// The default items, then the current ones, then the highlighted ones on top.
    void setSkin(Handle<CharacterDataAsset> character, std::span<const QGuid> current,
                 std::span<const QGuid> highlighted) const;
    void setWeaponSkin(Handle<Sprite> sprite) const;
    /// A currency's or token's icon with its count.
    void setSpriteAndText(Handle<Sprite> sprite, std::string_view text) const;
    /// `showOnlyNumber` writes the amount without the currency's name.
    void show(const ConcreteShopOffer& offer, bool showOnlyNumber) const;
};

class ShopOfferDisplay::Init {
public:
    /// On every value clears the display and shows the offer when there is one.
    Init(Handle<ShopOfferDisplay> display, IDisposableTracker& tracker, const GameConfigAsset& gameConfig,
         bool showOnlyNumber, RxVal<Option<OfferAndGameState>> offer);
};

} // namespace menus
