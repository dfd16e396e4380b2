#pragma once

#include "game/character/display/skin_item_display.h"
#include "menus/base.h"
#include "online/records/state/game_state.h"
#include "platform/engine/text/text.h"
#include "platform/engine/ui/graphics/image.h"
#include "progression/data/assets/game_config_asset.h"
#include "progression/metagame/economy/shop_offers.h"
#include "reactive/trackers/disposable_tracker.h"
#include "reactive/values/rx_val.h"

namespace menus {

/// What a shop offer gives, drawn inside its owner: a character, or a skin part on the character as the player
/// dresses it; a weapon; or the icon of a token or a currency with its count.
struct ShopOfferDisplay {
    class Init;

    struct OfferAndGameState {
        ConcreteShopOffer offer;
        std::shared_ptr<GameState> state;

        // By the states' own equality, which holds for none, itself included: a state changed in place draws the
        // offer again. Compared by pointer, as a record would, the display would keep what it showed.
        bool Equals(const OfferAndGameState& other) const {
            const bool sameState = state && other.state ? qel::lib::equals(*state, *other.state) : state == other.state;
            return qel::lib::equals(offer, other.offer) && sameState;
        }
        bool operator==(const OfferAndGameState& other) const { return Equals(other); }
        std::int32_t GetHashCode() const { return combineHash(hashOf(offer), state ? hashOf(*state) : 0); }
        std::string ToString() const { return format("OfferAndGameState(offer: {0}, state: {1})", offer, state); }
    };

    Handle<game::SkinItemDisplay> skinItemDisplay;
    Handle<Image> weaponImage;
    Handle<SceneNode> tokenPanel;
    Handle<Image> tokenImage;
    Handle<Text> tokenCount;
    QEL_FIELDS(storedAs(skinItemDisplay, "_skinItemDisplay"), storedAs(weaponImage, "_weaponImage"),
               storedAs(tokenPanel, "_tokenPanel"), storedAs(tokenImage, "_tokenImage"),
               storedAs(tokenCount, "_tokenCount"))

    /// Hides the skin display, the weapon and the token panel.
    void clear() const;
    /// The character in its default items, none in focus.
    void setSkin(Handle<CharacterDataAsset> character) const;
    /// The character's default items, then `current`, with `highlighted` in focus.
    void setSkin(Handle<CharacterDataAsset> character, std::span<const SkinItem> current,
                 std::span<const SkinItem> highlighted) const;
    void setWeaponSkin(Handle<Sprite> sprite) const;
    /// A token's or a currency's icon with its count.
    void setSpriteAndText(Handle<Sprite> sprite, std::string_view text) const;
};

class ShopOfferDisplay::Init {
public:
    /// On every value clears the display and draws the offer for that player state when there is one.
    /// `showOnlyNumber` writes a count without the name of what is counted.
    Init(ShopOfferDisplay display, IDisposableTracker& tracker, const GameConfigAsset& gameConfig, bool showOnlyNumber,
         RxVal<Option<OfferAndGameState>> offer);
};

} // namespace menus
