// The gate in front of the menu's event handling and where each kind of event leads.
#include "events_fixture.h"
#include "online/records/state/game_state.h"

namespace flow::testing {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using namespace ScreenEvents;
using Type = SimpleButton::Type;

// Adds nothing to EventsTest; the name groups these tests, and GoogleTest builds a new fixture
// object for each of them.
class DispatchTest : public EventsTest {};

TEST_F(DispatchTest, OneEventAFrameAndNoneWhileTheServerIsAwaited) {
    const auto back = makeEvent<SimpleButton>(Type::Settings);
    EXPECT_TRUE(push(back));
    // Calling handleEvent directly offers a second event in the frame that push has just used.
    // Pushes made one after another do pass, so a test that needs the same frame can't use push
    // for its second event.
    EXPECT_FALSE(handling->handleEvent(toEvent(Type::Armory))) << "same frame";
    EXPECT_TRUE(logged("There should only be one event dispatched per frame! frame no="));
    EXPECT_EQ(host->current(), "Settings");

    // The wait is a counter, so each increase needs its decrease. Once it is back down, the same
    // Armory event that was refused here goes through.
    host->waiting.increase();
    EXPECT_FALSE(push(toEvent(Type::Armory)));
    EXPECT_FALSE(handling->handleEvent(toEvent(Type::Armory))) << "the refused event used up the frame";
    host->waiting.decrease();
    EXPECT_TRUE(push(toEvent(Type::Armory)));
    EXPECT_EQ(host->current(), "Armory");
}

TEST_F(DispatchTest, AMultiEventStopsAtTheFirstUnhandledOne) {
    struct Unknown final : ScreenEvent {};
    host->sc->goToNextScreen(host->screen(MenuScreen::Settings));
    host->sc->goToNextScreen(host->screen(MenuScreen::Leaderboards));
    // From Main, Settings, Leaderboards the first Back removes Leaderboards, then Unknown fails
    // and the last Back never runs. The step already taken is not undone, although the whole event
    // reports false.
    EXPECT_FALSE(push(makeEvent<MultiScreenEvent>(
        std::vector<ScreenEventPtr>{Back::instance, std::make_shared<const Unknown>(), Back::instance})));
    EXPECT_THAT(host->history(), ElementsAre("Main", "Settings")) << "one step back only";
    // Unknown overrides nothing, so the log shows the text it inherits from ScreenEvent.
    EXPECT_TRUE(logged("Unhandled event: ScreenEvent"));
    // An empty list has no member that could fail, so it counts as handled.
    EXPECT_TRUE(push(makeEvent<MultiScreenEvent>(std::vector<ScreenEventPtr>{})));

    // The earlier multi-event left Main, Settings; this brings the history back to three screens
    // so that a second Back would show.
    host->sc->goToNextScreen(host->screen(MenuScreen::Leaderboards));
    EXPECT_FALSE(
        push(makeEvent<MultiScreenEvent>(std::vector<ScreenEventPtr>{Back::instance, nullptr, Back::instance})))
        << "an absent member is refused, not dereferenced";
    EXPECT_THAT(host->history(), ElementsAre("Main", "Settings"));
    EXPECT_TRUE(logged("Unhandled event: null"));
    EXPECT_FALSE(handling->handleEventForced(nullptr));
}

TEST_F(DispatchTest, SimpleButtonsMoveBetweenScreens) {
    // history lists the expected screens from the root up, and calls what the host should have
    // recorded, without the closing of popups.
    struct Case {
        Type type;
        std::vector<std::string> history;
        std::vector<std::string> calls;
    };
    // The side bar's tabs replace the root; the other screens go on top of it.
    const std::vector<Case> cases = {
        {Type::Armory, {"Armory"}, {}},
        {Type::Shop, {"Shop"}, {}},
        {Type::Battle, {"Main"}, {}},
        {Type::Settings, {"Social", "Settings"}, {}},
        {Type::SwitchCharacter, {"Social", "CharacterSelection"}, {}},
        {Type::LevelRewards, {"Social", "LevelRewards"}, {}},
        {Type::Leaderboards, {"Social", "Leaderboards"}, {}},
        {Type::SocialAddFriends, {"Social"}, {"addFriends"}},
        {Type::CustomizeCharacter, {"Social", "CharacterCustomization"}, {"customization select=false"}},
        {Type::CharacterUpgrades, {"Social", "WeaponSkillTree"}, {}},
        {Type::CancelMatchmaking, {"Social"}, {"cancelMatchmaking"}},
        {Type::RestartGame, {"Social"}, {"restart"}},
        {Type::ExitErrorScreen, {"Social"}, {"restart"}},
        {Type::GoogleSignOut, {"Social"}, {}},
        {Type::GameModes, {"Social"}, {"show gameModes"}},
        {Type::Feedback, {"Social"}, {"show feedback close=true"}},
        {Type::Inbox, {"Social"}, {}},
    };
    // Each round starts with Social as the only screen, which tells the two kinds of move apart:
    // Armory replaces it and leaves {Armory}, while Settings goes on top and leaves {Social,
    // Settings}. The calls are cleared after that setup, so they hold only what the event caused.
    for (const auto& c : cases) {
        host->sc->backToRoot();
        host->sc->replaceCurrentScreenIfDifferent(host->screen(MenuScreen::Social));
        host->calls.clear();
        // Leaderboards go back to the root before they open.
        if (c.type == Type::Leaderboards) host->sc->goToNextScreen(host->screen(MenuScreen::Settings));
        // Even kinds that change no screen and record no call, such as Inbox, must report that
        // they were handled.
        EXPECT_TRUE(push(toEvent(c.type))) << toText(c.type);
        EXPECT_EQ(host->history(), c.history) << toText(c.type);
        std::vector<std::string> calls = host->calls;
        // Closing entries depend on which popup happened to be open, so they are dropped before
        // comparing.
        std::erase_if(calls, [](const std::string& call) { return call.starts_with("closed"); });
        EXPECT_EQ(calls, c.calls) << toText(c.type);
        // GameModes and Feedback leave a popup open, which must not leak into the next round.
        host->closePopup();
    }
}

TEST_F(DispatchTest, GameModesWaitWhileMatchmakingAndSignOutForgetsTheLogin) {
    host->matchmaking = true;
    // The event is still handled during matchmaking, but the "show gameModes" call it makes
    // otherwise is missing.
    EXPECT_TRUE(push(toEvent(Type::GameModes)));
    EXPECT_THAT(host->calls, IsEmpty());
    EXPECT_TRUE(session->hasLoginToken());
    EXPECT_TRUE(push(toEvent(Type::SignOut)));
    EXPECT_FALSE(session->hasLoginToken());
    EXPECT_THAT(host->calls, ElementsAre("restart"));
}

TEST_F(DispatchTest, PlayerActionsAreQueuedWhetherWrappedOrNot) {
    const auto& characters = s->gameConfig()->charactersData.characters;
    // The test needs two characters to switch between, and at(1) would throw with fewer.
    ASSERT_GE(characters.size(), 2u);
    const UpgradableGuid first = characters.at(0)->guid, second = characters.at(1)->guid;
    const UpgradableGuid weapon = s->gameConfig()->weapons.startingWeapons.at(0)->guid;
    // Bought as the menu buys it, so that the server lets the player select it as well.
    s->queueAction(std::make_shared<const SessionAction::UnlockCharacter>(characters.at(1), weapon));
    // The action is pushed bare here and inside a SessionActionScreenEvent below. Going to second
    // and then back to first makes both pushes change the state, so neither check can pass on a
    // leftover value.
    EXPECT_TRUE(push(std::make_shared<const SessionAction::SelectCharacter>(second)));
    EXPECT_EQ(s->gameState()->user()->characterGuid, second);
    EXPECT_TRUE(
        push(makeEvent<SessionActionScreenEvent>(std::make_shared<const SessionAction::SelectCharacter>(first))));
    EXPECT_EQ(s->gameState()->user()->characterGuid, first);
    // The selections above are visible before settle(); the queue is checked after it, when a
    // refused action would show as a halt.
    settle();
    EXPECT_FALSE(s->actionQueue().halted());
}

TEST_F(DispatchTest, AnOwnedCharacterIsSelectedAndALockedOneOffered) {
    const auto& characters = s->gameConfig()->charactersData.characters;
    // Starting on CharacterSelection makes the return to Main after a successful selection
    // visible.
    host->sc->goToNextScreen(host->screen(MenuScreen::CharacterSelection));
    // The card's click carries the character with its animation configuration.
    const auto clickOn = [&](Handle<CharacterDataAsset> asset) {
        return makeEvent<CharacterClicked>(CharacterDataAsset::Init{asset, CharacterAnimationConfig::db().find(asset)});
    };
    const auto owned = characters.at(0);
    // The first half of the test relies on the first character being unlocked from the start.
    ASSERT_TRUE(s->gameState()->upgradableState(owned->guid).unlocked);
    EXPECT_TRUE(push(clickOn(owned)));
    EXPECT_THAT(host->history(), ElementsAre("Main"));
    EXPECT_EQ(s->gameState()->user()->characterGuid, owned->guid);

    // The loop doesn't stop at a match, so this ends up as the last locked character.
    Option<Handle<CharacterDataAsset>> locked;
    for (const auto& c : characters)
        if (!s->gameState()->upgradableState(c->guid).unlocked) locked = some(c);
    ASSERT_TRUE(locked.isSome());
    EXPECT_TRUE(push(clickOn(locked.get())));
    ASSERT_EQ(host->unlockPopups.size(), 1u);
    // This refers into the host's list of popup configurations, so no further unlock popup may be
    // added while it is in use.
    const auto& config = host->unlockPopups.back();
    ASSERT_TRUE(config.buySoft().isSome());
    EXPECT_EQ(config.buySoft().get()._1, locked.get()->unlockCost);
    EXPECT_EQ(host->activePopupName(), "unlock");
    // Runs the offered purchase itself instead of clicking a button. Until this call the click has
    // only opened the popup.
    config.buySoft().get()._2();
    EXPECT_TRUE(s->gameState()->upgradableState(locked.get()->guid).unlocked) << "queued and applied at once";
}

TEST_F(DispatchTest, IgnoredKindsAreHandledAndChangeNothing) {
    // Handled here means only that push returns true; neither the history nor the recorded calls
    // may change.
    EXPECT_TRUE(push(makeEvent<PartyMemberClick>(s->userId())));
    EXPECT_TRUE(push(makeEvent<ChestUnlockClicked>(ChestIdx{})));
    EXPECT_THAT(host->history(), ElementsAre("Main"));
    EXPECT_THAT(host->calls, IsEmpty());
}

TEST_F(DispatchTest, GoToShopClearsTheHistoryAndScrollsToTheSection) {
    using enum GoToShop::ScrollTo;
    const std::vector<std::pair<GoToShop::ScrollTo, std::string>> cases = {
        {SoftCurrency, "toGold"},     {HardCurrency, "toGems"},
        {Doublers, "toDoublers"},     {ResearchTokens, "toResearchTokens"},
        {SkinTokens, "toSkinTokens"}, {SpecialOffer, "toOffers"}};
    // The first round starts from Main and later ones from the Shop left by the round before.
    // Settings is put on top each time so that there is history to clear.
    for (const auto& [scrollTo, section] : cases) {
        host->calls.clear();
        host->sc->goToNextScreen(host->screen(MenuScreen::Settings));
        EXPECT_TRUE(push(makeEvent<GoToShop>(scrollTo)));
        EXPECT_THAT(host->history(), ElementsAre("Shop")) << "the root is replaced by the shop";
        EXPECT_THAT(host->calls, ElementsAre("shop at " + section));
    }
}

TEST_F(DispatchTest, AWeaponEquippedFromItsSkillTreeIsWornBackOnTheMainScreen) {
    const auto& weapons = s->gameConfig()->weapons.startingWeapons;
    ASSERT_GE(weapons.size(), 2u);
    const auto weapon = weapons.at(1);
    // The weapon has to be unlocked before it can be equipped from its tree.
    s->queueAction(std::make_shared<const SessionAction::UnlockStartingWeapon>(weapon));
    // With Armory as the root and the skill tree above it, a history of just Main shows that both
    // were left.
    host->sc->replaceCurrentScreenIfDifferent(host->screen(MenuScreen::Armory));
    host->sc->goToNextScreen(host->weaponSkillTree(weapon));
    EXPECT_TRUE(push(makeEvent<EquipFromSkillTree>(weapon)));
    EXPECT_THAT(host->history(), ElementsAre("Main"));
    const auto worn = s->gameState()->getStartingWeapon(s->gameState()->user()->characterGuid);
    // unsafeGetRight needs a Right, so the test stops here if there is none.
    ASSERT_TRUE(worn.isRight());
    EXPECT_EQ(worn.unsafeGetRight(), weapon);
}

TEST_F(DispatchTest, PopupEventsMakeTheirPopupTheOpenOneAndCloseItWhenDone) {
    const auto weapon = s->gameConfig()->weapons.startingWeapons.at(0);
    // The Either holds a character on the left or a weapon on the right; this is the weapon case.
    EXPECT_TRUE(push(
        makeEvent<StatsClick>(Either<Handle<CharacterDataAsset>, Handle<RangedWeaponDataAsset>>::Right(weapon), true)));
    EXPECT_EQ(host->activePopupName(), "stats");
    EXPECT_THAT(host->calls, ElementsAre("show stats"));

    host->calls.clear();
    // Making another popup active closes the stats popup, which is where "closed stats" in the
    // list below comes from.
    host->setActivePopup(host->built("unlock"));
    EXPECT_TRUE(push(makeEvent<UnlockPopupEquipClicked>(SessionCallback([&] { host->calls.push_back("equip"); }))));
    // The equip callback runs while the unlock popup is still open; the popup closes after it.
    EXPECT_THAT(host->calls, ElementsAre("closed stats", "equip", "closed unlock"));
    EXPECT_EQ(host->activePopupName(), "");

    bool closed = false;
    EXPECT_TRUE(push(
        makeEvent<ShowInfoPopup>("Bolts", some(std::string("Count them")), SessionCallback([&] { closed = true; }))));
    EXPECT_TRUE(popupShows("Bolts"));
    EXPECT_EQ(popupInfo(), "Count them");
    // The push has spent its frame's one event, so the click is made in the next.
    nextFrame();
    click(popup()->overlay);
    EXPECT_TRUE(closed);
}

TEST_F(DispatchTest, SearchingForAUserOpensSocialOnTheSearch) {
    // Settings on top shows that the search replaces the whole history, not just the root.
    host->sc->goToNextScreen(host->screen(MenuScreen::Settings));
    EXPECT_TRUE(push(makeEvent<SearchForUser>("Ann")));
    EXPECT_THAT(host->history(), ElementsAre("Social"));
    EXPECT_THAT(host->calls, ElementsAre("search Ann"));
}

TEST_F(DispatchTest, InformationMessagesShowTheirTextAndSomeReopenTheGameModes) {
    using enum InformationMessage::Type;
    const std::vector<std::pair<InformationMessage::Type, std::string>> reopening = {
        {CantDeselectAllModes, "At least one game mode must be selected"},
        {CantChangePartyModesUnlessLeader, "Only a party leader can change game modes"},
        {CantOpenDeathmatchSinglePlayer, "Deathmatch is only available in party"}};
    for (const auto& [type, message] : reopening) {
        // From the second round on, the game modes popup reopened by the previous round is still
        // active.
        host->closePopup();
        EXPECT_TRUE(push(makeEvent<InformationMessage>(type)));
        EXPECT_TRUE(popupShows(message));
        // These messages offer no OK button, so the test closes them through the overlay.
        EXPECT_FALSE(popup()->okButton->activeSelf());
        nextFrame();
        click(popup()->overlay);
        EXPECT_EQ(host->activePopupName(), "gameModes") << "closing it reopens the game modes popup: " << message;
    }

    EXPECT_TRUE(push(makeEvent<InformationMessage>(InformationMessage::Type::CantSelectCampaignMultiPlayer)));
    // The trailing space is part of the expected text.
    EXPECT_TRUE(popupShows("Campaign isn't available in party "));

    EXPECT_TRUE(push(makeEvent<InformationMessage>(InformationMessage::Type::APInfo)));
    EXPECT_TRUE(popupShows("Activation points let you upgrade your weapons and characters!"));
    EXPECT_EQ(popupInfo(), "Click on the technology buttons to see more information.");
    EXPECT_EQ(popup()->okButtonText->text(), "OK");
    confirm();
    EXPECT_FALSE(popup()->node().activeSelf());
    // Unlike the three messages above, closing this one opens nothing else.
    EXPECT_EQ(host->activePopupName(), "");
}

TEST_F(DispatchTest, AMessageButtonRunsOnlyWhenItsClickPassesTheGate) {
    std::vector<std::string> order;
    handling->showMessagePopup(
        {.message = "Sure?",
         .confirmButton = some(MessagePopup::Button{"Yes", SessionCallback([&] { order.push_back("yes"); })}),
         .onClose = SessionCallback([&] { order.push_back("closed"); })});
    // A refused click must run neither callback and must leave the popup open, so that the player
    // can press again once the wait is over.
    host->waiting.increase();
    confirm();
    EXPECT_THAT(order, IsEmpty()) << "refused while the server is awaited";
    EXPECT_TRUE(popupShows("Sure?"));
    host->waiting.decrease();
    confirm();
    // The popup's onClose comes before the button's own action, so an action that opens another
    // popup isn't followed by this one's closing.
    EXPECT_THAT(order, ElementsAre("closed", "yes"));
}

} // namespace
} // namespace flow::testing
