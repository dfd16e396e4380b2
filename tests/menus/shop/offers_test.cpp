/*
 * Loads the shop templates and checks the offers panel, the special offer panel and the VIP popup
 * without a server. A base fixture owns the screen and the reactive sources for state, offers and
 * time; derived fixtures connect one part of the shop to them. Tests then set a source and read
 * the widgets, or click a widget and read the pushed events. Some fill the sources before building
 * the panel and others after, so both the first display and later updates are covered. Problems
 * that are only logged are collected with `takeErrors`.
 */
#include "../support/menu_test.h"
#include "core/json/config.h"
#include "menus/shop/preview_samples.h"
#include "menus/shop/shop_screen.h"
#include "platform/engine/content/resources.h"
#include "progression/data/assets/game_config_asset.h"
#include "progression/data/database/kestrum_db.h"

namespace menus {
namespace {

// Gives null when the event is of another type, so callers check the result before reading it. The
// pointer stays owned by the event and must not outlive it.
template <class Event>
const Event* as(const ScreenEventPtr& event) {
    return dynamic_cast<const Event*>(event.get());
}

// The members below are initialised in the order they are declared, and some depend on that:
// `backing` comes from `root`, and `state` starts from `sample`.
class ShopPanelsTest : public testing::MenuTest {
protected:
    // Character and weapon are looked up here rather than in initialisers, so that the database is
    // initialised first. `at(1)` throws if the config has fewer than two characters; `back()`
    // needs at least one starting weapon.
    ShopPanelsTest() {
        game::KestrumDB::Init();
        character = GameConfigAsset::instance()->charactersData.characters.at(1);
        weapon = GameConfigAsset::instance()->weapons.startingWeapons.back();
    }

    std::string text(std::string_view path) const { return root->find(path)->getComponent<Text>()->text(); }
    bool shown(std::string_view path) const { return root->find(path)->activeSelf(); }

