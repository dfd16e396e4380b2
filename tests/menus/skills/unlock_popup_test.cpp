/*
 * Drives the unlock popup through its prices, offers, titles, tutorial highlight and closing, with
 * assets from the database and a game state parsed from a login reply. The fixture plays the
 * menu's part: the popup sends screen events, and onHandled answers them by running their actions,
 * turning the popup to its equip state or closing it. Tests open it with show, click with press,
 * then read the buttons, the labels and ran, the list of actions in the order they ran. One popup
 * node serves a whole test, so a second show also meets what the first one left behind.
 */
#include "menus/skills/unlock_popup.h"

#include "../../online/records/login_reply.h"
#include "../support/menu_test.h"
#include "core/json/config.h"
#include "platform/engine/content/resources.h"
#include "progression/data/database/kestrum_db.h"

namespace menus {
namespace {

using PopupConfig = UnlockPopup::UnlockPopupConfig;

class UnlockPopupTest : public testing::MenuTest {
protected:
    // The members below are initialised before this body runs, so the popup and both assets are
    // open before the database is set up. The state starts as a null pointer and gets its value
    // here, before a test can call show.
    UnlockPopupTest() {
        KestrumDB::Init();
        const auto login = Config::parseJson(fixtures::loginReply()).rightOrThrow();
        state.setValue(login.get("state", GameState::parser(MMR{1300})));
        // The menu's handling of the popup's events.
        onHandled = [this](const ScreenEventPtr& event) {
            if (const auto* buy = dynamic_cast<const ScreenEvents::UnlockPopupBuyClicked*>(event.get())) {
                // The buy's own action runs before the popup changes, so ran has "buy" ahead of
                // whatever the equip state adds. An equip step takes precedence over autoClose;
                // with neither, the popup stays open.
                buy->onSuccess();
                if (buy->maybeShowEquip) {
                    buy->maybeShowEquip.get()();
                } else if (buy->autoClose) {
                    closeActive();
                }
            } else if (const auto* equip = dynamic_cast<const ScreenEvents::UnlockPopupEquipClicked*>(event.get())) {
                equip->equipAction();
                closeActive();
            } else if (event.get() == ScreenEvents::Back::instance.get()) {
                closeActive();
            } else if (const auto* info = dynamic_cast<const ScreenEvents::ShowInfoPopup*>(event.get())) {
                closeActive();
                // The info popup itself is not opened here. Its closing action is kept, so that a
                // test can run it by hand in place of the player closing the info.
                infoOnClose = some(info->onClose);
            }
        };
    }

    void show(PopupConfig config) {
        const UnlockPopupSession session{state, buyTutorial, activeTutorial};
        // The std::move only passes a reference on, so the lambda copies config before Init can
        // take its contents. The last action merely sets a flag, which shows that a reopening was
        // asked for without doing one.
        shown = std::make_unique<UnlockPopup::Init>(popup, *GameConfigAsset::instance(), std::move(config), session,
                                                    events, EventAction([this, config] { reopened = true; }));
    }
    void closeActive() {
        // Taking the pointer out of shown first makes a repeated or nested call find null and do
        // nothing. The Init lives until its close() has returned and is destroyed at the end of
        // the statement.
        if (const auto closing = std::move(shown)) closing->close();
    }
    void press(Handle<SceneNode> node) {
        nextFrame();
        click(node);
    }
    /// The visible buttons, in the order soft, skin, hard, equip.
    std::vector<bool> buttons() const {
        return {popup->buttonSoft->activeSelf(), popup->buttonSkin->activeSelf(), popup->buttonHard->activeSelf(),
                popup->buttonEquip->activeSelf()};
    }
    // Gives an action that leaves its name in ran, so one comparison checks which actions ran, how
    // often and in what order.
    EventAction counting(std::string name) {
        return EventAction([this, name] { ran.push_back(name); });
    }

