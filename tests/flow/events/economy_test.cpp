// Purchases, unlocks, quest and inbox claims, level rewards, the not-enough popups and the wheel of fortune.
#include "events_fixture.h"
#include "menus/skills/technology_with_floor.h"
#include "online/records/state/game_state.h"
#include "server/content/game_content.h"
#include "server/local_server.h"
#include "server/store/accounts.h"

namespace flow::testing {
namespace {

using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using namespace ScreenEvents;

// Two sets of books matter in these tests: the session's GameState, which editState changes, and
// the server's stored account, which it leaves alone. A purchase settled locally needs just the
// first. One that waits for a server reply is judged by the second as well, so such tests either
// prepare both or use the difference to provoke a refusal.
class EconomyTest : public EventsTest {
protected:
    using EventsTest::EventsTest;
    // Looks the user up again on each call, so expectations before and after an event read the
    // state of their own moment.
    UserState& user() { return *s->gameState()->user(); }
    // Gives the four currencies one value, so a test need not care which of them a price uses. The
    // value is signed and may be a debt. Doublers, chest keys and ad spins keep their values and
    // have to be set apart.
    void setBalances(std::int32_t value) {
        s->editState([value](GameState& state) {
            auto& u = *state.user();
            u.softCurrency = u.hardCurrency = u.skinTokens = u.researchTokens = value;
        });
    }
    // The price comes first here, while ItemForHardCurrency takes the amount first: goldFor(150,
    // 1000) is 1000 gold for 150 gems.
    std::shared_ptr<const SessionAction::PurchaseForHardCurrency> goldFor(std::uint32_t price, std::uint32_t gold) {
        return std::make_shared<const SessionAction::PurchaseForHardCurrency>(
            SessionAction::PurchaseForHardCurrency::Kind::SoftCurrency, ItemForHardCurrency{gold, price, None});
    }
};

TEST_F(EconomyTest, NotEnoughPopupsNameTheMissingAmountAndLeadToTheShop) {
    struct Case {
        NotEnoughResources::Kind kind;
        std::string title;
        std::string section;
    };
    using enum NotEnoughResources::Kind;
    // A debt tells the missing amount apart from the price: 10 needed with a balance of -5 makes
    // 10 - (-5) = 15 to buy, where a zero balance would show 10 either way.
    setBalances(-5);
    for (const auto& c :
         {Case{SkinTokens, "Not enough t-shirts", "toSkinTokens"},
          Case{ResearchTokens, "Not enough vials", "toResearchTokens"}, Case{SoftCurrency, "Not enough gold", "toGold"},
          Case{HardCurrency, "Not enough gems", "toGems"}}) {
        // Each round starts from Settings above the root, so the history of just "Shop" after
        // confirming proves that this round's popup led there and that Settings was left.
        host->sc->backToRoot();
        host->sc->goToNextScreen(host->screen(MenuScreen::Settings));
        // Cleared after the navigation and before the popup, so that the exact match below sees
        // the shop call of this case alone.
        host->calls.clear();
        // The handler receives the full price, not the shortfall; the subtraction from the balance
        // happens on the way to the popup's text.
        handling->onNotEnoughResources(NotEnoughResources{10, c.kind});
        EXPECT_TRUE(popupShows(c.title)) << c.title;
        EXPECT_EQ(popupInfo(), "You need <color=#FF8000>15</color> more") << "the price plus the debt";
        EXPECT_EQ(popup()->okButtonText->text(), "Purchase");
        EXPECT_TRUE(popup()->messageIconRight->node().activeSelf());
        confirm();
        EXPECT_THAT(host->history(), ElementsAre("Shop")) << c.title;
        EXPECT_THAT(host->calls, ElementsAre("shop at " + c.section));
    }
}

TEST_F(EconomyTest, TheChecksCompareTheFullPriceWithTheBalance) {
    setBalances(7);
    const GameState& state = *s->gameState();
    // The boundary: a price of 7 against a balance of 7 passes, and 8 against 7 fails. The failure
    // carries the price of 8, not the missing 1, which is what onNotEnoughResources expects to be
    // given.
    EXPECT_EQ(NotEnoughResources::checkSoftCurrency(state, UnlockCostSoft{7}), None);
    EXPECT_EQ(NotEnoughResources::checkSoftCurrency(state, UnlockCostSoft{8}),
              some(NotEnoughResources{8, NotEnoughResources::Kind::SoftCurrency}));
    // The general check picks the balance from the kind of cost it finds, also when the cost is
    // wrapped once more as a shop offer, as in the case after this one.
    EXPECT_EQ(NotEnoughResources::check(state, IUnlockCostBase(UnlockCostResearchTokens{9})),
              some(NotEnoughResources{9, NotEnoughResources::Kind::ResearchTokens}));
    EXPECT_EQ(NotEnoughResources::check(state, IUnlockCostBase(IUnlockCostShopOffer(UnlockCostSkinTokens{9}))),
              some(NotEnoughResources{9, NotEnoughResources::Kind::SkinTokens}));
    EXPECT_EQ(toText(NotEnoughResources{8, NotEnoughResources::Kind::HardCurrency}),
              "NotEnoughResources(needed: 8, kind: HardCurrency)");
    // A kind outside the enum must run none of the four callbacks. It ends in a log entry instead
    // of being taken for one of the currencies.
    NotEnoughResources{1, static_cast<NotEnoughResources::Kind>(7)}.voidFold(
        [](std::uint32_t) { FAIL(); }, [](std::uint32_t) { FAIL(); }, [](std::uint32_t) { FAIL(); },
        [](std::uint32_t) { FAIL(); });
    EXPECT_TRUE(logged("Unknown kind: 7"));
    // Channels become two hex digits each: 1 gives FF, 128/255 gives 80 and 0 gives 00. The alpha
    // of 0.25 leaves no trace in the tag.
    EXPECT_EQ(EventStreamHandling::addColor("x", Color(1, 128 / 255.f, 0, 0.25f)), "<color=#FF8000>x</color>");
}

TEST_F(EconomyTest, AHardCurrencyPurchaseGrantsItsGoodsOnlyWhenTheRewardScreenEnds) {
    setBalances(100);
    // For this kind of purchase the balance is checked at the click: 150 gems against 100 bring
    // the shortage popup, and no unlock popup is made.
    EXPECT_TRUE(push(makeEvent<PurchaseForHardCurrencyClick>(goldFor(150, 1000), Handle<Sprite>())));
    EXPECT_TRUE(popupShows("Not enough gems"));
    EXPECT_THAT(host->unlockPopups, IsEmpty());

    EXPECT_TRUE(push(makeEvent<PurchaseForHardCurrencyClick>(goldFor(100, 1000), Handle<Sprite>())));
    EXPECT_EQ(host->unlockPopups.size(), 1u) << "the whole balance is enough";

    EXPECT_TRUE(push(makeEvent<PurchaseForHardCurrencyClick>(goldFor(60, 1000), Handle<Sprite>())));
    ASSERT_EQ(host->unlockPopups.size(), 2u);
    // Index 1 is the popup for 60 gems; the one for 100 was opened but not bought from, so the
    // balance is still 100 here.
    const auto& config = host->unlockPopups[1];
    ASSERT_TRUE(config.buyHard().isSome());
    // The buy option is a pair: _1 is the price on the button and _2 the action behind it. Calling
    // _2 stands in for the player's press.
    EXPECT_EQ(config.buyHard().get()._1, UnlockCostHard{60});
    EXPECT_TRUE(config.autoClose());
    config.buyHard().get()._2();
    EXPECT_EQ(user().hardCurrency, 40) << "the price goes at once";
    EXPECT_EQ(user().softCurrency, 100) << "the gold waits for the screen";
    EXPECT_EQ(host->current(), "Rewards");
    // The end of the reward screen is what credits the goods: 100 gold before it, 100 + 1000 =
    // 1100 after. A change that credits earlier would break the check made just above.
    host->rewardScreens.back()->finish();
    EXPECT_EQ(user().softCurrency, 1100);
    EXPECT_EQ(host->current(), "Main");
}

TEST_F(EconomyTest, LootBoxesAreLabelledByTheirCountAndCreditedWhenTheRewardScreenEnds) {
    // A new account holds 25 gems on the server; the code brings it to 75.
    EXPECT_TRUE(push(makeEvent<ScreenEvents::ClaimPromoCode>(PromoCode("WELCOME"))));
    // The waiting overlay goes up with the request and comes down with the reply or an error, so
    // its flag is the signal to step towards. The assertion after it prints the error messages in
    // case the reply was a refusal.
    stepUntil([&] { return !host->waiting.activated().value(); });
    ASSERT_EQ(host->rewardScreens.size(), 1u) << ::testing::PrintToString(host->errorMessages);
    host->rewardScreens.back()->finish();
    // Claiming the code through the server, rather than calling setBalances, leaves both sides
    // with the same 75 gems, so the server can agree to the purchase further down.
    ASSERT_EQ(user().hardCurrency, 75);

    GameConfigSections::Chest chest;
    chest.name = "Crate";
    // The amount and the price in gems are independent arguments; the calls keep to 30 gems a box,
    // but nothing here computes it.
    const auto boxes = [&](std::uint32_t amount, std::uint32_t gems) {
        return makeEvent<PurchaseLootBoxForHardCurrencyClick>(
            online::PurchaseLootBoxForHardCurrency::Request{"small-box", amount}, gems, "1 in 3", chest);
    };
    // Reads the label from the newest popup, so it has to be called after the push whose label is
    // wanted.
    const auto label = [&] { return host->unlockPopups.back().data().bValue().get()._2; };
    EXPECT_TRUE(push(boxes(1, 30)));
    ASSERT_EQ(host->unlockPopups.size(), 1u);
    EXPECT_EQ(label(), "Crate box");
    EXPECT_TRUE(push(boxes(3, 90)));
    ASSERT_EQ(host->unlockPopups.size(), 2u);
    EXPECT_EQ(label(), "3 Crate boxes");
    // A reference into the host's list of popups, last used before the next push adds another
    // entry.
    const auto& tooMany = host->unlockPopups.back();
    // Unlike the gold purchase, this popup does not close by itself, because the goods depend on a
    // reply that may still fail.
    EXPECT_FALSE(tooMany.autoClose());
    EXPECT_EQ(tooMany.infoPopupText(), some(std::string("1 in 3")));
    EXPECT_EQ(tooMany.buyHard().get()._1, UnlockCostHard{90});
    // The popup opened although 90 gems exceed the 75 held: for loot boxes the balance is checked
    // when the buy button is pressed, before a request goes out.
    tooMany.buyHard().get()._2();
    EXPECT_TRUE(popupShows("Not enough gems"));
    EXPECT_FALSE(host->waiting.activated().value()) << "nothing is asked of the server";

    EXPECT_TRUE(push(boxes(2, 60)));
    // Emptied so that the list shows what follows the press: nothing while the request is under
    // way, then the popup closing and the reward screen opening, in that order.
    host->calls.clear();
    host->unlockPopups.back().buyHard().get()._2();
    EXPECT_TRUE(host->waiting.activated().value());
    EXPECT_THAT(host->calls, IsEmpty()) << "the popup stays until the reply";
    stepUntil([&] { return !host->waiting.activated().value(); });
    ASSERT_EQ(host->rewardScreens.size(), 2u) << ::testing::PrintToString(host->errorMessages);
    EXPECT_THAT(host->calls, ElementsAre("closed unlock", HasSubstr("chestRewards")));
    // Both boxes arrive as a single entry whose count is 2, not as one entry for each box.
    ASSERT_EQ(host->chestRewardArgs.back().size(), 1u);
    const RewardsWithMaybeChest& shown = host->chestRewardArgs.back()[0];
    ASSERT_TRUE(shown.maybeChest.isSome());
    EXPECT_EQ(shown.maybeChest.get().chest.name, "Crate");
    EXPECT_EQ(shown.maybeChest.get().count, 2);
    EXPECT_EQ(shown.rewards.softCurrency, 600u);
    EXPECT_EQ(user().hardCurrency, 75) << "the gems go when the screen ends";
    // The gold is compared with its value just before the screen ends, so the test does not depend
    // on what the account held earlier. The gems are exact: 75 - 60 = 15.
    const std::int32_t gold = user().softCurrency;
    host->rewardScreens.back()->finish();
    EXPECT_EQ(user().hardCurrency, 15);
    EXPECT_EQ(user().softCurrency, gold + 600);
}

TEST_F(EconomyTest, TheUnlockPopupsBuyButtonChecksThePriceThenEquipsOrCloses) {
    setBalances(10);
    std::vector<std::string> order;
    // Both callbacks write into the same list, which makes their order checkable as well as their
    // number.
    const EventAction success([&] { order.push_back("success"); });
    // One gold short, 11 against 10: the shortage popup appears and the success action must not
    // run, or goods would be handed out unpaid.
    EXPECT_TRUE(push(makeEvent<UnlockPopupBuyClicked>(IUnlockCostBase(IUnlockCostShopOffer(UnlockCostSoft{11})),
                                                      success, None, EventAction(), true)));
    EXPECT_TRUE(popupShows("Not enough gold"));
    EXPECT_THAT(order, IsEmpty());

    // A real unlock popup has to be active from here on, since the next two events are told apart
    // by whether it stays or closes.
    handling->showUnlockPopup(UnlockPopupConfig(Handle<CharacterDataAsset>(), SessionCallback()));
    // With an equip action present, success runs first and equip second, as something must be
    // owned before it can be worn. The popup stays open.
    EXPECT_TRUE(push(makeEvent<UnlockPopupBuyClicked>(IUnlockCostBase(IUnlockCostShopOffer(UnlockCostSoft{10})),
                                                      success, some(EventAction([&] { order.push_back("equip"); })),
                                                      EventAction(), true)));
    EXPECT_THAT(order, ElementsAre("success", "equip"));
    EXPECT_EQ(host->activePopupName(), "unlock") << "it switched to its equip button";
    // The same purchase without an equip action leaves the popup nothing more to offer, so it
    // closes and no popup is active.
    EXPECT_TRUE(push(makeEvent<UnlockPopupBuyClicked>(IUnlockCostBase(IUnlockCostShopOffer(UnlockCostSoft{10})),
                                                      success, None, EventAction(), true)));
    EXPECT_EQ(host->activePopupName(), "");
}

TEST_F(EconomyTest, ArmoryTilesAskForALevelOfferAnUnlockOrOpenTheSkillTree) {
    const auto weapon = s->gameConfig()->weapons.startingWeapons.at(0);
    // The Right side of the lock state is a level still to be reached. Level counts from zero
    // while the text counts from one, so Level(4) reads as player level 5.
    EXPECT_TRUE(push(makeEvent<ArmoryItemClicked>(weapon, LockedState{Either<bool, Level>::Right(Level(4))})));
    EXPECT_TRUE(popupShows("Reach player level 5 to unlock this weapon"));

    // The Left side tells whether the weapon is still to be bought: false opens its skill tree,
    // true leads to the price check and the unlock popup.
    EXPECT_TRUE(push(makeEvent<ArmoryItemClicked>(weapon, LockedState{Either<bool, Level>::Left(false)})));
    EXPECT_EQ(host->current(), "WeaponSkillTree");

    setBalances(0);
    // A weapon that costs no gold can't be short of it even at a zero balance, so the popup is
    // expected just for a priced one.
    if (weapon->unlockCost.softCurrency > 0) {
        EXPECT_TRUE(push(makeEvent<ArmoryItemClicked>(weapon, LockedState{Either<bool, Level>::Left(true)})));
        EXPECT_TRUE(popupShows("Not enough gold"));
    }
    setBalances(1'000'000);
    EXPECT_TRUE(push(makeEvent<ArmoryItemClicked>(weapon, LockedState{Either<bool, Level>::Left(true)})));
    ASSERT_EQ(host->unlockPopups.size(), 1u);
    ASSERT_TRUE(host->unlockPopups[0].buySoft().isSome());
    EXPECT_EQ(host->unlockPopups[0].buySoft().get()._1, weapon->unlockCost);

    // A weapon bought from its tile is worn at once.
    const auto other = s->gameConfig()->weapons.startingWeapons.at(1);
    // A precondition: were this weapon already unlocked, the checks after the purchase would prove
    // nothing.
    ASSERT_FALSE(s->gameState()->upgradableState(other->guid).unlocked);
    EXPECT_TRUE(push(makeEvent<ArmoryItemClicked>(other, LockedState{Either<bool, Level>::Left(true)})));
    ASSERT_EQ(host->unlockPopups.size(), 2u);
    // The buy action both unlocks the weapon and makes it the starting weapon of the character now
    // worn, without a separate equip step.
    host->unlockPopups[1].buySoft().get()._2();
    EXPECT_TRUE(s->gameState()->upgradableState(other->guid).unlocked);
    const auto worn = s->gameState()->getStartingWeapon(user().characterGuid);
    ASSERT_TRUE(worn.isRight());
    EXPECT_EQ(worn.unsafeGetRight(), other);
}

TEST_F(EconomyTest, ATechnologyIsUnlockedActivatedAndCountedByItsFloor) {
    const auto character = s->gameConfig()->charactersData.characters.at(0);
    const auto& levels = character->technologies.levels;
    ASSERT_GE(levels.size(), 2u);
    // The slot reference points at an element of the config's own level list, hence `levels` is
    // taken by reference; a pointer into a local copy would end with that copy.
    const TechnologyWithFloor technology{TechnologySlotsRef{&levels[1]}, TechRow::_1, TechFloor{1}};
    const auto event = makeEvent<TechnologyAction>(character->guid, technology, UpgradableType::Character,
                                                   UnlockCostResearchTokens{5}, EventAction());
    setBalances(4);
    // The same event is pushed twice, with 4 vials and then with 5, so the balance alone decides
    // between refusal and unlock.
    EXPECT_TRUE(push(event));
    EXPECT_TRUE(popupShows("Not enough vials"));
    EXPECT_EQ(s->gameState()->technologyStateWoDefaultTechs(technology.slot()), TechnologyStateKind::Locked);

    setBalances(5);
    // The counter holds the highest floor reached and must not fall: from 0 it rises to 1, while a
    // value already above 1 would stay. That is why the expectation is a maximum and not plainly
    // 1.
    const auto floorBefore = s->technologyFloorReachedCharacter->value();
    EXPECT_TRUE(push(event));
    // One event takes the technology from Locked straight to Active, with no separate step to
    // activate it.
    EXPECT_EQ(s->gameState()->technologyStateWoDefaultTechs(technology.slot()), TechnologyStateKind::Active);
    EXPECT_EQ(user().researchTokens, 0);
    EXPECT_EQ(s->technologyFloorReachedCharacter->value(), std::max(floorBefore, 1));
    EXPECT_EQ(s->technologyFloorReachedWeapon->value(), 0) << "only the character's counter";
}

TEST_F(EconomyTest, ExpandingTheStorageAsksFirstAndChangesNothingWhenTheServerRefuses) {
    setBalances(5);
    // The balance is checked before the question is asked: 5 gems against 50 give the shortage
    // popup, not the one about expanding.
    EXPECT_TRUE(push(makeEvent<ExpandStorage>(UnlockCostHard{50}, 25u)));
    EXPECT_TRUE(popupShows("Not enough gems"));
    // The server's account holds fewer gems than this, so it refuses the first extension.
    setBalances(60);
    // Kept to show that the refusal changes nothing. The local 60 gems pass the check here, so the
    // request really reaches the server, and neither level nor gems may move before it agrees.
    const auto level = user().expandedStorageLevel;
    EXPECT_TRUE(push(makeEvent<ExpandStorage>(UnlockCostHard{50}, 25u)));
    EXPECT_TRUE(popupShows("Expand chest keys storage to 25?"));
    EXPECT_EQ(popup()->okButtonText->text(), "Expand");
    confirm();
    EXPECT_TRUE(host->waiting.activated().value());
    stepUntil([&] { return !host->waiting.activated().value(); });
    ASSERT_EQ(host->errorMessages.size(), 1u);
    EXPECT_EQ(user().expandedStorageLevel, level);
    EXPECT_EQ(user().hardCurrency, 60);
    EXPECT_EQ(host->current(), "Error");
}

TEST_F(EconomyTest, AnExpandedStorageCostsItsGemsOnceTheServerAgrees) {
    {
        // Edits the stored account directly. The block ends the lock and the transaction before
        // the client sends its request. Locals are destroyed in reverse order, so the transaction
        // is finished while the mutex is still held, and the database object goes last.
        server::Database database(server->databaseFile());
        const std::lock_guard lock(database.mutex());
        server::Accounts accounts(database);
        server::Transaction transaction(database);
        // The account is loaded, changed in one field and saved whole, so the rest of what the
        // server stored for this user is kept.
        server::PlayerState stored = accounts.load(s->userId().asString());
        stored.hardCurrency = 1000;
        accounts.save(s->userId().asString(), stored);
        transaction.commit();
    }
    setBalances(1000);
    const auto level = user().expandedStorageLevel;
    EXPECT_TRUE(push(makeEvent<ExpandStorage>(UnlockCostHard{50}, 25u)));
    confirm();
    stepUntil([&] { return !host->waiting.activated().value(); });
    ASSERT_THAT(host->errorMessages, IsEmpty());
    // The level moves up by one step and the price is taken once: 1000 - 50 = 950.
    EXPECT_EQ(user().expandedStorageLevel, level.next());
    EXPECT_EQ(user().hardCurrency, 950);
}

TEST_F(EconomyTest, MissionsAskedForBeforeTheServersTimeStayWithoutAnErrorAndAreReplacedOnceItHasCome) {
    // A copy of the refresh time, taken before anything can move it; the server's clock is set
    // relative to it and later compared with it.
    const UnixTime due = user().dailyQuestRefresh;
    // One full round: the button, the question, the confirmation and the wait for the reply. The
    // question is expected on early attempts too, since the session lets the player ask.
    const auto refresh = [&] {
        EXPECT_TRUE(push(makeEvent<SimpleButton>(SimpleButton::Type::RefreshDailyQuests)));
        EXPECT_TRUE(popupShows("Do you want to replace your current missions?"));
        confirm();
        stepUntil([&] { return !host->waiting.activated().value(); });
    };
    // A device whose clock runs a few seconds ahead of the server's offers the refresh early, and asks again.
    server->setNow(due.secondsSinceEpoch - 5);
    // Compared as text, so that a change in any printed part of the missions shows up.
    const std::string quests = toText(user().dailyQuests);
    refresh();
    // The second early attempt shows that the first left the refresh available and did not put up
    // an error.
    refresh();
    EXPECT_THAT(host->errorMessages, IsEmpty());
    EXPECT_EQ(user().dailyQuestRefresh, due);
    EXPECT_EQ(toText(user().dailyQuests), quests);

    server->setNow(due.secondsSinceEpoch);
    refresh();
    EXPECT_THAT(host->errorMessages, IsEmpty());
    // The server's clock stands exactly at the due time, so the next refresh is 86,400 seconds
    // after it. The boundary itself counts as due.
    EXPECT_EQ(user().dailyQuestRefresh, due + 24 * 60 * 60) << "the reply's refresh time";
    // A second session builds its state from what the server stored, so equal text means that the
    // reply and the stored account agree.
    auto again = makeSession();
    EXPECT_EQ(toText(loggedIn(*again)->gameState()->user()->dailyQuests), toText(user().dailyQuests))
        << "the missions the server drew, as the next login reads them";
}

TEST_F(EconomyTest, ShopOffersRefreshedByTheServerRestartTheMenus) {
    // The server's clock is moved to the moment the offers fall due, as the refresh is the
    // server's decision.
    server->setNow(user().nextOffersRefresh.secondsSinceEpoch);
    EXPECT_TRUE(push(toEvent(SimpleButton::Type::RefreshShopOffers)));
    stepUntil([&] { return !host->waiting.activated().value(); });
    ASSERT_THAT(host->errorMessages, IsEmpty());
    EXPECT_THAT(host->calls, ElementsAre("restart"));
}

TEST_F(EconomyTest, AnInboxClaimDeletesTheMessagesAndSpinsOnlyWithEnoughKeys) {
    const std::uint32_t keysToSpin = s->serverGameConfig().chests.keysToSpin.keys;
    // Guards the subtraction below: with more than one key to a spin, keysToSpin - 1 is still a
    // real reward of at least one key.
    ASSERT_GT(keysToSpin, 1u);
    const auto reward = [](std::uint32_t keys, std::string id) {
        (void)id;
        return InboxMessage{InboxMessageId{QGuid::random()}, UnixTime::now(),
                            std::make_shared<const InboxMessagePayload::UnclaimedDailyQuestReward>(keys)};
    };
    const InboxMessage few = reward(keysToSpin - 1, "a");
    // The message is put into the local inbox first, so that the empty list after the claim means
    // it was deleted and not that it had never been there.
    s->editState([&](GameState& state) { state.inboxMessages().add(few); });
    // This popup notes its closing in the host's calls, which is how the test sees that the claim
    // closed the inbox.
    host->setActivePopup(std::make_shared<NotedPopup>("inbox", host->calls));
    EXPECT_TRUE(push(makeEvent<ClaimInboxMessages>(std::vector<InboxMessage>{few})));
    EXPECT_THAT(host->calls, ElementsAre("closed inbox"));
    EXPECT_TRUE(s->gameState()->inboxMessages().list().empty());
    EXPECT_FALSE(host->spinWheelScreenCreated()) << "too few keys for a spin";

    const InboxMessage enough = reward(keysToSpin, "b");
    s->editState([&](GameState& state) { state.inboxMessages().add(enough); });
    EXPECT_TRUE(push(makeEvent<ClaimInboxMessages>(std::vector<InboxMessage>{enough})));
    EXPECT_TRUE(s->gameState()->inboxMessages().list().empty());
    EXPECT_TRUE(host->spinWheelScreenCreated()) << "a spin's keys exactly";
}

TEST_F(EconomyTest, LevelRewardsOfCurrencyWaitForTheScreenAndAreMarkedClaimed) {
    using T = LevelRewardType;
    // The pointer to member names the balance each reward must reach, so one loop body can check
    // five different fields.
    struct Case {
        std::string name;
        T reward;
        std::int32_t UserState::*balance;
    };
    const std::vector<Case> cases = {{"gold", T{T::SoftCurrency{250}}, &UserState::softCurrency},
                                     {"gems", T{T::HardCurrency{250}}, &UserState::hardCurrency},
                                     {"t-shirts", T{T::SkinTokens{250}}, &UserState::skinTokens},
                                     {"vials", T{T::ResearchTokens{250}}, &UserState::researchTokens},
                                     {"doublers", T{T::Doublers{250}}, &UserState::doublers}};
    // A new id for each case: claimedRewards keeps the earlier ones, and a repeated id would
    // already be marked before its screen ended.
    std::int16_t id = 3;
    for (const auto& c : cases) {
        setBalances(0);
        // setBalances does not cover the doublers, so they are zeroed here for the last case to
        // start from 0 too.
        s->editState([](GameState& state) { state.user()->doublers = 0; });
        EXPECT_TRUE(push(makeEvent<CollectLevelReward>(LevelReward{Level(1), id, c.reward})));
        // Before the screen ends the reward is neither credited nor marked; afterwards both have
        // happened. The two belong together, or a reward could be marked without being paid.
        EXPECT_EQ(user().*c.balance, 0) << c.name;
        EXPECT_FALSE(user().claimedRewards.contains(id)) << c.name;
        host->rewardScreens.back()->finish();
        EXPECT_EQ(user().*c.balance, 250) << c.name;
        EXPECT_TRUE(user().claimedRewards.contains(id)) << c.name;
        ++id;
    }
}

TEST_F(EconomyTest, ALockedCharacterAsLevelRewardIsUnlockedClaimedAndOfferedToWear) {
    // Any locked character will do; the loop ends up with the last one it meets. The assertion
    // after it stops the test if the config has none.
    Option<Handle<CharacterDataAsset>> locked;
    for (const auto& c : s->gameConfig()->charactersData.characters)
        if (!s->gameState()->upgradableState(c->guid).unlocked) locked = some(c);
    ASSERT_TRUE(locked.isSome());
    EXPECT_TRUE(push(makeEvent<CollectLevelReward>(
        LevelReward{Level(2), 5, LevelRewardType{LevelRewardType::Character{locked.get()->guid}}})));
    EXPECT_TRUE(s->gameState()->upgradableState(locked.get()->guid).unlocked);
    // With no amount to show there is no reward screen to wait for, so the unlock and the claim
    // mark are in place as soon as the event is handled.
    EXPECT_TRUE(user().claimedRewards.contains(5));
    EXPECT_TRUE(host->rewardScreens.empty()) << "nothing to count";
    ASSERT_EQ(host->unlockPopups.size(), 1u);
    ASSERT_TRUE(host->unlockPopups[0].equip().isSome());
    host->unlockPopups[0].equip().get()();
    EXPECT_EQ(user().characterGuid, locked.get()->guid);
}

TEST_F(EconomyTest, AnOwnedCharacterAsLevelRewardPaysItsPriceInGold) {
    // From a balance of zero, the gold after the screen equals the character's price exactly.
    setBalances(0);
    const auto owned = s->gameConfig()->charactersData.characters.at(0);
    ASSERT_TRUE(s->gameState()->upgradableState(owned->guid).unlocked);
    EXPECT_TRUE(push(makeEvent<CollectLevelReward>(
        LevelReward{Level(2), 4, LevelRewardType{LevelRewardType::Character{owned->guid}}})));
    // An owned character turns into currency, so it takes the path of a reward screen and credits
    // at its end, and no unlock popup offers it for wearing.
    ASSERT_EQ(host->rewardScreens.size(), 1u);
    host->rewardScreens.back()->finish();
    EXPECT_EQ(user().softCurrency, static_cast<std::int32_t>(owned->unlockCost.softCurrency));
    EXPECT_TRUE(host->unlockPopups.empty());
}

TEST_F(EconomyTest, SpinningWithTooFewKeysSaysHowManyAreMissing) {
    const std::uint32_t keysToSpin = s->serverGameConfig().chests.keysToSpin.keys;
    s->editState([&](GameState& state) {
        // Two keys short, so that the number in the popup is the difference and not the price.
        state.user()->chestKeys = state.user()->chestKeys.copy(some(ChestKeys{keysToSpin - 2}));
    });
    EXPECT_TRUE(push(toEvent(SimpleButton::Type::SpinWheel)));
    EXPECT_TRUE(popupShows("You need 2 more battle tokens to spin the wheel!"));
    EXPECT_EQ(popupInfo(), "Play the game to get more battle tokens.");
    EXPECT_FALSE(host->spinWheelScreenCreated());
}

TEST_F(EconomyTest, AKeySpinCostsItsKeysAndCreditsTheRewardTwiceWhenDoubled) {
    const auto& config = s->serverGameConfig();
    const std::uint32_t keysToSpin = config.chests.keysToSpin.keys;
    // Exactly one spin's keys and no ad spins: the spin must bring the keys to 0, and any ad spins
    // seen afterwards must have been given by it.
    s->editState([&](GameState& state) {
        state.user()->chestKeys = state.user()->chestKeys.copy(some(ChestKeys{keysToSpin}));
        state.user()->availableAdSpins = 0;
    });
    // The server's account holds them too: it takes a spin's keys from the spin keys alone.
    {
        server::Database database(server->databaseFile());
        const std::lock_guard lock(database.mutex());
        server::Accounts accounts(database);
        server::Transaction transaction(database);
        server::PlayerState stored = accounts.load(s->userId().asString());
        stored.chestKeys.spinKeys = keysToSpin;
        stored.availableAdSpins = 0;
        accounts.save(s->userId().asString(), stored);
        transaction.commit();
    }
    EXPECT_TRUE(push(toEvent(SimpleButton::Type::SpinWheel)));
    EXPECT_EQ(host->current(), "SpinWheel");
    // The cast is unchecked and relies on the fixture's host supplying a FakeWheel as its wheel
    // screen.
    auto& wheel = static_cast<FakeWheel&>(*host->spinWheelScreen());
    EXPECT_EQ(wheel.serverHandlingStarted, 1);
    // Waits for an error as well as for a spin, so a refusal ends the wait and is reported by the
    // assertion that follows.
    stepUntil([&] { return !wheel.spins.empty() || !host->errorMessages.empty(); });
    ASSERT_THAT(host->errorMessages, IsEmpty());
    EXPECT_EQ(user().chestKeys.spinKeys.keys, 0u);
    EXPECT_EQ(user().availableAdSpins, static_cast<std::int32_t>(config.adSpinsGivenAfterNormalSpin))
        << "no keys left for another spin";
    // Taken after the reply but before the animation ends, because the prize is credited by
    // onAnimationDone. The tuple's order matters to the std::get indices below: 0 is gold, 1 gems
    // and 4 vials.
    const auto before = std::make_tuple(user().softCurrency, user().hardCurrency, user().skinTokens, user().doublers,
                                        user().researchTokens);
    const auto index = static_cast<Same8<>::Index>(wheel.spins[0].result);
    const Rewards prize = config.chests.wheelOfFortuneRewards[index].toRewards();
    // The argument says whether the prize was doubled: true credits it twice, so a slot of 100
    // gold would add 200.
    wheel.spins[0].onAnimationDone(true);
    EXPECT_EQ(user().softCurrency, std::get<0>(before) + 2 * static_cast<std::int32_t>(prize.softCurrency));
    EXPECT_EQ(user().hardCurrency, std::get<1>(before) + 2 * static_cast<std::int32_t>(prize.hardCurrency));
    EXPECT_EQ(user().researchTokens, std::get<4>(before) + 2 * static_cast<std::int32_t>(prize.researchTokens));
}

// Adds the steps that the wheel tests share: holds() sets up both sides, spun() waits for the
// drawn slot, and plus() predicts the balances that balances() should show once the animation is
// done.
class WheelTest : public EconomyTest {
protected:
    using EconomyTest::EconomyTest;