    Handle<SceneNode> root = instantiate(Resources::require<SceneNode>("templates/menus/shop/shop_screen"));
    Handle<ShopScreen> backing = root->getComponent<ShopScreen>();
    Handle<CharacterDataAsset> character;
    Handle<RangedWeaponDataAsset> weapon;
    ShopSession sample = ShopSamples::session("");
    // The comparison answers false for any pair, so setting the same pointer again still counts as
    // a change. Tests depend on this: they alter the game state in place and then set the very
    // pointer they read.
    RxRef<std::shared_ptr<GameState>> state{sample.gameStateRx.value(), [](const auto&, const auto&) { return false; }};
    RxRef<ConcreteShopOffers> offers{ConcreteShopOffers{}};
    RxRef<Option<game::SpecialOffer>> special{None};
    // A clock that stands still until a test moves it, which keeps the countdown texts exact.
    RxRef<UnixTime> seconds{UnixTime(1'700'000'000)};
    DisposableTracker tracker;
};

class ShopOffersTest : public ShopPanelsTest {
protected:
    // Hands over the sources themselves, so offers and state set after this call still reach the
    // items.
    void make() {
        panel = std::make_unique<ShopOffersPanel::Init>(backing->offers, *GameConfigAsset::instance(),
                                                        ShopOffersSession{offers, state}, events, seconds, tracker);
    }
    // The position in the vector is the slot number, and None leaves that slot without an offer.
    void setOffers(std::vector<Option<ConcreteShopOffer>> slots) {
        offers.setValue(ConcreteShopOffers{ImmutableArray<Option<ConcreteShopOffer>>(slots)});
    }
    Handle<ShopOffersItem> item(std::size_t i) const { return backing->offers->items.at(i); }

    // Belongs to the derived class, so it is destroyed before the sources and the tracker in the
    // base.
    std::unique_ptr<ShopOffersPanel::Init> panel;
};

TEST_F(ShopOffersTest, FreeAndPricedOffersShowTheirFrameePriceAndDiscount) {
    // A price of zero is what makes an offer free. Its discount of 20 is there to show that a free
    // offer hides the discount panel all the same.
    setOffers({some(ConcreteShopOffer{SoftCurrencyOffer{500, UnlockCostHard{0}, Discount{20}}}),
               some(ConcreteShopOffer{ResearchTokensOffer{5, UnlockCostHard{60}, Discount{0}}}),
               some(ConcreteShopOffer{WeaponOffer{weapon->guid, UnlockCostSoft{2500}, Discount{30}}})});
    make();
    // Free: the free frame and the claim marker, no price, and no discount even with one.
    EXPECT_TRUE(item(0)->backFree->activeSelf());
    EXPECT_TRUE(item(0)->claimFree->activeSelf());
    EXPECT_TRUE(item(0)->notification->activeSelf());
    EXPECT_FALSE(item(0)->backNonFree->activeSelf());
    EXPECT_FALSE(item(0)->priceHard->node().activeSelf());
    EXPECT_FALSE(item(0)->discountPanel->activeSelf());
    // In the shop a token offer reads the number alone.
    EXPECT_EQ(item(1)->offerDisplay.tokenCount->text(), "5");
    EXPECT_TRUE(item(1)->priceHard->node().activeSelf());
    EXPECT_EQ(item(1)->priceHard->amount->text(), "60");
    EXPECT_FALSE(item(1)->discountPanel->activeSelf());
    // Only the display for the offer's own currency is on: soft for the weapon, hard for the
    // tokens before it.
    EXPECT_TRUE(item(2)->priceSoft->node().activeSelf());
    EXPECT_FALSE(item(2)->priceHard->node().activeSelf());
    EXPECT_EQ(item(2)->priceSoft->amount->text(), "2500");
    EXPECT_TRUE(item(2)->discountPanel->activeSelf());
    EXPECT_EQ(item(2)->discountText->text(), "-30%");
    // More items than slots: the rest stay hidden.
    EXPECT_FALSE(item(3)->node().activeSelf());
}

TEST_F(ShopOffersTest, OutsideTheShopATokenOfferNamesWhatItGives) {
    const auto& config = *GameConfigAsset::instance();
    RxRef<Option<OfferAndGameState>> shown{None};
    // No offers panel is built in this test, so nothing else writes to the two displays borrowed
    // from its items.
    const ShopOfferDisplay words = item(0)->offerDisplay, number = item(1)->offerDisplay;
    // The flag picks the wording: false gives the amount with its noun, true the number alone.
    const ShopOfferDisplay::Init inWords(words, tracker, config, false, shown);
    const ShopOfferDisplay::Init asNumber(number, tracker, config, true, shown);
    // Amounts of one check the singular: "1 vial" and "1 t-shirt", while gold reads the same for
    // one and for many.
    const std::tuple<ConcreteShopOffer, std::string, Handle<Sprite>> cases[] = {
        {{ResearchTokensOffer{5, UnlockCostHard{60}, Discount{0}}}, "5 vials", config.researchTokenIcon},
        {{ResearchTokensOffer{1, UnlockCostHard{60}, Discount{0}}}, "1 vial", config.researchTokenIcon},
        {{SkinTokensOffer{3, UnlockCostHard{60}, Discount{0}}}, "3 t-shirts", config.skinTokenIcon},
        {{SkinTokensOffer{1, UnlockCostHard{60}, Discount{0}}}, "1 t-shirt", config.skinTokenIcon},
        {{SoftCurrencyOffer{500, UnlockCostHard{60}, Discount{0}}}, "500 gold", config.softCurrencyIcon},
        {{SoftCurrencyOffer{1, UnlockCostHard{60}, Discount{0}}}, "1 gold", config.softCurrencyIcon},
    };
    for (const auto& [offer, wording, icon] : cases) {
        SCOPED_TRACE(wording);
        shown.setValue(some(OfferAndGameState{offer, state.value()}));
        EXPECT_EQ(words.tokenCount->text(), wording);
        // Cuts the wording at its first blank, so "5 vials" leaves "5" for the display that shows
        // numbers only.
        EXPECT_EQ(number.tokenCount->text(), wording.substr(0, wording.find(' ')));
        for (const auto& display : {words, number}) {
            EXPECT_TRUE(display.tokenPanel->activeSelf());
            EXPECT_EQ(display.tokenImage->sprite(), icon);
            EXPECT_FALSE(display.skinItemDisplay->node().activeSelf());
            EXPECT_FALSE(display.weaponImage->node().activeSelf());
        }
    }
    // No offer: nothing shows.
    shown.setValue(None);
    EXPECT_FALSE(words.tokenPanel->activeSelf());
}

TEST_F(ShopOffersTest, ASkinPartShowsOverWhatThePlayerDressesTheCharacterIn) {
    const auto* config = CharacterAnimationConfig::db().find(character);
    // The lookup gives a pointer that may be null, and the code below reads through it.
    ASSERT_NE(config, nullptr);
    // Picks the first item that has an attachment suffix. It returns a reference into the config,
    // so finding none has to throw.
    const auto firstOther = [&](SkinItemType type) -> const SkinItem& {
        const auto& items = config->byType.at(type).otherItems;
        const auto drawn =
            std::ranges::find_if(items, [](const SkinItem& item) { return item.attachmentSuffixOpt.isSome(); });
        if (drawn == items.end()) throw std::runtime_error("no drawn item of " + toText(type));
        return *drawn;
    };
    // Hat and torso are different types, so the worn part and the offered one can show together.
    const SkinItem& worn = firstOther(SkinItemType::Hat);
    const SkinItem& offered = firstOther(SkinItemType::Torso);
    setOffers(
        {some(ConcreteShopOffer{SkinPartOffer{character->guid, offered.guid, UnlockCostSkinTokens{12}, Discount{0}}})});
    make();
    const auto& display = item(0)->offerDisplay;
    ASSERT_TRUE(display.skinItemDisplay->node().activeSelf());
    // Looks the slot up anew on each call, so the same expression can be read before and after the
    // state changes.
    const auto hat = [&]() -> const Slot& {
        const auto slots = display.skinItemDisplay->skeletonGraphic->skeleton().slots();
        return *std::ranges::find_if(
            slots, [](const Slot& slot) { return SkinItemType_::ownsSlot(SkinItemType::Hat, slot.name); });
    };
    const auto* bareHead = hat().attachment;

    // Wearing the hat redraws the offer with it, in shade beside the offered part.
    const auto current = state.value();
    // Changes the state object in place; the `setValue` that follows is what makes the display
    // redraw.
    current->getSkinParts(*character)->activate(worn, CharacterDataAsset::Init{character, config});
    state.setValue(current);
    EXPECT_NE(hat().attachment, bareHead);
    // Needed beside the check above: if the bare head already had an attachment, a slot that had
    // merely become empty would differ from it too.
    EXPECT_NE(hat().attachment, nullptr);
    EXPECT_EQ(hat().color, display.skinItemDisplay->c1);
    EXPECT_THAT(takeErrors(), ::testing::IsEmpty());
}

TEST_F(ShopOffersTest, OwnedGoodsHideTheirOfferAndAClickPushesOnlyAShownOne) {
    // The offer sits in slot 1 behind an empty slot, so the index in the event must be the slot
    // number; a count over visible offers would give 0.
    setOffers({None, some(ConcreteShopOffer{CharacterOffer{character->guid, UnlockCostSoft{4000}, Discount{0}}})});
    make();
    EXPECT_FALSE(item(0)->node().activeSelf());
    ASSERT_TRUE(item(1)->node().activeSelf());
    click(Handle<SceneNode>(&item(1)->node()));
    ASSERT_EQ(handled.size(), 1u);
    const auto* offer = as<ScreenEvents::ShopOfferClick>(handled[0]);
    ASSERT_NE(offer, nullptr);
    EXPECT_EQ(offer->offerIdx, 1u);

    // Bought elsewhere: the offer goes at once, and its click pushes nothing.
    nextFrame();
    const auto current = state.value();
    // The character is unlocked directly in the state, without a purchase event, so the item has
    // to hide because of the state alone.
    current->unlockUpgradable(character->guid);
    state.setValue(current);
    EXPECT_FALSE(item(1)->node().activeSelf());
    click(Handle<SceneNode>(&item(1)->node()));
    EXPECT_EQ(handled.size(), 1u);
}

TEST_F(ShopOffersTest, AnOfferThatCannotBeDrawnIsLoggedAndKeepsItsFrame) {
    // Neither this id nor the one below it belongs to known content, so the skin part cannot be
    // drawn. Frame and price still appear, because the failure stays within the item display.
    const auto unknown = UpgradableGuid::fromString("0badc0de-0000-4000-8000-000000000001");
    setOffers({some(ConcreteShopOffer{
        SkinPartOffer{unknown, UpgradableGuid::fromString("0badc0de-0000-4000-8000-000000000002").guid(),
                      UnlockCostSkinTokens{12}, Discount{0}}})});
    make();
    EXPECT_TRUE(item(0)->node().activeSelf());
    EXPECT_TRUE(item(0)->priceSkinToken->node().activeSelf());
    EXPECT_EQ(item(0)->priceSkinToken->amount->text(), "12");
    EXPECT_FALSE(item(0)->offerDisplay.skinItemDisplay->node().activeSelf());
    const auto errors = takeErrors();
    // Two entries are expected for the one failure: a general message first, then one that names
    // the character id.
    ASSERT_EQ(errors.size(), 2u);
    EXPECT_NE(errors[0].find("Error initializing store item display for offer `"), std::string::npos);
    EXPECT_NE(errors[1].find("0badc0de-0000-4000-8000-000000000001"), std::string::npos) << errors[1];
}

TEST_F(ShopOffersTest, TheCountdownEndsInLastChance) {
    make();
    const auto refresh = state.value()->user()->nextOffersRefresh;
    // 3 * 3600 + 120 is 10920 seconds before the refresh, which reads "3h 2m". One second past the
    // refresh the text changes to "last chance".
    seconds.setValue(UnixTime(refresh.secondsSinceEpoch - 3 * 3600 - 120));
    EXPECT_EQ(backing->offers->timerText->text(), "3h 2m");
    seconds.setValue(UnixTime(refresh.secondsSinceEpoch + 1));
    EXPECT_EQ(backing->offers->timerText->text(), "last chance");
}

class SpecialOfferTest : public ShopPanelsTest {
protected:
    void make() { panel = std::make_unique<SpecialOfferPanel::Init>(backing->specialOffer, special, events); }
    // Expires 90 seconds after the real current time, not after the fixture's fixed clock.
    game::SpecialOffer offer(game::SpecialOfferVariant contents) const {
        return {1, "Bundle", std::move(contents), UnixTime::now() + std::int64_t{90}, 2};
    }
    // Drops z, so the position can be compared with a slot's two coordinates.
    Vector2 at(const Handle<SpecialOfferItem>& item) const {
        const auto position = item->transform().localPosition();
        return {position.x, position.y};
    }
    // Collects only rows that are switched on, since a hidden row may still hold an earlier text.
    std::vector<std::string> rows(const Handle<SpecialOfferItem>& item) const {
        std::vector<std::string> texts;
        for (const auto& row : item->textRows) {
            if (row.container()->activeSelf()) texts.push_back(row.text()->text());
        }
        return texts;
    }

    std::unique_ptr<SpecialOfferPanel::Init> panel;
};

TEST_F(SpecialOfferTest, ThePanelShowsOnlyWithAnOfferAndKeepsItsLastContents) {
    make();
    EXPECT_FALSE(backing->specialOffer->node().activeSelf());
    game::SpecialOfferVariant coins;
    coins.softCurrency = 2;
    special.setValue(some(offer(coins)));
    EXPECT_TRUE(backing->specialOffer->node().activeSelf());
    EXPECT_EQ(backing->specialOffer->textTitle->text(), "Bundle");
    EXPECT_EQ(backing->specialOffer->textPrice->text(), "");
    // Coins alone: the first other slot of the one-item arrangement.
    EXPECT_EQ(backing->specialOffer->slotsNow(), 1u);
    EXPECT_EQ(at(backing->specialOffer->offerCoins), backing->specialOffer->oneItem.otherSlots.at(0));
    EXPECT_EQ(rows(backing->specialOffer->offerCoins), std::vector<std::string>{"2 Coins"});
    // Taking the offer away hides the panel but does not clear it, so the title still reads
    // "Bundle".
    special.setValue(None);
    EXPECT_FALSE(backing->specialOffer->node().activeSelf());
    EXPECT_EQ(backing->specialOffer->textTitle->text(), "Bundle");
}

TEST_F(SpecialOfferTest, TheCharacterStandsOnItsSpotAndTheOthersTakeTheOtherSlots) {
    game::SpecialOfferVariant contents;
    // The character, the gem and the boosts make three kinds of content, hence the arrangement for
    // three items. The character takes its own spot and uses up none of the other slots.
    contents.character = some(game::SpecialOfferCharacter{character->guid, {}});
    contents.hardCurrency = 1;
    // Larger than the greatest signed 32-bit number, 2147483647. The row shows that limit instead,
    // and one error is logged.
    contents.doubler = 3'000'000'000u;
    special.setValue(some(offer(contents)));
    make();
    const auto& panelView = *backing->specialOffer;
    EXPECT_EQ(panelView.slotsNow(), 3u);
    EXPECT_EQ(at(panelView.offerCharSkin), panelView.threeItems.characterSpot());
    // In the fixed order: boosts, then gems.
    EXPECT_EQ(at(panelView.offerBoosts), panelView.threeItems.otherSlots.at(0));
    EXPECT_EQ(at(panelView.offerGems), panelView.threeItems.otherSlots.at(1));
    EXPECT_EQ(rows(panelView.offerGems), std::vector<std::string>{"1 Gem"});
    EXPECT_EQ(rows(panelView.offerBoosts), std::vector<std::string>{"2147483647 Boosts"});
    EXPECT_EQ(takeErrors().size(), 1u);
    // An empty skin set: the name alone.
    EXPECT_EQ(rows(panelView.offerCharSkin), std::vector<std::string>{character->displayName});
    EXPECT_FALSE(panelView.offerDefaultWeapon->node().activeSelf());
    EXPECT_FALSE(panelView.offerLootboxes->node().activeSelf());
}

TEST_F(SpecialOfferTest, NoContentsUseTheSixItemArrangementAndTheCountdownEnds) {
    special.setValue(some(offer({})));
    make();
    EXPECT_EQ(backing->specialOffer->slotsNow(), 0u);
    // Compares addresses, so another arrangement with equal values would not pass.
    EXPECT_EQ(&backing->specialOffer->getLayout(), &backing->specialOffer->sixItems);
    EXPECT_EQ(backing->specialOffer->textExpiresIn->text(), "1m 30s");
    // One second beyond the 90 that the offer had. The expiry was fixed earlier in the test, so
    // this moment is surely past it.
    panel->now.setValue(UnixTime::now() + std::int64_t{91});
    EXPECT_EQ(backing->specialOffer->textExpiresIn->text(), "last chance");
}

TEST_F(SpecialOfferTest, RowsTakeThePresentTextsInOrder) {
    const auto item = backing->specialOffer->offerCharSkin;
    // There are two rows for three texts: None takes up no row, "a" and "b" fill them, and "c" is
    // dropped.
    item->setText({None, some(std::string("a")), some(std::string("b")), some(std::string("c"))});
    EXPECT_EQ(rows(item), (std::vector<std::string>{"a", "b"}));
    // A shorter list has to switch off the row that held "b".
    item->setText({some(std::string("only"))});
    EXPECT_EQ(rows(item), std::vector<std::string>{"only"});
}

class VipTest : public ShopPanelsTest {
protected:
    RxRef<VipLevel> level{VipLevel::_0};
    VipSession vip{level, sample.vip.vip1, Vip{None, "Second"}};
    Handle<SceneNode> popupRoot = instantiate(Resources::require<SceneNode>("templates/menus/shop/vip_popup"));
    // Declared last because it is built from the template, the VIP session and the tracker's owner
    // above it.
    VipPopup::Init popup{popupRoot->getComponent<VipPopup>(), events, vip, tracker};
};

TEST_F(VipTest, ThePopupShowsTheChosenLevel) {
    EXPECT_FALSE(popupRoot->activeSelf());
    popup.show(VipLevel::_1);
    EXPECT_TRUE(popupRoot->activeSelf());
    EXPECT_TRUE(popup.backing->vip1->node().activeSelf());
    EXPECT_FALSE(popup.backing->vip2->node().activeSelf());
    EXPECT_EQ(popup.backing->title->text(), "VIP 1");
    EXPECT_EQ(popup.backing->description->text(), sample.vip.vip1.description);
    // Level `_0` has no panel of its own: both panels hide and the description says so, but the
    // popup stays open until `close`.
    popup.show(VipLevel::_0);
    EXPECT_FALSE(popup.backing->vip1->node().activeSelf());
    EXPECT_FALSE(popup.backing->vip2->node().activeSelf());
    EXPECT_EQ(popup.backing->description->text(), "Unknown vip");
    popup.close();
    EXPECT_FALSE(popupRoot->activeSelf());
}

TEST_F(VipTest, PanelsFollowTheLevelShowTheirBadgeAndPushTheirEvents) {
    const auto& panel1 = *popup.backing->vip1;
    const auto& panel2 = *popup.backing->vip2;
    EXPECT_NE(panel1.buttonText->text(), "Active");
    // Changes only the level, after the popup was built, so the panels must be following the
    // source.
    level.setValue(VipLevel::_1);
    EXPECT_EQ(panel1.buttonText->text(), "Active");
    EXPECT_NE(panel2.buttonText->text(), "Active");
    EXPECT_TRUE(panel1.shopBadge->node().activeSelf());
    EXPECT_FALSE(panel2.shopBadge->node().activeSelf());

    struct Case {
        VipLevel shownFor;
        Handle<SceneNode> control;
        std::string expected;
    };
    // Each control is paired with the level whose panel must be open for the click, and with the
    // event's text form.
    const std::vector<Case> cases{{VipLevel::_1, panel1.viewButton, "ShowVipPopup(vipLevel: _1)"},
                                  {VipLevel::_2, panel2.clickArea, "ShowVipPopup(vipLevel: _2)"},
                                  {VipLevel::_1, popup.backing->closeButton, "ScreenEvent+Back"},
                                  {VipLevel::_2, popup.backing->overlay, "ScreenEvent+Back"}};
    for (const auto& [shownFor, control, expected] : cases) {
        // Each pass starts a new frame and shows the popup again, so every click can push its
        // event and the final count must equal the number of cases.
        nextFrame();
        popup.show(shownFor);
        click(control);
        ASSERT_FALSE(handled.empty());
        EXPECT_EQ(handledTexts().back(), expected);
    }
    EXPECT_EQ(handled.size(), cases.size());
}

} // namespace
} // namespace menus
