/*
 * Shows the shop's special offer and keeps its countdown running. `Init` subscribes to the offer
 * value, and each present offer goes through `fill`, which switches the items on or off, writes
 * their texts and ends in `doLayout`. The layout reads the active flags back from the item nodes,
 * so visibility has to be settled before anything is placed. A one-second clock writes `now`,
 * which is combined with the offer to give the time left. The subscriptions hang on the tracker of
 * `Init`, so disposing it ends them.
 */
#include "menus/shop/special_offer.h"

#include "game/utils/game_utils.h"
#include "menus/framework/screen_events.h"
#include "online/session/logged_in_session.h"
#include "reactive/log/log.h"
#include "reactive/values/rx_val_ops.h"
#include "toolkit/async/async.h"
#include "toolkit/nodes/ui_exts.h"

namespace menus {

// Every row is hidden first, so that rows filled by an earlier, longer list do not stay visible.
// An absent text uses up no row: for {A, none, B}, A goes to row 0 and B to row 1.
void SpecialOfferItem::setText(const std::vector<Option<std::string>>& texts) const {
    for (const auto& row : textRows) row.container()->setActive(false);
    std::size_t next = 0;
    for (const auto& text : texts) {
        if (!text) continue;
        if (next >= textRows.size()) break;
        textRows[next].text()->setText(text.get());
        textRows[next].container()->setActive(true);
        ++next;
    }
}

void SpecialOfferItem::setText(std::string_view textTemplate, std::uint32_t amount) const {
    setText({some(format(textTemplate, amount))});
}

// The character spot comes last, so it is used only when the other slots are full. With two other
// slots, the third item lands on it.
std::vector<Vector2> SpecialOfferLayout::allSlots() const {
    std::vector<Vector2> all = otherSlots;
    all.push_back(characterSpot_);
    return all;
}

std::string SpecialOfferLayout::ToString() const {
    std::string slots;
    for (std::size_t i = 0; i < otherSlots.size(); ++i) {
        if (i > 0) slots += ", ";
        slots += format("{0}", otherSlots[i]);
    }
    return format("Layout(_otherSlots: [{0}], _characterSpot: {1})", slots, characterSpot_);
}

// `doLayout` hands out slots in this order, so changing it moves the items on screen.
std::array<Handle<SpecialOfferItem>, 6> SpecialOfferPanel::items() const {
    return {offerDefaultWeapon, offerBoosts, offerCoins, offerLootboxes, offerGems, offerCharSkin};
}

// The count comes from the nodes and not from the offer, so it is right only after the items have
// been switched on or off.
std::size_t SpecialOfferPanel::slotsNow() const {
    std::size_t count = 0;
    for (const auto& item : items()) count += item->node().activeSelf() ? 1 : 0;
    return count;
}

const SpecialOfferLayout& SpecialOfferPanel::getLayout() const {
    switch (slotsNow()) {
        case 1: return oneItem;
        case 2: return twoItems;
        case 3: return threeItems;
        case 4: return fourItems;
        case 5: return fiveItems;
        // A count of zero ends here too; `doLayout` then has nothing to place.
        default: return sixItems;
    }
}

void SpecialOfferPanel::doLayout() const {
    const auto& layout = getLayout();
    std::vector<Handle<SpecialOfferItem>> active;
    for (const auto& item : items()) {
        if (item->node().activeSelf()) active.push_back(item);
    }
    const auto place = [](SpecialOfferItem& item, Vector2 at) { item.transform().setLocalPosition({at.x, at.y, 0}); };
    // A visible character is taken out of the queue and gets the spot reserved for it. With the
    // weapon, the gems and the character active the count is 3, so `threeItems` applies: the
    // weapon takes other slot 0, the gems other slot 1 and the character its own spot.
    if (offerCharSkin->node().activeSelf()) {
        std::erase(active, offerCharSkin);
        // The slots are stored data and may be fewer than the active items. The smaller count
        // bounds the loop, and an item without a slot keeps its position.
        for (std::size_t i = 0; i < std::min(active.size(), layout.otherSlots.size()); ++i) {
            place(*active[i], layout.otherSlots[i]);
        }
        place(*offerCharSkin, layout.characterSpot());
    } else {
        const auto slots = layout.allSlots();
        // Without a character its spot is an ordinary position, the last to be given out.
        for (std::size_t i = 0; i < std::min(active.size(), slots.size()); ++i) place(*active[i], slots[i]);
    }
}

namespace {

// Caps only what is displayed: 3000000000 is logged as an error and shown as 2147483647, while the
// offer itself is left unchanged.
std::uint32_t shownAmount(std::uint32_t amount) {
    constexpr auto largest = static_cast<std::uint32_t>(std::numeric_limits<std::int32_t>::max());
    if (amount <= largest) return amount;
    Log::d().error(format("Special offer amount {0} is above {1}", amount, largest));
    return largest;
}

// Zero hides the item and leaves its old text alone, 1 takes the fixed singular text, and a larger
// amount goes into the template, so 2 gems read "2 Gems".
void amountItem(SpecialOfferItem& item, std::uint32_t amount, std::string_view one, std::string_view many) {
    item.node().setActive(amount != 0);
    if (amount == 0) return;
    if (amount == 1) {
        item.setText({some(std::string(one))});
    } else {
        item.setText(many, shownAmount(amount));
    }
}

} // namespace

// Each item's active flag is set for absent contents as well, so nothing of the previous offer
// stays visible when the next one has fewer contents.
void SpecialOfferPanel::fill(const game::SpecialOffer& offer) const {
    textTitle->setText(offer.name);
    const auto& variant = offer.variant;
    offerCharSkin->node().setActive(variant.character.isSome());
    if (variant.character) {
        const auto& character = variant.character.get();
        const auto asset = character.asset();
        const std::vector<QGuid> parts(character.skinParts.begin(), character.skinParts.end());
        // The display of this item has to hold the character side; a picture there makes
        // `leftOrThrow` throw. The weapon item below needs the opposite side.
        offerCharSkin->display().leftOrThrow()->setCharacter(asset, parts, nullptr, true, None);
        // The second row appears only when the offer brings skin parts; otherwise its text is
        // absent and the row stays hidden.
        offerCharSkin->setText({some(asset->displayName), character.skinParts.empty()
                                                              ? Option<std::string>(None)
                                                              : some(format(" + {0} Skin Set", asset->displayName))});
    }
    offerDefaultWeapon->node().setActive(variant.startingWeapon.isSome());
    if (variant.startingWeapon) {
        const auto weapon = variant.startingWeapon.get().asset();
        offerDefaultWeapon->display().rightOrThrow()->setSprite(weapon->inventorySprite);
        offerDefaultWeapon->setText({some(weapon->displayName)});
    }
    // Nothing in this method fills the lootbox item, so it is kept out of the count that selects
    // the arrangement.
    offerLootboxes->node().setActive(false);
    amountItem(*offerBoosts, variant.doubler, "1 Boost", "{0} Boosts");
    amountItem(*offerGems, variant.hardCurrency, "1 Gem", "{0} Gems");
    amountItem(*offerCoins, variant.softCurrency, "1 Coin", "{0} Coins");
    // This has to come last, because the arrangement is chosen by counting the items switched on
    // above.
    doLayout();
}

SpecialOfferPanel::Init::Init(Handle<SpecialOfferPanel> backing, const GameConfigAsset&, const LoggedInSession& session,
                              EventStream events)
    : Init(backing, session.specialOfferRx, std::move(events)) {}

SpecialOfferPanel::Init::Init(Handle<SpecialOfferPanel> backing, RxVal<Option<game::SpecialOffer>> specialOfferRx,
                              EventStream events)
    : backing(backing) {
    // The callback holds a copy of the `now` reference and not `this`.
    const auto clock = ASync::EveryXSeconds(1.f, [now = now] {
        now.setValue(UnixTime::now());
        return true;
    });
    tracker.track(clock);

    // The last offer that was present: an absent one leaves the countdown where it was.
    const auto lastExpiry = std::make_shared<Option<UnixTime>>(None);
    RxValOps::zip(specialOfferRx, RxVal<UnixTime>(now),
                  [lastExpiry](const Option<game::SpecialOffer>& offer, UnixTime current) -> Option<TimeSpan> {
                      // The expiry is written through a shared pointer because the lambda's own
                      // captures are constant. With an expiry 60 seconds ahead the result is 60
                      // seconds; if the offer then disappears, the countdown goes on from the same
                      // expiry. Before the first offer the result is none and the label is not
                      // touched.
                      if (offer) *lastExpiry = some(offer.get().expiresAt);
                      if (!*lastExpiry) return None;
                      return some(lastExpiry->get() - current);
                  })
        .subscribe(tracker, [text = backing->textExpiresIn](const Option<TimeSpan>& left) {
            if (left) text->setText(game::GameUtils::timerText(left.get()));
        });
    // The server sends no price texts for special offers: both labels stay blank.
    backing->textPrice->setText("");
    backing->textPriceCrossed->setText("");
    // An absent offer only hides the panel; its contents stay as they were until the next `fill`.
    specialOfferRx.subscribe(
        tracker, [backing](const Option<game::SpecialOffer>& offer) { backing->node().setActive(offer.isSome()); });
    specialOfferRx.subscribe(tracker, [backing](const Option<game::SpecialOffer>& offer) {
        if (offer) backing->fill(offer.get());
    });
    // This covers a panel that has no offer yet, for which `fill` has not run.
    backing->doLayout();
    UIExts::uiClick(backing->buyButton).subscribe(tracker, [backing, events](Unit) {
        events.push(makeEvent<ScreenEvents::ShowInfoPopup>(backing->notForSaleText, some(backing->notForSaleInfo),
                                                           EventAction()));
    });
}

} // namespace menus