    Handle<UnlockPopup> popup = open<UnlockPopup>("templates/menus/skills/unlock_popup");
    Handle<RangedWeaponDataAsset> weapon = Resources::require<RangedWeaponDataAsset>("db/weapons/rocket_launcher");
    Handle<CharacterDataAsset> character = Resources::require<CharacterDataAsset>("db/characters/marlo");
    // The comparison calls no two states equal, so setting the same pointer again is not taken for
    // an unchanged value.
    RxRef<std::shared_ptr<GameState>> state{nullptr, [](const auto&, const auto&) { return false; }};
    RxRef<Option<BuyStartingWeaponTutorial>> buyTutorial{None};
    RxRef<Option<UiTutorial>> activeTutorial{None};
    std::unique_ptr<UnlockPopup::Init> shown;
    std::vector<std::string> ran;
    Option<EventAction> infoOnClose;
    bool reopened = false;
};

TEST_F(UnlockPopupTest, SkinPartsKeepTheirUnderscoredTextForm) {
    using SkinParts = UnlockPopup::UnlockPopupConfig::CharacterSkinParts;
    const SkinParts none(character, {});
    EXPECT_EQ(toText(none), "CharacterSkinParts(_data: " + toText(character) + ", _skinParts: [])");
    EXPECT_EQ(none, SkinParts(character, {}));
}

TEST_F(UnlockPopupTest, OnlyAnEquipActionOpensInTheEquipStateWithoutATitle) {
    // No cost and no buy action are given, so the popup has nothing to sell and goes straight to
    // equipping.
    show(PopupConfig(weapon, counting("equip")));
    EXPECT_EQ(buttons(), (std::vector{false, false, false, true}));
    EXPECT_FALSE(popup->title->activeSelf());
    press(popup->buttonEquip);
    EXPECT_EQ(ran, std::vector<std::string>{"equip"});
    // The handler closes the popup after running the equip action; the button's event alone leaves
    // that to the menu.
    EXPECT_FALSE(popup->node().activeSelf());
}

TEST_F(UnlockPopupTest, AWeaponForCoinsShowsItsNameAndClosesAfterTheBuy) {
    show(PopupConfig(weapon, UnlockCostSoft{900}, counting("buy")));
    EXPECT_EQ(popup->titleText->text(), "Unlock");
    EXPECT_TRUE(popup->weaponPanel->activeSelf());
    // Compared with the asset's own name, so renaming the weapon does not break the test.
    EXPECT_EQ(popup->weaponPanelLabel->text(), weapon->displayName);
    EXPECT_EQ(buttons(), (std::vector{true, false, false, false}));
    EXPECT_EQ(popup->priceSoft->amount->text(), "900");
    press(popup->buttonSoft);
    ASSERT_EQ(handled.size(), 1u);
    // A search with rfind from position 0 can match at the start alone, so the check covers the
    // event's name and leaves its arguments open.
    EXPECT_EQ(screenEventText(*handled[0]).rfind("UnlockPopupBuyClicked(", 0), 0u);
    EXPECT_EQ(ran, std::vector<std::string>{"buy"});
    EXPECT_FALSE(popup->node().activeSelf());
}

TEST_F(UnlockPopupTest, ABuyWithAnEquipActionTurnsIntoTheEquipState) {
    show(PopupConfig(ConcreteShopOffer{WeaponOffer{
                         TechnologyFor{Either<Handle<CharacterDataAsset>, Handle<RangedWeaponDataAsset>>::Right(weapon)}
                             .upgradableGuid(),
                         UnlockCostSoft{300}, Discount{}}},
                     counting("buy"), some(counting("equip"))));
    EXPECT_EQ(popup->titleText->text(), "Unlock");
    EXPECT_EQ(buttons(), (std::vector{true, false, false, false}));
    // The press sends the buy event, onSuccess adds "buy", and the equip step then redraws the
    // same popup in place of closing it.
    press(popup->buttonSoft);
    EXPECT_TRUE(popup->node().activeSelf());
    EXPECT_EQ(buttons(), (std::vector{false, false, false, true}));
    EXPECT_FALSE(popup->title->activeSelf());
    press(popup->buttonEquip);
    EXPECT_EQ(ran, (std::vector<std::string>{"buy", "equip"}));
}

TEST_F(UnlockPopupTest, EachOfferPriceGetsItsOwnButtonAndTitle) {
    // A row pairs an offer with the one button its currency should show, in the order of
    // buttons(), and with the title.
    struct Case {
        ConcreteShopOffer offer;
        std::vector<bool> buttons;
        std::string title;
    };
    const std::vector<Case> cases{
        {{SoftCurrencyOffer{500, UnlockCostHard{50}, Discount{20}}}, {false, false, true, false}, "Buy"},
        {{SkinPartOffer{
             TechnologyFor{Either<Handle<CharacterDataAsset>, Handle<RangedWeaponDataAsset>>::Left(character)}
                 .upgradableGuid(),
             CharacterAnimationConfig::db().at(character).byType.at(SkinItemType::Torso).defaultItem.guid,
             UnlockCostSkinTokens{25}, Discount{}}},
         {false, true, false, false},
         "Buy"},
        {{CharacterOffer{
             TechnologyFor{Either<Handle<CharacterDataAsset>, Handle<RangedWeaponDataAsset>>::Left(character)}
                 .upgradableGuid(),
             UnlockCostSoft{700}, Discount{}}},
         {true, false, false, false},
         "Unlock"},
        {{ResearchTokensOffer{10, UnlockCostHard{20}, Discount{}}}, {false, false, true, false}, "Buy"},
    };
    for (const auto& c : cases) {
        show(PopupConfig(c.offer, counting("buy"), None));
        EXPECT_EQ(buttons(), c.buttons) << toText(c.offer);
        EXPECT_EQ(popup->titleText->text(), c.title) << toText(c.offer);
        // The next row starts a new Init on the same popup node, so the earlier one has to be
        // closed first.
        closeActive();
    }
}

TEST_F(UnlockPopupTest, TheOfferNamesItsCountAndSkinPartsShowInFocusOnTheCharacter) {
    show(PopupConfig(ConcreteShopOffer{ResearchTokensOffer{5, UnlockCostHard{20}, Discount{}}}, counting("buy"), None));
    EXPECT_TRUE(popup->offerDisplay.tokenPanel->activeSelf());
    EXPECT_EQ(popup->offerDisplay.tokenCount->text(), "5 vials");
    closeActive();

    // The lookup gives null for an unknown character, hence the assertion before the pointer is
    // followed.
    const auto* config = CharacterAnimationConfig::db().find(character);
    ASSERT_NE(config, nullptr);
    const SkinItem& offered = config->byType.at(SkinItemType::Torso).defaultItem;
    show(PopupConfig(PopupConfig::CharacterSkinParts(character, ImmutableHashSet<QGuid>{offered.guid}),
                     counting("equip")));
    const auto& display = *popup->offerDisplay.skinItemDisplay;
    ASSERT_TRUE(display.node().activeSelf());
    // The vials offer had this panel on a moment ago, so it must be switched off when the popup is
    // filled again.
    EXPECT_FALSE(popup->offerDisplay.tokenPanel->activeSelf());
    for (const auto& slot : display.skeletonGraphic->skeleton().slots()) {
        const bool inFocus = SkinItemType_::ownsSlot(SkinItemType::Torso, slot.name);
        // Slots that belong to the torso keep plain white, while the rest of the character takes
        // the display's c1 colour.
        EXPECT_EQ(slot.color, inFocus ? Color::white : display.c1) << slot.name;
    }
}

TEST_F(UnlockPopupTest, WithoutAutoCloseThePopupStaysAndTheInfoButtonBringsItBack) {
    show(PopupConfig(None, "Skip the wait", UnlockCostHard{10}, counting("buy"), false, some(std::string("Why"))));
    EXPECT_TRUE(popup->textPanel->activeSelf());
    EXPECT_EQ(popup->textPanelText->text(), "Skip the wait");
    EXPECT_TRUE(popup->infoPopupButton->activeSelf());
    press(popup->buttonHard);
    EXPECT_EQ(ran, std::vector<std::string>{"buy"});
    EXPECT_TRUE(popup->node().activeSelf()) << "autoClose false and no equip: it stays";
    press(popup->infoPopupButton);
    EXPECT_FALSE(popup->node().activeSelf());
    ASSERT_TRUE(infoOnClose.isSome());
    // Running the kept action stands for closing the info; the flag set in show proves that the
    // popup handed its reopening action along.
    infoOnClose.get()();
    EXPECT_TRUE(reopened);

    show(PopupConfig(None, "Other", UnlockCostHard{10}, counting("buy"), true, None));
    // The earlier config had an info text and this one has none, so the button must go away again
    // on the reused popup.
    EXPECT_FALSE(popup->infoPopupButton->activeSelf());
}

TEST_F(UnlockPopupTest, TheTutorialHighlightBuysAsTheSoftButtonDoes) {
    show(PopupConfig(weapon, UnlockCostSoft{900}, counting("buy")));
    buyTutorial.setValue(
        some(BuyStartingWeaponTutorial{BuyStartingWeaponTutorial::State::BuyFirstLockedStarterWeapon}));
    EXPECT_FALSE(popup->tutorial->node().activeSelf()) << "built on the next frame";
    step();
    ASSERT_TRUE(popup->tutorial->node().activeSelf());
    click(Handle<SceneNode>(&popup->tutorial->clickReceiver->node()));
    // The click on the highlight also moves the active tutorial to Finished, besides buying.
    EXPECT_EQ(activeTutorial.value(),
              some(UiTutorial(BuyStartingWeaponTutorial{BuyStartingWeaponTutorial::State::Finished})));
    // The session's tutorial value follows the active one.
    nextFrame();
    buyTutorial.setValue(some(BuyStartingWeaponTutorial{BuyStartingWeaponTutorial::State::Finished}));
    // A single "buy" shows that the later Finished value did not buy a second time.
    EXPECT_EQ(ran, std::vector<std::string>{"buy"});
}

TEST_F(UnlockPopupTest, ClosingEndsEverythingIncludingAPendingHighlight) {
    show(PopupConfig(character, UnlockCostSoft{1500}, counting("buy")));
    // A character given directly with a coin price reads "Buy", whereas the same character in a
    // CharacterOffer reads "Unlock" in the table above.
    EXPECT_EQ(popup->titleText->text(), "Buy");
    buyTutorial.setValue(
        some(BuyStartingWeaponTutorial{BuyStartingWeaponTutorial::State::BuyFirstLockedStarterWeapon}));
    press(popup->overlay);
    EXPECT_FALSE(popup->node().activeSelf());
    // Two more frames give a highlight still waiting to be built the time to appear, which it must
    // not do once the popup is closed.
    step(2);
    EXPECT_FALSE(popup->tutorial->node().activeSelf());
    buyTutorial.setValue(some(BuyStartingWeaponTutorial{BuyStartingWeaponTutorial::State::Finished}));
    EXPECT_TRUE(ran.empty());
}

} // namespace
} // namespace menus
