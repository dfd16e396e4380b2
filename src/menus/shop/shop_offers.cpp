/*
 * Turns the session's offers and game state into the shop's offer slots. The panel combines both
 * streams once per slot into an optional offer, which is none when the slot has nothing to sell
 * this player; the slot subscribes to that value and redraws its frame, price and discount on each
 * change. Clicks run the other way, from the slot's node through the panel into the event stream.
 * The subscriptions hang on the caller's tracker.
 */
#include "menus/shop/shop_offers.h"

#include "game/utils/game_utils.h"
#include "menus/framework/screen_events.h"
#include "online/session/logged_in_session.h"
#include "progression/data/assets/upgradable.h"
#include "reactive/log/log.h"
#include "reactive/values/rx_val_ops.h"
#include "toolkit/nodes/ui_exts.h"

namespace menus {

ShopOffersItem::Init::Init(Handle<ShopOffersItem> backing, IDisposableTracker& tracker,
                           const GameConfigAsset& gameConfig, RxVal<Option<OfferAndGameState>> offer)
    : backing(backing) {
    offer.subscribe(tracker, [backing](const Option<OfferAndGameState>& current) {
        auto& item = *backing;
        // Without an offer the slot is only hidden: its price, texts and frame keep their last
        // values until an offer comes back.
        item.node().setActive(current.isSome());
        if (!current) return;
        // All three price displays go off first, because the same slot can move from one currency
        // to another; at most one is switched on again below, and none for a free offer.
        item.priceHard->node().setActive(false);
        item.priceSkinToken->node().setActive(false);
        item.priceSoft->node().setActive(false);
        const auto price = current.get().offer.price();
        const bool free = isFree(price);
        item.notification->setActive(free);
        item.backFree->setActive(free);
        item.claimFree->setActive(free);
        item.backNonFree->setActive(!free);
        item.bothAndHardBack->setActive(!free);
        if (!free) {
            std::visit(
                [&]<class Cost>(const Cost& cost) {
                    if constexpr (std::is_same_v<Cost, UnlockCostHard>) {
                        item.priceHard->node().setActive(true);
                        item.priceHard->setPrice(cost);
                    } else if constexpr (std::is_same_v<Cost, UnlockCostSkinTokens>) {
                        item.priceSkinToken->node().setActive(true);
                        item.priceSkinToken->setPrice(cost);
                    } else {
                        // Any other cost alternative lands here, so a new one must be accepted by
                        // this setPrice or the visit does not compile.
                        item.priceSoft->node().setActive(true);
                        item.priceSoft->setPrice(cost);
                    }
                },
                price);
        }
        // A discount of 20 reads "-20%". Zero or a free offer hides the panel, though the text is
        // still written.
        const auto discount = current.get().offer.discount().percentage;
        item.discountPanel->setActive(!free && discount != 0);
        item.discountText->setText(format("-{0}%", discount));
    });
    // After the frame, so that on every change the frame is set first.
    ShopOfferDisplay::Init(backing->offerDisplay, tracker, gameConfig, true, std::move(offer));
}

Observable<Unit> ShopOffersItem::Init::onClick() const { return UIExts::uiClick(Handle<SceneNode>(&backing->node())); }

ShopOffersSession ShopOffersSession::of(const LoggedInSession& session) {
    return {session.shopOffersRx, session.gameStateRx()};
}

bool ShopOffersPanel::shownInShop(const ConcreteShopOffer& offer, GameState& state) {
    return std::visit(
        [&]<class Offer>(const Offer& value) {
            if constexpr (std::is_same_v<Offer, SkinPartOffer>) {
                return !state.getSkinParts(value.character)->all.contains(value.id);
            } else if constexpr (std::is_same_v<Offer, CharacterOffer>) {
                return !state.upgradableState(value.character).unlocked;
            } else if constexpr (std::is_same_v<Offer, WeaponOffer>) {
                return !state.upgradableState(value.weapon).unlocked;
            } else {
                return true;
            }
        },
        offer.value);
}

ShopOffersPanel::Init::Init(Handle<ShopOffersPanel> backing, const GameConfigAsset& gameConfig,
                            ShopOffersSession session, EventStream events, RxVal<UnixTime> secondsRx,
                            IDisposableTracker& tracker)
    : backing(backing) {
    for (std::size_t i = 0; i < backing->items.size(); ++i) {
        // Runs again when the offers or the game state change, so a slot empties once the state
        // shows its skin part, character or weapon as owned. Later offers do not move up: slot i
        // keeps standing for offer i. With three offers, slot 3 gets none.
        const auto filtered =
            RxValOps::zip(session.shopOffersRx, session.gameStateRx,
                          [i](const ConcreteShopOffers& offers, const std::shared_ptr<GameState>& state) {
                              if (i >= offers.offers.size() || !offers.offers[i])
                                  return Option<OfferAndGameState>(None);
                              const auto& offer = offers.offers[i].get();
                              if (!shownInShop(offer, *state)) return Option<OfferAndGameState>(None);
                              return some(OfferAndGameState{offer, state});
                          });
        const auto item = std::make_shared<ShopOffersItem::Init>(backing->items[i], tracker, gameConfig, filtered);
        items_.push_back(item);
        item->onClick().subscribe(tracker, [filtered, events, i](Unit) {
            // Read at the click, so the event carries the offer now in the slot, not the one there
            // when the panel was built; a slot emptied meanwhile sends nothing.
            const auto now = filtered.value();
            if (!now) return;
            events.push(makeEvent<ScreenEvents::ShopOfferClick>(now.get().offer, static_cast<std::uint32_t>(i)));
        });
    }
    // A change on either side recomputes the time left: a refresh at 1000 seen at 940 leaves 60
    // seconds.
    RxValOps::zip(session.gameStateRx.map(
                      [](const std::shared_ptr<GameState>& state) { return state->user()->nextOffersRefresh; }),
                  secondsRx, [](UnixTime refresh, UnixTime now) { return refresh - now; })
        .subscribe(tracker,
                   [text = backing->timerText](TimeSpan left) { text->setText(game::GameUtils::timerText(left)); });
}

} // namespace menus
