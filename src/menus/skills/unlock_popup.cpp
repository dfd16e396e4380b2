/*
 * Turns a configuration into a working popup. Each configuration constructor records the item, at
 * most one price with its buy action, and possibly an equip action. Init then blanks the scene
 * nodes, fills the panel that suits the item, and switches on the buttons the configuration has
 * actions for. Clicks only push events, and a buy event carries along the action that turns the
 * popup into its equip state. Subscriptions and the pending tutorial step live on tracker_, so
 * closing the popup ends them together.
 */
#include "menus/skills/unlock_popup.h"

#include "progression/data/assets/upgradable.h"
#include "reactive/log/log.h"
#include "reactive/streams/observable_ops.h"
#include "toolkit/async/async.h"
#include "toolkit/nodes/ui_exts.h"

namespace menus {

using Config = UnlockPopup::UnlockPopupConfig;

// The public constructors delegate to the private one that stores the data. A delegating
// constructor cannot initialise other members in its list, so prices and actions are assigned in
// the body.
Config::UnlockPopupConfig(Handle<CharacterDataAsset> character, UnlockCostSoft price, EventAction buy)
    : UnlockPopupConfig(Data(character)) {
    buySoft_ = some(Tpl<UnlockCostSoft, EventAction>{price, std::move(buy)});
}

// With an equip action and no price, Init goes straight to the equip state.
Config::UnlockPopupConfig(CharacterSkinParts skinParts, EventAction equip)
    : UnlockPopupConfig(Data(std::move(skinParts))) {
    equip_ = some(std::move(equip));
}

Config::UnlockPopupConfig(Handle<RangedWeaponDataAsset> weapon, EventAction equip) : UnlockPopupConfig(Data(weapon)) {
    equip_ = some(std::move(equip));
}

Config::UnlockPopupConfig(Handle<CharacterDataAsset> character, EventAction equip)
    : UnlockPopupConfig(Data(character)) {
    equip_ = some(std::move(equip));
}

// The item is copied into the data first, then its price picks the button. With an equip action as
// well, the popup can switch from buying to equipping.
Config::UnlockPopupConfig(ConcreteShopOffer offer, EventAction buy, Option<EventAction> equip)
    : UnlockPopupConfig(Data(offer)) {
    std::visit(
        [&]<class Cost>(const Cost& cost) {
            if constexpr (std::is_same_v<Cost, UnlockCostHard>) {
                buyHard_ = some(Tpl<UnlockCostHard, EventAction>{cost, buy});
            } else if constexpr (std::is_same_v<Cost, UnlockCostSkinTokens>) {
                buySkin_ = some(Tpl<UnlockCostSkinTokens, EventAction>{cost, buy});
            } else {
                // Every remaining price type lands here, so this compiles only while
                // UnlockCostSoft can be built from each of them.
                buySoft_ = some(Tpl<UnlockCostSoft, EventAction>{cost, buy});
            }
        },
        offer.price());
    equip_ = std::move(equip);
}

// Sets no equip action, so the buy event built for this configuration carries no switch to the
// equip state.
Config::UnlockPopupConfig(Handle<RangedWeaponDataAsset> weapon, UnlockCostSoft price, EventAction buy)
    : UnlockPopupConfig(Data(weapon)) {
    buySoft_ = some(Tpl<UnlockCostSoft, EventAction>{price, std::move(buy)});
}

// The only constructor that chooses autoClose and the info text; the others keep the defaults,
// true and none.
Config::UnlockPopupConfig(Option<Handle<Sprite>> icon, std::string label, UnlockCostHard price, EventAction buy,
                          bool autoClose, Option<std::string> infoPopupText)
    : UnlockPopupConfig(Data(SpriteAndLabel{std::move(icon), std::move(label)})) {
    buyHard_ = some(Tpl<UnlockCostHard, EventAction>{price, std::move(buy)});
    autoClose_ = autoClose;
    infoPopupText_ = std::move(infoPopupText);
}

UnlockPopup::Init::Init(Handle<UnlockPopup> backing, const GameConfigAsset& gameConfig, UnlockPopupConfig config,
                        UnlockPopupSession session, EventStream events, EventAction createPopup)
    : backing(backing), config_(std::move(config)), events_(std::move(events)) {
    auto& popup = *backing;
    popup.node().setActive(true);
    // Captures the handle and not `this`, and checks it because the scene may be gone before the
    // popup is closed.
    tracker_.track([backing] {
        if (backing.exists()) backing->node().setActive(false);
    });

    // The code below mostly switches nodes on, so a panel left over from an earlier showing would
    // otherwise stay visible beside the new one.
    for (const auto& node : {popup.weaponPanel, popup.buttonSoft, popup.buttonHard, popup.buttonEquip, popup.title,
                             popup.spritePanel, popup.textPanel}) {
        node->setActive(false);
    }

    popup.infoPopupButton->setActive(config_.infoPopupText().isSome());
    if (const auto& info = config_.infoPopupText()) {
        // The event also carries `createPopup`, so that this popup can be shown again after the
        // info popup.
        UIExts::uiClick(popup.infoPopupButton)
            .subscribe(tracker_, [events = events_, text = info.get(), createPopup](Unit) {
                events.push(makeEvent<ScreenEvents::ShowInfoPopup>(text, None, createPopup));
            });
    }

    popup.tutorial->node().setActive(false);
    session.buyStartingWeaponTutorialOpt.subscribe(
        tracker_, [this, session, backing](const Option<BuyStartingWeaponTutorial>& tutorial,
                                           const SubscriptionPtr& subscription) {
            // Keeps listening through the other tutorial states; the unsubscribe below makes the
            // highlight a one-time step.
            if (tutorial.isNone() ||
                tutorial.get().state != BuyStartingWeaponTutorial::State::BuyFirstLockedStarterWeapon) {
                return;
            }
            subscription->unsubscribe();
            // Waiting a frame lets the constructor finish setting up the buttons, even if the
            // subscription fires at once. The tracker holds the wait because the callback uses
            // `this`.
            tracker_.track(ASync::NextFrame([this, session, backing] {
                // The highlight gets an empty action of its own; the purchase is pushed by the
                // soft price's subscription further down.
                const UiTutorialClickButton::Init highlight(
                    backing->tutorial, Either<ScreenEventPtr, std::function<void()>>::Right([] {}), tracker_, events_);
                highlight.show();
                // Copies a local position, so the two nodes line up only while their parents share
                // the same coordinate space.
                backing->tutorial->transform().setLocalPosition(backing->buttonSoft->transform().localPosition());
                highlight.onClose().subscribeForOneEvent(tracker_, [active = session.activeUiTutorialOpt](Unit) {
                    active.setValue(
                        some(UiTutorial(BuyStartingWeaponTutorial{BuyStartingWeaponTutorial::State::Finished})));
                });
            }));
        });

    const auto& data = config_.data();
    // The shop offer is the fourth alternative of Data. For any other item this is none, and the
    // offer display receives none for every game state.
    const auto offer = data.dValue();
    const ShopOfferDisplay::Init offerDisplay(popup.offerDisplay, tracker_, gameConfig, false,
                                              session.gameStateRx.map([offer](const std::shared_ptr<GameState>& state) {
                                                  return offer.map([&state](const ConcreteShopOffer& value) {
                                                      return ShopOfferDisplay::OfferAndGameState{value, state};
                                                  });
                                              }));

    // Runs exactly one handler; they stand in the order of Data's alternatives.
    data.voidFold(
        [&](const Handle<RangedWeaponDataAsset>& weapon) {
            setTitle("Unlock");
            showWeaponPanel(
                TechnologyFor{Either<Handle<CharacterDataAsset>, Handle<RangedWeaponDataAsset>>::Right(weapon)}
                    .upgradableGuid());
            popup.offerDisplay.setWeaponSkin(weapon->inventorySprite);
        },
        [&](const Config::SpriteAndLabel& spriteAndLabel) {
            setTitle("Buy");
            // A label with an icon uses the sprite panel; without one, the text panel shows the
            // label alone.
            if (spriteAndLabel._1) {
                popup.spritePanel->setActive(true);
                popup.spritePanelIcon->setSprite(spriteAndLabel._1.get());
                popup.spritePanelLabel->setText(spriteAndLabel._2);
            } else {
                popup.textPanel->setActive(true);
                popup.textPanelText->setText(spriteAndLabel._2);
            }
        },
        [&](const Handle<CharacterDataAsset>& character) {
            setTitle("Buy");
            popup.offerDisplay.setSkin(character);
        },
        [&](const ConcreteShopOffer& shopOffer) {
            if (const auto* weapon = std::get_if<WeaponOffer>(&shopOffer.value)) {
                showWeaponPanel(weapon->weapon);
                const auto icon = DBUtils::upgradableInventoryIcon(weapon->weapon);
                if (icon.isLeft()) Log::d().error(icon.unsafeGetLeft(), LogContext::of(backing));
                // A missing icon is logged and shown as no sprite, so the offer can still be
                // bought.
                popup.offerDisplay.setWeaponSkin(icon.isRight() ? icon.unsafeGetRight() : nullptr);
            }
            std::visit(
                [&]<class Offer>(const Offer&) {
                    // Decided by the offer's type: a WeaponOffer or CharacterOffer reads "Unlock",
                    // any other offer "Buy".
                    const bool unlock = std::is_same_v<Offer, CharacterOffer> || std::is_same_v<Offer, WeaponOffer>;
                    setTitle(unlock ? "Unlock" : "Buy");
                },
                shopOffer.value);
        },
        [&](const Config::CharacterSkinParts& skinParts) {
            const auto& character = *skinParts.data();
            const auto binding = character.animationsBindingTemplate.get();
            const auto active = session.gameStateRx.value()->getSkinParts(character)->active;
            const std::vector<QGuid> current(active.begin(), active.end());
            const std::vector<QGuid> highlighted(skinParts.skinParts().begin(), skinParts.skinParts().end());
            if (!binding) {
                Log::d().error(format("Character {0} has no animations binding", character.name()),
                               LogContext::of(backing));
                // Leaves only this handler: the buttons below are still set up, but the display
                // gets no skin.
                return;
            }
            popup.offerDisplay.setSkin(skinParts.data(), binding->qGuidsToItems(current),
                                       binding->qGuidsToItems(highlighted));
        });

    if (config_.equip()) {
        // The action travels inside buy events and may run after this object is gone, so it
        // captures only the handle and checks it. It must be set before buyEvent is called below,
        // or the events would carry none.
        maybeSwitchToEquip_ = some(EventAction([backing] {
            if (!backing.exists()) return;
            for (const auto& node : {backing->buttonSoft, backing->buttonSkin, backing->buttonHard,
                                     backing->buttonEquip, backing->title}) {
                node->setActive(false);
            }
            backing->buttonEquip->setActive(true);
        }));
    }

    for (const auto& node : {popup.buttonSoft, popup.buttonSkin, popup.buttonHard, popup.buttonEquip}) {
        node->setActive(false);
    }

    if (const auto& hard = config_.buyHard()) {
        popup.buttonHard->setActive(true);
        popup.priceHard->setPrice(hard.get()._1);
        // Built once here; every click pushes this same event.
        const auto event = buyEvent(IUnlockCostShopOffer(hard.get()._1), hard.get()._2);
        UIExts::uiClick(popup.buttonHard).subscribe(tracker_, [this, event](Unit) { events_.push(event); });
    }
    if (const auto& soft = config_.buySoft()) {
        popup.buttonSoft->setActive(true);
        popup.priceSoft->setPrice(soft.get()._1);
        const auto event = buyEvent(IUnlockCostShopOffer(soft.get()._1), soft.get()._2);
        UIExts::uiClick(popup.buttonSoft).subscribe(tracker_, [this, event](Unit) { events_.push(event); });
        // The tutorial's highlight over this button buys as the button does, once the tutorial has finished.
        ObservableOps::changes(
            static_cast<const Observable<Option<BuyStartingWeaponTutorial>>&>(session.buyStartingWeaponTutorialOpt))
            .subscribe(
                tracker_,
                [this, event](const Tpl<Option<BuyStartingWeaponTutorial>, Option<BuyStartingWeaponTutorial>>& change) {
                    // Tests the second value of the pair, so a tutorial that is absent or still
                    // unfinished buys nothing.
                    if (change._2 && change._2.get().isFinished()) events_.push(event);
                });
    }
    if (const auto& skin = config_.buySkin()) {
        popup.buttonSkin->setActive(true);
        popup.priceSkin->setPrice(skin.get()._1);
        const auto event = buyEvent(IUnlockCostShopOffer(skin.get()._1), skin.get()._2);
        UIExts::uiClick(popup.buttonSkin).subscribe(tracker_, [this, event](Unit) { events_.push(event); });
    }
    // Subscribed even while the button is hidden, because the switch after a purchase only makes
    // it visible.
    if (const auto& equip = config_.equip()) {
        const auto event = makeEvent<ScreenEvents::UnlockPopupEquipClicked>(equip.get());
        UIExts::uiClick(popup.buttonEquip).subscribe(tracker_, [this, event](Unit) { events_.push(event); });
    }
    // Nothing to pay for. A weapon with only an equip action has its "Unlock" title set above,
    // then this hides the title and leaves buttonEquip as the one action button.
    if (!config_.buyHard() && !config_.buySoft() && !config_.buySkin() && maybeSwitchToEquip_) {
        maybeSwitchToEquip_.get()();
    }

    // Closing goes through the Back event and not through close(), so whoever handles the events
    // decides what happens.
    ObservableOps::join(UIExts::uiClick(popup.closeButton), UIExts::uiClick(popup.overlay))
        .subscribe(tracker_, [this](Unit) { events_.push(ScreenEvents::Back::instance); });
}

// Switches the title on as well, since the constructor starts with it hidden; skin parts never
// call this and show no title.
void UnlockPopup::Init::setTitle(std::string_view label) const {
    backing->title->setActive(true);
    backing->titleText->setText(label);
}

// A name that cannot be found is logged and leaves the label empty, which also clears a name from
// an earlier showing.
void UnlockPopup::Init::showWeaponPanel(const UpgradableGuid& guid) const {
    backing->weaponPanel->setActive(true);
    const auto name = DBUtils::upgradableTokenDisplayName(guid);
    if (name.isLeft()) Log::d().error(name.unsafeGetLeft(), LogContext::of(backing));
    backing->weaponPanelLabel->setText(name.isRight() ? name.unsafeGetRight() : std::string());
}

// Reads maybeSwitchToEquip_ at the time of the call, and the constructor calls it while building
// the buttons, not on a click.
ScreenEventPtr UnlockPopup::Init::buyEvent(IUnlockCostBase cost, const EventAction& buy) const {
    return makeEvent<ScreenEvents::UnlockPopupBuyClicked>(std::move(cost), buy, maybeSwitchToEquip_, EventAction([] {}),
                                                          config_.autoClose());
}

} // namespace menus