    /// The player's spin keys and ad spins, on the server and here alike.
    void holds(std::uint32_t spinKeys, std::int32_t adSpins) {
        {
            server::Database database(server->databaseFile());
            const std::lock_guard lock(database.mutex());
            server::Accounts accounts(database);
            server::Transaction transaction(database);
            server::PlayerState stored = accounts.load(s->userId().asString());
            stored.chestKeys.spinKeys = spinKeys;
            stored.availableAdSpins = adSpins;
            accounts.save(s->userId().asString(), stored);
            transaction.commit();
        }
        // The same numbers go into the session, which decides by them whether a spin may start and
        // how many keys remain.
        s->editState([&](GameState& state) {
            state.user()->chestKeys = state.user()->chestKeys.copy(some(ChestKeys{spinKeys}));
            state.user()->availableAdSpins = adSpins;
        });
    }
    // To be called once the wheel screen exists; spun() asks spinWheelScreenCreated() before its
    // first use.
    FakeWheel& wheel() { return static_cast<FakeWheel&>(*host->spinWheelScreen()); }
    /// The wheel's spin once the server has drawn it.
    ISpinWheelScreen::SpinArgs spun(bool fromAd) {
        // The wheel keeps its earlier spins, so a new one is recognised by the count growing.
        // Before the first spin there is no screen to ask, and the count starts from 0.
        const std::size_t before = host->spinWheelScreenCreated() ? wheel().spins.size() : 0;
        handling->spinWheel(fromAd);
        stepUntil([&] { return wheel().spins.size() > before || !host->errorMessages.empty(); });
        // GoogleTest's fatal assertions need a function returning void, so a failed spin is thrown
        // instead, carrying the details of the last error.
        if (!host->errorMessages.empty()) throw std::runtime_error(host->errorDetails.back());
        return wheel().spins.back();
    }
    // The order of these five is shared with the amounts in plus(); change both together, or a
    // prize is added to the wrong currency.
    std::array<std::int32_t, 5> balances() {
        return {user().softCurrency, user().hardCurrency, user().skinTokens, user().doublers, user().researchTokens};
    }
    /// The balances after the reward of `slot`, `times` over.
    std::array<std::int32_t, 5> plus(std::array<std::int32_t, 5> balances, std::uint8_t slot, int times) {
        const Rewards prize =
            s->serverGameConfig().chests.wheelOfFortuneRewards[static_cast<Same8<>::Index>(slot)].toRewards();
        const std::uint32_t amounts[] = {prize.softCurrency, prize.hardCurrency, prize.skinTokens, prize.doublers,
                                         prize.researchTokens};
        // The prize amounts are unsigned and the balances signed, so each is converted before it
        // is multiplied. With times at 2, a slot of 50 gems raises entry 1 by 100.
        for (std::size_t i = 0; i < balances.size(); ++i) balances[i] += times * static_cast<std::int32_t>(amounts[i]);
        return balances;
    }
};

// The first slot is the likeliest, and its reward is no proof of the slot's: the spins go on until one lands elsewhere.
TEST_F(WheelTest, KeySpinsCreditTheirOwnSlotOnceAndGiveAdSpinsOnlyWhenTooFewKeysAreLeft) {
    const std::uint32_t keysToSpin = s->serverGameConfig().chests.keysToSpin.keys;
    bool elsewhere = false;
    // Bounded so that an unlucky or broken draw ends in a failed expectation after 40 spins, not
    // in an endless loop.
    for (int spin = 0; spin < 40 && !elsewhere; ++spin) {
        // Refilled in each round to two spins' worth: one spin leaves exactly keysToSpin, which
        // still pays for another, and so no ad spins are due.
        holds(2 * keysToSpin, 0);
        const auto args = spun(false);
        EXPECT_EQ(user().chestKeys.spinKeys.keys, keysToSpin);
        EXPECT_EQ(user().availableAdSpins, 0) << "the keys left pay for another spin";
        EXPECT_TRUE(args.canBeDoubled) << "as the server allows";
        // The keys are already gone but the prize is still to come, so the difference from here on
        // is the prize of this spin alone.
        const auto before = balances();
        // Doubling is allowed but not taken here, so the slot's reward must come once.
        args.onAnimationDone(false);
        EXPECT_EQ(balances(), plus(before, args.result, 1)) << "slot " << int(args.result);
        elsewhere = args.result != 0;
    }
    EXPECT_TRUE(elsewhere);
    EXPECT_EQ(wheel().serverHandlingStarted, static_cast<int>(wheel().spins.size()));
    EXPECT_THAT(host->history(), ElementsAre("SpinWheel")) << "entered once, in the main screen's place";
}

// Bases are built in the order they are listed, so SentAnalyticsFirst is complete before
// WheelTest's constructor receives the lambda that uses this object.
class AdSpinTest : protected SentAnalyticsFirst, public WheelTest {
protected:
    AdSpinTest()
        : WheelTest([this] {
              // The recorder is installed before the content is served with adsEnabled switched
              // from false to true, which the ad spin below needs.
              install();
              serveEditedContent("config.yaml", "adsEnabled: false", "adsEnabled: true");
          }) {}
};

TEST_F(AdSpinTest, AnAdSpinCostsAnAdSpinAndNoKeysAndIsCreditedTwiceWhenDoubled) {
    const std::uint32_t keysToSpin = s->serverGameConfig().chests.keysToSpin.keys;
    // One key short of a key spin, so the spin can be paid for by the single ad spin and by
    // nothing else.
    holds(keysToSpin - 1, 1);
    const auto args = spun(true);
    EXPECT_EQ(user().availableAdSpins, 0);
    EXPECT_EQ(user().chestKeys.spinKeys.keys, keysToSpin - 1) << "and too few keys give no ad spins here";
    EXPECT_FALSE(args.canBeDoubled) << "as the server says";
    EXPECT_THAT(sent->events, Contains("rewarded_ad {stage: wofSpin, placement: SpinWheel}"));
    const auto before = balances();
    // Passing true is what doubles the credit; the multiple of 2 in the next expectation follows
    // from this argument.
    args.onAnimationDone(true);
    EXPECT_EQ(balances(), plus(before, args.result, 2));
}

TEST_F(EconomyTest, AGoldOfferIsPaidShownAndReplacedWhenItsScreenEndsAndAFreeOneAsksNothing) {
    // The first two slots offer gold, for gems and for nothing, on the server and in the shop as the login showed it.
    {
        server::Database database(server->databaseFile());
        const std::lock_guard lock(database.mutex());
        server::Accounts accounts(database);
        server::Transaction transaction(database);
        server::PlayerState stored = accounts.load(s->userId().asString());
        // Checked before the slots are written, since the offers are replaced in place at indices
        // 0 and 1.
        ASSERT_GE(stored.shopOffers.size(), 2u);
        stored.shopOffers[0] =
            JsonObject{{"type", "soft-currency"}, {"currency", 500u}, {"cost", 20u}, {"discount", 0u}};
        stored.shopOffers[1] = JsonObject{{"type", "soft-currency"}, {"currency", 70u}, {"cost", 0u}, {"discount", 0u}};
        // Matches the 1000 gems set locally further down, so the server can accept the price of
        // 20.
        stored.hardCurrency = 1000;
        accounts.save(s->userId().asString(), stored);
        transaction.commit();
    }
    // These mirror the two stored rows field by field: the amount, the cost in gems and the
    // discount. The shop must show the same offers that the server holds in slots 0 and 1.
    const ConcreteShopOffer paid{SoftCurrencyOffer{500, UnlockCostHard{20}, Discount{0}}};
    const ConcreteShopOffer free{SoftCurrencyOffer{70, UnlockCostHard{0}, Discount{0}}};
    // Both replacements are chained before the single setValue, so the shop goes from the login's
    // offers to the prepared ones in one change.
    s->shopOffersRx.setValue(s->shopOffersRx.value().replaceOffer(0, some(paid)).replaceOffer(1, some(free)));
    setBalances(1000);

    // The click carries the slot's index beside the offer, which ties the purchase to one place in
    // the shop.
    EXPECT_TRUE(push(makeEvent<ShopOfferClick>(paid, 0u)));
    ASSERT_EQ(host->unlockPopups.size(), 1u);
    ASSERT_TRUE(host->unlockPopups[0].buyHard().isSome());
    EXPECT_EQ(host->unlockPopups[0].buyHard().get()._1, UnlockCostHard{20});
    host->unlockPopups[0].buyHard().get()._2();
    stepUntil([&] { return !host->waiting.activated().value(); });
    ASSERT_THAT(host->errorMessages, IsEmpty());
    ASSERT_EQ(host->rewardScreens.size(), 1u);
    EXPECT_EQ(host->chestRewardArgs.back()[0].rewards, Rewards{.softCurrency = 500});
    EXPECT_EQ(user().softCurrency, 1000) << "the gold waits for the screen";
    // Until the reward screen ends the slot still shows the offer just bought, in step with the
    // gold that has not been credited yet.
    EXPECT_EQ(s->shopOffersRx.value().offers[0], some(paid));
    // Ending the screen settles everything at once: gold 1000 + 500 = 1500, gems 1000 - 20 = 980,
    // and the slot gets its next offer.
    host->rewardScreens.back()->finish();
    EXPECT_EQ(user().softCurrency, 1500);
    EXPECT_EQ(user().hardCurrency, 980);
    EXPECT_NE(s->shopOffersRx.value().offers[0], some(paid)) << "the slot holds the server's next offer";

    EXPECT_TRUE(push(makeEvent<ShopOfferClick>(free, 1u)));
    // The count is still the one popup from the paid offer: a cost of 0 skips the question and
    // sends the request straight from the click.
    EXPECT_EQ(host->unlockPopups.size(), 1u) << "nothing to pay, nothing to ask";
    stepUntil([&] { return !host->waiting.activated().value(); });
    ASSERT_EQ(host->rewardScreens.size(), 2u) << ::testing::PrintToString(host->errorMessages);
    host->rewardScreens.back()->finish();
    // 1500 + 70 = 1570, with the gems unchanged at 980.
    EXPECT_EQ(user().softCurrency, 1570);
    EXPECT_EQ(user().hardCurrency, 980);
}

TEST_F(EconomyTest, APromoCodeOfACharacterThatTheShopOffersLeavesTheShopWithAllItsOffers) {
    // The first slot offers the character that the code gives, on the server and in the shop as the login showed it.
    const std::string pip = server::assetGuid("characters/pip");
    {
        // Puts the character that the code will give into slot 0 of the stored offers, so that
        // claiming it makes that offer pointless.
        server::Database database(server->databaseFile());
        const std::lock_guard lock(database.mutex());
        server::Accounts accounts(database);
        server::Transaction transaction(database);
        server::PlayerState stored = accounts.load(s->userId().asString());
        ASSERT_FALSE(stored.shopOffers.empty());
        stored.shopOffers[0] = JsonObject{{"type", "character"}, {"character", pip}, {"cost", 900u}, {"discount", 10u}};
        accounts.save(s->userId().asString(), stored);
        transaction.commit();
    }
    // The same offer as the stored row, 900 gold at a discount of 10, so that the session and the
    // server start from equal shops.
    const ConcreteShopOffer offered{CharacterOffer{UpgradableGuid::fromString(pip), UnlockCostSoft{900}, Discount{10}}};
    s->shopOffersRx.setValue(s->shopOffersRx.value().replaceOffer(0, some(offered)));

    EXPECT_TRUE(push(makeEvent<ScreenEvents::ClaimPromoCode>(PromoCode("PIPSQUEAK"))));
    stepUntil([&] { return !host->waiting.activated().value(); });
    ASSERT_THAT(host->errorMessages, IsEmpty());
    ASSERT_EQ(host->unlockPopups.size(), 1u) << "the character's popup";
    // A copy, so the later comparison with the second session uses the shop as it stood right
    // after the claim.
    const ConcreteShopOffers shown = s->shopOffersRx.value();
    // Two separate demands: the offer for the character now owned is gone from every slot, and no
    // slot is left empty by its removal.
    EXPECT_EQ(std::ranges::count(shown.offers, some(offered)), 0) << shown.ToString();
    EXPECT_TRUE(std::ranges::all_of(shown.offers, [](const Option<ConcreteShopOffer>& offer) { return bool(offer); }))
        << shown.ToString();
    // The row the server stored, which the next login shows.
    auto again = makeSession();
    // A fresh login reads the server's stored offers, so equal text shows that the replacement was
    // saved and not just displayed.
    EXPECT_EQ(loggedIn(*again)->shopOffersRx.value().ToString(), shown.ToString());

    // Its equip button wears the character back on the main screen.
    host->sc->goToNextScreen(host->screen(MenuScreen::Settings));
    ASSERT_TRUE(host->unlockPopups[0].equip().isSome());
    // Run from Settings, the equip action has to leave that screen, which the history of just
    // "Main" confirms.
    host->unlockPopups[0].equip().get()();
    EXPECT_THAT(host->history(), ElementsAre("Main"));
    EXPECT_EQ(user().characterGuid, UpgradableGuid::fromString(pip));
}

} // namespace
} // namespace flow::testing
