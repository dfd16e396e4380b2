#pragma once

#include "core/time/unix_time.h"
#include "menus/framework/event_stream.h"
#include "menus/widgets/price_displays.h"
#include "menus/widgets/shop_offer_display.h"
#include "online/records/economy/shop.h"
#include "online/session/player_values.h"
#include "platform/engine/ui/layout/rect_transform.h"
#include "reactive/streams/observable.h"

namespace online {
class LoggedInSession;
}

namespace menus {

/// One offer slot of the shop: a free or a priced frame, the price, the discount and what the offer gives.
class ShopOffersItem final : public SceneComponent {
public:
    class Init;

    Handle<PriceSkinTokenDisplay> priceSkinToken;
    Handle<PriceHardDisplay> priceHard;
    Handle<PriceSoftDisplay> priceSoft;
    Handle<SceneNode> discountPanel;
    Handle<Text> discountText;
    Handle<SceneNode> claimFree, backFree, notification, backNonFree, bothAndHardBack;
    ShopOfferDisplay offerDisplay;
    QEL_FIELDS(storedAs(priceSkinToken, "_priceSkinToken"), storedAs(priceHard, "_priceHard"),
               storedAs(priceSoft, "_priceSoft"), storedAs(discountPanel, "_discountPanel"),
               storedAs(discountText, "_discountText"), storedAs(claimFree, "_claimFree"),
               storedAs(backFree, "_backFree"), storedAs(notification, "_notification"),
               storedAs(backNonFree, "_backNonFree"), storedAs(bothAndHardBack, "_bothAndHardBack"),
               storedAs(offerDisplay, "_offerDisplay"))
};

using OfferAndGameState = ShopOfferDisplay::OfferAndGameState;

class ShopOffersItem::Init {
public:
    /// Follows the offer for as long as `tracker` lives: first the item's frame, then what the offer gives.
    Init(Handle<ShopOffersItem> backing, IDisposableTracker& tracker, const GameConfigAsset& gameConfig,
         RxVal<Option<OfferAndGameState>> offer);

    void setActive(bool active) const { backing->node().setActive(active); }
    Observable<Unit> onClick() const;

    const Handle<ShopOffersItem> backing;
};

/// What the offers panel reads of the logged-in session.
struct ShopOffersSession {
    RxVal<ConcreteShopOffers> shopOffersRx;
    GameStateRx gameStateRx;

    static ShopOffersSession of(const LoggedInSession& session);
};

/// The shop's offer slots and the countdown to their refresh.
class ShopOffersPanel final : public SceneComponent {
public:
    class Init;

    Handle<RectTransform> rt_;
    std::vector<Handle<ShopOffersItem>> items;
    Handle<Text> timerText;
    QEL_FIELDS(storedAs(rt_, "_rt"), storedAs(items, "_items"), storedAs(timerText, "_timerText"))

    Handle<RectTransform> rt() const { return rt_; }

    /// Whether the shop still offers it to this player: owned parts and unlocked characters or weapons are hidden.
    static bool shownInShop(const ConcreteShopOffer& offer, GameState& state);
};

class ShopOffersPanel::Init {
public:
    Init(Handle<ShopOffersPanel> backing, const GameConfigAsset& gameConfig, const LoggedInSession& session,
         EventStream events, RxVal<UnixTime> secondsRx, IDisposableTracker& tracker)
        : Init(backing, gameConfig, ShopOffersSession::of(session), std::move(events), std::move(secondsRx), tracker) {}
    Init(Handle<ShopOffersPanel> backing, const GameConfigAsset& gameConfig, ShopOffersSession session,
         EventStream events, RxVal<UnixTime> secondsRx, IDisposableTracker& tracker);

    const Handle<ShopOffersPanel> backing;
    const std::vector<std::shared_ptr<ShopOffersItem::Init>>& items() const { return items_; }

private:
    std::vector<std::shared_ptr<ShopOffersItem::Init>> items_;
};

} // namespace menus
