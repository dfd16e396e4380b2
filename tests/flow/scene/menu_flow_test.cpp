/*
 * Drives the main scene's menu from login to screens, popups and matches, and checks what the
 * player would see. Most tests log in, load the scene, push events or clicks, then step frames
 * until a condition holds, because loading, logins and transitions finish over several frames. The
 * tests share global state: the logged-in session, the pending action slot, static flags on the
 * scene's entry point and the time scale. What a start reads from these has to be set before the
 * scene loads. Errors logged on the way are either expected to be none or taken and dropped at the
 * end.
 */
#include "flow/support/menu_flow.h"

#include <gmock/gmock.h>

#include "core/json/config.h"
#include "flow/registration.h"
#include "flow/scene/menu_controller.h"
#include "flow/support/main_scene.h"
#include "game/match/loading/game_map_data.h"
#include "game/match/loading/map_loading_controller.h"
#include "game/match/session/detrix_runner.h"
#include "menus/framework/message_popup.h"
#include "menus/framework/simple_screens.h"
#include "menus/support/real_click.h"
#include "online/records/state/game_state.h"
#include "online/session/outside_services.h"
#include "online/session/session_action.h"
#include "online/session/session_fixture.h"
#include "platform/engine/content/resources.h"
#include "platform/engine/loop/time.h"
#include "platform/engine/scene/scene.h"
#include "platform/engine/ui/events/pointer_event.h"
#include "platform/net/loopback_certificate.h"
#include "platform/net/loopback_server.h"
#include "progression/data/match_assets.h"
#include "sim/data/match/server_game_data.h"
#include "sim/systems/detrix_game.h"
#include "toolkit/components/pointer_forwarders.h"
#include "toolkit/console/dconsole.h"

namespace flow {
namespace {

namespace GlobalSession = online::GlobalSession;
using testing::MenuFlowTest;

/// The screen set's screens, as the menu's events open them from the main screen.
class ScreenSetTest : public MenuFlowTest {
protected:
    // Turns a null component into a null node handle, so a caller can ask about a popup that has
    // not been made yet without dereferencing it.
    template <class A>
    static Handle<SceneNode> handleOf(const Handle<A>& component) {
        return component.get() ? Handle<SceneNode>(&component->node()) : Handle<SceneNode>();
    }
    /// A player past the intro with a nickname, so that the menu starts at the main screen.
    MainEntryPoint::Init& loadMainSceneAtTheMainScreen() {
        // The nickname goes into the state before the scene loads, because the menu picks its
        // first screen while starting. Without one it would begin at the nickname screen, and the
        // check below would fail.
        const auto session = logInPastTheIntro();
        session->editState([](online::GameState& state) { state.user()->nickname = some(std::string("Tester")); });
        auto& controller = loadMainScene();
        // An EXPECT, since googletest's fatal ASSERT macros return void and cannot stand in a
        // function that returns a reference.
        EXPECT_EQ(activeType(controller), GameScreenType::Main);
        return controller;
    }
    /// Back at the main screen, pushes `event` and lets the handling and the transition run.
    GameScreenType open(MainEntryPoint::Init& controller, const ScreenEventPtr& event) {
        // Going back to the root first makes each call independent of the one before, so the cases
        // of a table can run in any order on one controller.
        controller.sc->backToRoot();
        step(2);
        // Waits out a server wait that is still counted from what was open before, so that the
        // event does not fall into it.
        stepUntil([&] { return !controller.waitingForServer.activated().value(); });
        // Forced: a menu tutorial's highlight may come up meanwhile and hold back ordinary pushes.
        EXPECT_TRUE(controller.handleEventForced(event));
        // Gives the push a few frames to begin its transition. Polled at once, "no transition is
        // running" could already be true before the transition had started, and the old screen's
        // type would be returned.
        step(3);
        stepUntil([&] { return !transitionRunning(); });
        return activeType(controller);
    }
};

TEST_F(ScreenSetTest, SimpleButtonsOpenTheirScreens) {
    using Type = ScreenEvents::SimpleButton::Type;
    auto& controller = loadMainSceneAtTheMainScreen();
    // Two buttons may lead to one screen: Social and SocialAddFriends both expect the Social
    // screen. The check goes by screen type only, so it does not tell such pairs apart.
    const std::vector<std::pair<Type, GameScreenType>> cases = {
        {Type::Armory, GameScreenType::Armory},
        {Type::SwitchCharacter, GameScreenType::CharacterSelection},
        {Type::Settings, GameScreenType::Settings},
        {Type::Social, GameScreenType::Social},
        {Type::SocialAddFriends, GameScreenType::Social},
        {Type::LevelRewards, GameScreenType::LevelRewards},
        {Type::Leaderboards, GameScreenType::Leaderboards},
        {Type::CustomizeCharacter, GameScreenType::CharacterCustomization},
        {Type::CharacterUpgrades, GameScreenType::WeaponSkillTree},
        {Type::Shop, GameScreenType::Shop},
        {Type::WheelOfFortune, GameScreenType::SpinWheel},
    };
    ASSERT_TRUE(controller.screens->shopScreen() != nullptr);
    // Every case runs even after one fails, and the button's text in the message tells which one
    // it was.
    for (const auto& [type, expected] : cases) EXPECT_EQ(open(controller, toEvent(type)), expected) << toText(type);
    // Each is made once, under the screens' container, and stays there.
    const auto social = controller.screens->socialScreen();
    (void)open(controller, toEvent(Type::Social));
    // Equal handles mean that the second opening brought back the same component and did not build
    // another one.
    EXPECT_EQ(controller.screens->socialScreen(), social);
    EXPECT_EQ(social->backing->node().transform().parent(), controller.screens->backing->screensContainer);
    EXPECT_THAT(takeErrors(), ::testing::IsEmpty());
}

TEST_F(ScreenSetTest, EventsOpenTheSetsPopups) {
    using Type = ScreenEvents::SimpleButton::Type;
    auto& controller = loadMainSceneAtTheMainScreen();
    Screens::Init& screens = *controller.screens;
    const auto& characters = controller.session->gameConfig()->charactersData.characters;
    // The loop keeps the last locked character it meets; which one does not matter. The assertion
    // after it is fatal because the cases below call locked.get(), which needs a value.
    Option<Handle<CharacterDataAsset>> locked;
    for (const auto& c : characters)
        if (!controller.session->gameState()->upgradableState(c->guid).unlocked) locked = some(c);
    ASSERT_TRUE(locked.isSome());
    const Handle<RangedWeaponDataAsset> weapon = controller.session->gameConfig()->weapons.startingWeapons.at(0);

    // Shown under the screens' container: the popup's node, or the set's one popup when the node is its own.
    const auto shownUnderContainer = [&](const Handle<SceneNode>& node) {
        // The null test has to come first, as the other two conditions dereference the node. Being
        // active in the hierarchy also demands that the parents are active, not only the node
        // itself.
        return node.get() && node->activeInHierarchy() &&
               node->transform().parent() == screens.backing->screensContainer;
    };
    // The condition is stored as a function and not as a value, because it can only be answered
    // after the case's event has been handled. The lambdas capture locals by reference and so must
    // not outlive this test's body.
    struct Case {
        std::string name;
        ScreenEventPtr event;
        std::function<bool()> shows;
    };
    // Two kinds of proof are used. Feedback, replays and unlock look at the popup's node under the
    // container, while stats and vip ask whether the controller's active popup is the very object
    // that the set holds.
    const std::vector<Case> cases = {
        {"feedback", toEvent(Type::Feedback),
         [&] { return shownUnderContainer(handleOf(screens.feedbackPopupInit()->backing)); }},
        {"replays", toEvent(Type::Replays),
         [&] { return shownUnderContainer(handleOf(screens.backing->replaysPopup())); }},
        {"stats",
         makeEvent<ScreenEvents::StatsClick>(
             Either<Handle<CharacterDataAsset>, Handle<RangedWeaponDataAsset>>::Right(weapon), true),
         [&] {
             const auto& active = controller.maybeActivePopup();
             return active.isSome() && active.get() == screens.statsPopupInit();
         }},
        {"vip", makeEvent<ScreenEvents::ShowVipPopup>(VipLevel::_1),
         [&] {
             const auto& active = controller.maybeActivePopup();
             return active.isSome() && active.get() == screens.vipPopup();
         }},
        {"unlock",
         makeEvent<ScreenEvents::CharacterClicked>(
             CharacterDataAsset::Init{locked.get(), CharacterAnimationConfig::db().find(locked.get())}),
         [&] { return shownUnderContainer(handleOf(screens.backing->unlockPopup())); }},
    };
    // Closing the popup before each event keeps the last case's popup from satisfying the check
    // that some popup is active. On the first round there may be none to close, so the result is
    // dropped.
    for (const auto& c : cases) {
        (void)controller.closePopup();
        (void)open(controller, c.event);
        // Both checks are needed: the controller must know of the popup, so that it can close it,
        // and the popup must be the one that the event asked for.
        EXPECT_TRUE(controller.maybeActivePopup().isSome()) << c.name;
        EXPECT_TRUE(c.shows()) << c.name;
    }
    (void)controller.closePopup();
    EXPECT_THAT(takeErrors(), ::testing::IsEmpty());
}

TEST_F(ScreenSetTest, APopupShowsOverTheScreensMadeAfterIt) {
    auto& controller = loadMainSceneAtTheMainScreen();
    // Asking the backing for its unlock popup a few lines below creates it ahead of the character
    // selection screen, which sets up the order that this test is about.
    Screens& backing = *controller.screens->backing;
    const auto& characters = controller.session->gameConfig()->charactersData.characters;
    Option<Handle<CharacterDataAsset>> locked;
    for (const auto& c : characters)
        if (!controller.session->gameState()->upgradableState(c->guid).unlocked) locked = some(c);
    ASSERT_TRUE(locked.isSome());
    // Made before the screen and drawn in the container's order: a click at the popup would reach the screen.
    const int popupMadeAt = backing.unlockPopup()->node().transform().siblingIndex();
    (void)open(controller, toEvent(ScreenEvents::SimpleButton::Type::SwitchCharacter));
    const auto screen = handleOf(controller.screens->characterSelectionScreen()->backing);
    // Fatal because it is the test's precondition: the screen must really come after the popup in
    // the container. Otherwise the final comparison would hold without the popup ever having been
    // moved.
    ASSERT_GT(screen->transform().siblingIndex(), popupMadeAt);
    (void)open(controller, makeEvent<ScreenEvents::CharacterClicked>(CharacterDataAsset::Init{
                               locked.get(), CharacterAnimationConfig::db().find(locked.get())}));
    const Handle<UnlockPopup> popup = backing.unlockPopup();
    EXPECT_TRUE(popup->node().activeInHierarchy());
    // Siblings are drawn in index order, later ones on top. The popup began below the screen's
    // index, so it can only be above it now if showing it moved it up. The screen keeps its place
    // in the container although the second open went back to the root first.
    EXPECT_GT(popup->node().transform().siblingIndex(), screen->transform().siblingIndex());
    EXPECT_THAT(takeErrors(), ::testing::IsEmpty());
}

TEST_F(ScreenSetTest, AMatchsPendingRewardsOpenTheRewardScreenHiddenUntilShown) {
    auto& controller = loadMainSceneAtTheMainScreen();
    const auto session = controller.session;
    // A reference into the live game state, used to build a response that agrees with what the
    // player has now.
    const auto& user = *session->gameState()->user();
    MatchResults results;
    results.teamA.score = 2;
    MatchResults::PlayerStats stats;
    stats.teamPoints = 10;
    stats.character = CharacterDataLink{user.characterGuid.asString()};
    // Stats are stored under the player's id, so the entry has to use the session's own id to
    // count as this player's result.
    results.teamA.map.add(session->userId().id, stats);
    online::MatchFinished::Response response;
    response.characterXP = 5;
    // Keys and quests are repeated from the present state, so the character's 5 XP are the only
    // gain that the response reports.
    response.chestKeys = user.chestKeys;
    response.dailyQuests = user.dailyQuests;
    const PendingAction::NormalMatchRewards pending(response, std::make_shared<const MatchResults>(results),
                                                    session->gameConfig()->playgroundMap->guid, GameMode::Payload,
                                                    false, nullptr, None);
    (void)controller.processPendingRewards(pending);
    step(3);
    // The rewards are handed to the controller directly and not through open, so the wait for the
    // transition is repeated here.
    stepUntil([&] { return !transitionRunning(); });
    EXPECT_EQ(activeType(controller), GameScreenType::MatchRewards);
    const Handle<MatchRewardScreen> screen = controller.screens->matchRewardScreen();
    // The component starts inactive when it is made, as the chest rewards test checks, so an
    // active node means that the reward sequence has turned it on.
    EXPECT_TRUE(screen->node().activeSelf()) << "shown by the sequence";
    // Its currencies leave from the screen's own markers.
    EXPECT_EQ(controller.screens->screensData->addSoftCurrencyParticle().startPosition,
              screen->particleStartPositions().softCurrencyPosition());
    EXPECT_THAT(takeErrors(), ::testing::IsEmpty());
}

TEST_F(ScreenSetTest, AMatchsRewardScreenCountsOnFromTheExperienceTheCharacterAndItsWeaponsHave) {
    auto& controller = loadMainSceneAtTheMainScreen();
    const auto session = controller.session;
    const UpgradableGuid character = session->gameState()->user()->characterGuid;
    const auto weapon = session->gameConfig()->weapons.startingWeapons.at(0);
    // The XP is added to whatever the player already has. That is why the checks below compare
    // with the state and use "at least 40" and "at least 30" in place of exact totals.
    session->editState([&](online::GameState& state) {
        state.updateUpgradableState(state.upgradableState(character).addXP(XP{40}));
        state.updateUpgradableState(state.upgradableState(weapon->guid).addXP(XP{30}));
    });
    MatchResults::PlayerStats stats;
    stats.character = CharacterDataLink{character.asString()};
    // The weapon's gain of 7 XP travels in the player's stats, while the character's gain of 5 is
    // a separate argument.
    stats.weaponXPs.map.add(RangedWeaponDataLink{weapon->guid.asString()}, 7);
    MatchRewardScreenArgs args;
    args.myStats = std::make_shared<const MatchResults::PlayerStats>(stats);
    args.charXPtoGive = 5;
    args.totalKeysGiven = ChestKeys{2};
    // Builds the screen straight from its arguments, with no event and no server response, so only
    // the arguments and the session's state can shape its data.
    const auto screen = controller.screens->matchRewards(args);
    EXPECT_EQ(screen->screenType(), GameScreenType::MatchRewards);
    // The screen's data holds one of two shapes: the left one for a match, as here, and the right
    // one for chests, as in the chest rewards test.
    const auto& data = screen->data().either.unsafeGetLeft();
    // The starting value is what the state holds now, and the 5 XP stay apart as the amount to
    // give. A screen that added them beforehand would count from the wrong number.
    EXPECT_EQ(data.charStats.initialCharacterXP, session->gameState()->upgradableState(character).xp.value);
    EXPECT_GE(data.charStats.initialCharacterXP, 40u);
    EXPECT_EQ(data.charStats.characterXPtoGive, 5u);
    // Fatal, because the lines below index the first element.
    ASSERT_EQ(data.charStats.weaponsWithXps.size(), 1u);
    EXPECT_EQ(data.charStats.weaponsWithXps[0].xpNow, session->gameState()->upgradableState(weapon->guid).xp.value);
    EXPECT_GE(data.charStats.weaponsWithXps[0].xpNow, 30u);
    EXPECT_EQ(data.charStats.weaponsWithXps[0].xpToGive, 7u);
    EXPECT_EQ(data.totalKeysGiven, ChestKeys{2});
}

TEST_F(ScreenSetTest, ChestRewardsStartEachScreenFromWhatTheOnesBeforeGave) {
    auto& controller = loadMainSceneAtTheMainScreen();
    // Known starting amounts that differ for each currency, so that a mix-up between two of them
    // would show in the expected counts.
    controller.session->editState([](online::GameState& state) {
        auto& user = *state.user();
        user.softCurrency = 100;
        user.doublers = 1;
        user.skinTokens = 2;
        user.researchTokens = 3;
    });
    Screens::Init& screens = *controller.screens;
    EXPECT_FALSE(screens.matchRewardScreen()->node().activeSelf()) << "hidden as soon as it is made";
    ChestRewardScreenArgs args;
    // Each currency has a reward that gives none of it or a different amount, so the sums show
    // both how a total is carried on and how a zero passes through. The gem amount is larger than
    // a signed 32-bit counter can hold.
    args.rewards = {{None, Rewards{.softCurrency = 10, .skinTokens = 5, .doublers = 7, .researchTokens = 11}},
                    {None, Rewards{.softCurrency = 20, .hardCurrency = 4000000000u, .skinTokens = 50, .doublers = 70}},
                    {None, Rewards{.softCurrency = 30, .researchTokens = 110}}};
    const auto screen = screens.chestRewards(args);
    EXPECT_EQ(screen->screenType(), GameScreenType::Rewards);
    const auto datas = screen->data().either.unsafeGetRight().datas;
    using Counts = std::vector<std::pair<std::int32_t, std::int32_t>>;
    // A pointer to member picks the currency, so one lambda reads all four columns. Each pair is
    // the amount added and the amount owned before it, in the order of the rewards.
    const auto counts = [&](CurrencyStep::TokenItem MatchRewardScreen::RewardsData::*item) {
        Counts added;
        for (const auto& data : datas) added.emplace_back((data.*item).countAdded, (data.*item).countOwn);
        return added;
    };
    using Data = MatchRewardScreen::RewardsData;
    // The player owns 100. The first reward adds 10, so the second starts from 110; that one adds
    // 20, so the third starts from 130.
    EXPECT_EQ(counts(&Data::soft), (Counts{{10, 100}, {20, 110}, {30, 130}}));
    EXPECT_EQ(counts(&Data::skinTokens), (Counts{{5, 2}, {50, 7}, {0, 57}}));
    EXPECT_EQ(counts(&Data::doublers), (Counts{{7, 1}, {70, 8}, {0, 78}}));
    // The second reward has no research tokens: its screen adds 0 to 14, which is 3 + 11, and the
    // third still starts from 14.
    EXPECT_EQ(counts(&Data::researchTokens), (Counts{{11, 3}, {0, 14}, {110, 14}}));
    // 4000000000 does not fit a signed 32-bit integer, whose largest value is 2147483647. A plain
    // conversion would commonly wrap to a negative count.
    EXPECT_EQ(datas[1].hard.countAdded, 2147483647) << "clamped to what a counter holds";
    EXPECT_EQ(screens.matchRewardScreen(), screen->backing) << "one component for every showing";
}

TEST_F(ScreenSetTest, AGemPurchaseInTheShopShowsItsGoodsAndCreditsThemWhenTheRewardScreenEnds) {
    auto& controller = loadMainSceneAtTheMainScreen();
    // The amounts make both sums exact: 35 gems less the price of 25 leave 10, and 23 research
    // tokens plus the 10 bought make 33.
    controller.session->editState([](online::GameState& state) {
        state.user()->hardCurrency = 35;
        state.user()->researchTokens = 23;
    });
    // Starts from the shop, because the last part of the test expects the menu to return to the
    // screen from which the purchase was made.
    ASSERT_EQ(open(controller, toEvent(ScreenEvents::SimpleButton::Type::Shop)), GameScreenType::Shop);
    const auto vials = std::make_shared<const SessionAction::PurchaseForHardCurrency>(
        SessionAction::PurchaseForHardCurrency::Kind::ResearchTokens, ItemForHardCurrency{10, 25, None});
    // This click only brings up the popup that asks for confirmation. The purchase itself follows
    // from the press on its gem button below.
    EXPECT_TRUE(
        controller.handleEventForced(makeEvent<ScreenEvents::PurchaseForHardCurrencyClick>(vials, Handle<Sprite>())));
    step(3);
    const Handle<UnlockPopup> popup = controller.screens->backing->unlockPopup();
    ASSERT_TRUE(popup->node().activeInHierarchy());
    PointerEventData press;
    // Calls the button's click handler directly, so neither the pointer's position nor anything
    // lying over the button plays a part here.
    popup->buttonHard->getComponent<UIClickForwarder>()->handlePointerClick(press);
    step(3);
    stepUntil([&] { return !transitionRunning(); });
    // Read through a reference to the state, so the same variable shows the gems after the
    // purchase and, further down, the research tokens after the screen has ended.
    const auto& user = *controller.session->gameState()->user();
    EXPECT_EQ(user.hardCurrency, 10) << "the price goes at once";
    EXPECT_EQ(activeType(controller), GameScreenType::Rewards);
    EXPECT_TRUE(controller.screens->matchRewardScreen()->node().activeInHierarchy());
    // Nothing is clicked here: the reward screen runs to its end by itself. Waiting also for the
    // transition makes sure that the shop is fully back.
    stepUntil([&] { return activeType(controller) != GameScreenType::Rewards && !transitionRunning(); });
    EXPECT_EQ(activeType(controller), GameScreenType::Shop);
    EXPECT_EQ(user.researchTokens, 33) << "the vials come with the screen's end";
    EXPECT_THAT(takeErrors(), ::testing::IsEmpty());
}

TEST_F(MenuFlowTest, APlayerWithoutANicknameIsAskedForOneFirst) {
    (void)logInPastTheIntro();
    auto& controller = loadMainScene();
    // The login leaves the nickname unset, unlike in the tests that edit it in, and the menu
    // reacts by opening this screen at its start.
    EXPECT_EQ(activeType(controller), GameScreenType::SetNickname);
    // The player has to be able to type a name, so no server wait may be left counted from the
    // login.
    EXPECT_FALSE(controller.waitingForServer.activated().value());
    // The login views gave way to the menu.
    EXPECT_FALSE(component()->connected.states.front().sceneNode->activeSelf());
}

TEST_F(MenuFlowTest, AQueuedFailureHeardByNobodyReachesTheMenuOnceAndEndsItsStart) {
    const SilentFriendService silent;
    const auto session = logInPastTheIntro();
    // The server goes down before the action is queued, so the action is bound to fail.
    stopServer();
    session->queueAction(std::make_shared<SessionAction::RegisterFCMToken>("lost"));
    // Runs the queue while no menu exists, so the failure happens with nobody listening. The
    // assertion after it makes sure that the queue did stop on it.
    drain(*session);
    ASSERT_TRUE(session->actionQueue().halted());

    auto& controller = loadMainScene();
    step(5);
    // The error screen, and not the nickname screen over it.
    EXPECT_EQ(activeType(controller), GameScreenType::Error);
    // Two entries are the first screen and the error. The account has no nickname, so a start that
    // went on would have added the nickname screen, and an error delivered twice could have added
    // another entry.
    EXPECT_EQ(controller.sc->history().size(), 2u);
    (void)takeErrors();
}

TEST_F(MenuFlowTest, ARestartSignsOutAndTheReloadedMenuShowsThePendingError) {
    (void)logInPastTheIntro();
    (void)loadMainScene();
    MainEntryPoint::Init::restartGame(
        &global(),
        some<PendingActionPtr>(std::make_shared<PendingAction::FatalError>("Could not join or create a room")));
    // Checked before any frame is stepped, so the sign-out has to happen within restartGame itself
    // and not with the scene's reload.
    EXPECT_EQ(global().loggedIn(), nullptr);
    // The next load logs in again and takes the pending action once.
    stepUntil([&] {
        // While the scene reloads there may be no controller, and a new one may show no screen
        // yet. The order of these tests keeps activeType from being asked too early.
        const auto* controller = controllerOrNull();
        return controller && controller->activeScreen().value().isSome() &&
               activeType(*controller) == GameScreenType::Error;
    });
    // Taking the action empties the slot. Were it left there, the next load of the menu would show
    // the same error again.
    EXPECT_TRUE(PendingActionSlot::maybePendingAction().isNone());
    EXPECT_NE(global().loggedIn(), nullptr);
    (void)takeErrors();
}

TEST_F(MenuFlowTest, AStartAfterALongPauseInAMatchRestartsAndDoesNothingElse) {
    (void)logInPastTheIntro();
    // A static flag, so it can be set before the scene exists. The start clears it, which is what
    // the wait below looks for.
    MainEntryPoint::shouldStartNewSession() = true;
    SceneManager::loadScene(MainEntryPoint::SCENE_NAME.name);
    stepUntil([&] { return !MainEntryPoint::shouldStartNewSession(); });
    // Signed out at once: the controller subscribed to nothing and showed no screen.
    EXPECT_EQ(global().loggedIn(), nullptr);
    // The controller still exists after such a start. The test has to look at it without assuming
    // that its start went through.
    const auto* controller = controllerOrNull();
    ASSERT_NE(controller, nullptr);
    EXPECT_TRUE(controller->activeScreen().value().isSome());
    EXPECT_EQ(activeType(*controller), GameScreenType::Main) << "only the history's first screen";
}

TEST_F(MenuFlowTest, AFailedLoginsRetryTakesTheClickAndLogsInOnceTheServerIsBack) {
    (void)logInPastTheIntro();
    // Without the sign-out the reloaded scene would find a session and have no need to log in.
    // With the server stopped as well, the login it then tries must fail.
    global().signOut();
    stopServer();
    SceneManager::loadScene(MainEntryPoint::SCENE_NAME.name);
    // The last node of the failed-connection view serves as its sign here and in the later tests:
    // once it is active, the login has failed and the retry can be clicked.
    stepUntil([&] {
        const auto found = component();
        return found.get() && found->connectionFailed.states.back().sceneNode->activeSelf();
    });
    // No menu runs yet, so nothing of it may lie over the retry.
    EXPECT_FALSE(component()->spinnerOnEverything->activeSelf());
    // The server comes back on the same ports, so the address that the game already uses works
    // again for the retry.
    startServer(gamePort, replayPort);
    menus::testing::pressAndRelease(component()->connectButton);
    stepUntil([&] {
        const auto* controller = controllerOrNull();
        return controller && controller->started();
    });
    EXPECT_NE(global().loggedIn(), nullptr);
    // A successful retry also has to take the failure view away, or it would stay over the menu.
    EXPECT_FALSE(component()->connectionFailed.states.back().sceneNode->activeSelf());
    (void)takeErrors();
}

TEST_F(MenuFlowTest, ALoginRefusedByTheServersCertificateSaysWhichCheckFailed) {
    // A server that answers under the trusted authority, with a certificate for another address than the one asked,
    // and one whose authority the game does not trust.
    const net::LoopbackCertificate elsewhere("127.0.0.2"), trusted;
    // The server does answer, with an empty reply, so a failure can only come from the certificate
    // check and not from an unreachable address.
    const net::LoopbackServer answering(
        [](const net::LoopbackServer::Request&) { return net::LoopbackServer::Reply{}; },
        {.certificateFile = elsewhere.file(), .privateKeyFile = elsewhere.file()});
    const ServerUrl url{{ServerHost{"127.0.0.1"}, ServerPort{static_cast<std::uint16_t>(answering.port())}}, false};
    // Pairs the authority that the game is told to trust with the view that must follow. The view
    // is a pointer to member because each round loads a new scene component.
    struct Case {
        std::string caFile;
        SceneNodeStates MainEntryPoint::*view;
    };
    for (const Case& each : {Case{elsewhere.file(), &MainEntryPoint::certificateNameMismatch},
                             Case{trusted.file(), &MainEntryPoint::certificateUntrusted}}) {
        // The session is put in place before the load, so that the scene's login goes through an
        // API with this case's authority file.
        GlobalSession::maybeSession() =
            std::make_unique<Session>(std::make_shared<ServerAPI>(url, ServerAPI::Options{.caFile = each.caFile}),
                                      GameInit::instance(true, false), tokens);
        // Used only for comparison. In the second round the old scene still shows its failed view,
        // so the wait below has to insist on a different component.
        const MainEntryPoint* before = component().get();
        SceneManager::loadScene(MainEntryPoint::SCENE_NAME.name);
        stepUntil([&] {
            const auto found = component();
            return found.get() && found.get() != before &&
                   found->connectionFailed.states.back().sceneNode->activeSelf();
        });
        const MainEntryPoint& shown = *component();
        const SceneNodeStates& view = shown.*each.view;
        // The failed login's panel, with the check's own message in place of the unreachable server's.
        for (const auto& state : view.states)
            EXPECT_EQ(state.sceneNode->activeSelf(), state.active) << state.sceneNode->name() << " of " << each.caFile;
        // Chosen by address: whichever of the two views is not the expected one must stay hidden,
        // so the messages cannot both appear.
        const SceneNodeStates& other =
            &view == &shown.certificateUntrusted ? shown.certificateNameMismatch : shown.certificateUntrusted;
        EXPECT_FALSE(other.states.back().sceneNode->activeSelf()) << each.caFile;
        (void)takeErrors();
    }
}

// A server killed during an online match takes its relay along: the game restarts with the relay's error pending, and
// the login after it fails while the server is down. That failure has told of the lost connection, so the retry that
// logs in once the server is back leads to the menu, not to the relay's error as well.
/// The first friend-service connection of the sessions opened while it lives, which the test fills and loses; later
/// ones never connect.
class LosableFriendService {
public:
    // Stands in for the network connection. What is sent is dropped, what arrives is whatever the
    // test put into the queue, and the test decides when the link counts as closed.
    struct Link final : online::FriendServiceLink {
        void sendThreadSafe(const online::IOutMsg&) override {}
        // Hands out the oldest message, one for each call, and sets msg to none when the queue is
        // empty. The result is true exactly when msg holds a message.
        bool tryPopMessage(Option<online::IInMsg>& msg) override {
            msg = incoming.empty() ? Option<online::IInMsg>() : some(incoming.front());
            if (!incoming.empty()) incoming.erase(incoming.begin());
            return msg.isSome();
        }
        // Setting lost is how a test cuts the connection; the link never closes by itself.
        bool closed() const override { return lost; }
        void Dispose() override {}
        std::vector<online::IInMsg> incoming;
        bool lost = false;
    };

    // Swaps the global factory for one that hands out the link and keeps the old one for the
    // destructor. The lambda copies the member link, which therefore has to be initialised before
    // opens_. Members are initialised in the order of their declaration, so link must stay
    // declared first.
    LosableFriendService()
        : opens_(std::exchange(online::FriendServiceManagers::factory(), [link = link](auto args) {
              return online::FriendServiceManager::create(
                  std::move(args), [link, first = std::make_shared<bool>(true)](const auto&, const auto&) {
                      // The first call finds true, leaves false and returns the link; every later
                      // call finds false and returns a silent link. The flag sits behind a shared
                      // pointer because the lambda is not mutable, and copies of the function then
                      // share one flag.
                      return std::exchange(*first, false) ? std::shared_ptr<online::FriendServiceLink>(link)
                                                          : std::make_shared<online::SilentFriendLink>();
                  });
          })) {}
    // Puts the former factory back, so sessions opened in later tests do not get this link.
    ~LosableFriendService() { online::FriendServiceManagers::factory() = std::move(opens_); }
    // A copy would hold its own saved factory and put it back a second time when destroyed.
    LosableFriendService(const LosableFriendService&) = delete;
    LosableFriendService& operator=(const LosableFriendService&) = delete;

    /// The service's login of the player `you`, in a party with another player.
    void logInToAParty(const UserId& you) const {
        // The doubled braces are how format writes a literal brace; only {0} and {1} are filled
        // in.
        const auto user = [](const std::string& id, std::string_view name) {
            // The starting character and weapon.
            return format(R"({{"userId": "{0}", "name": "{1}", "level": 1, "lobbyState": "notReady",
                             "character": "7b4ddfd8-c6f9-85b0-af7e-632628c86601",
                             "startingWeapon": "7a006930-34db-8433-8b90-3e2206748ff2", "skinParts": []}})",
                          id, name);
        };
        // The party needs a second member with an id of its own, so that the player is in it with
        // somebody else.
        const std::string party =
            format(R"({{"gameModes": {{"type": "deathmatch"}}, "users": [{0}, {1}],
                                              "openParty": false, "matchmakingSettings": {{"pvpMode": false}}}})",
                   user(you.asString(), "Tester"), user("3a000000-0000-4000-8000-000000000002", "Friend"));
        // The text goes through the same parser type as the service's messages, and both steps
        // throw on failure. A wrong format so ends the test here and does not show up later as a
        // wait that never finishes.
        link->incoming.push_back(
            Config::parseJson(format(R"({{"type": "login", "data": {{"friends": [], "maybeParty": {0}}}}})", party))
                .rightOrThrow()
                .eitherAs(online::InMsg::parser())
                .rightOrThrow());
    }

    // Public so that tests can fill and cut the link. The pointer is const but what it points to
    // is not, which is why a const service can still push messages.
    const std::shared_ptr<Link> link = std::make_shared<Link>();

private:
    online::FriendServiceManagers::Factory opens_;
};

// The service takes a player whose connection is lost out of its party, as a killed server loses all of them: the
// party's panel goes from the main screen, and the player is told why.
TEST_F(MenuFlowTest, APartyLostWithTheConnectionIsToldInWords) {
    // Has to be made before the login, because the factory is only in place for sessions opened
    // while this object lives.
    const LosableFriendService service;
    const auto session = logInPastTheIntro();
    session->editState([](online::GameState& state) { state.user()->nickname = some(std::string("Tester")); });
    auto& controller = loadMainScene();
    service.logInToAParty(session->userId());
    // The message is merely queued at first. The session reads it in the frames that follow, so
    // the test waits until the player counts as being in a party.
    stepUntil([&] { return session->friendService()->inPartyRx.value(); });
    // Gives null both when no popup is active and when the active one is of another kind. The
    // controller owns the popup, so the pointer is fetched anew for each use and not kept.
    const auto message = [&]() -> const menus::MessagePopup::Init* {
        const auto active = controller.activePopup().value();
        return active.isSome() ? dynamic_cast<const menus::MessagePopup::Init*>(active.get().get()) : nullptr;
    };
    const auto told = [&] { return message() && message()->backing->messageText->text() == "Your party has ended."; };
    // Shows that the message is not there while the connection holds, so the later wait proves
    // that the loss caused it.
    EXPECT_FALSE(told());

    service.link->lost = true;
    stepUntil(told);
    EXPECT_FALSE(session->friendService()->inPartyRx.value());
    EXPECT_EQ(message()->backing->infoTextWithButton->text(),
              "The connection to the server was lost. Invite your friends again once it is back.");
    EXPECT_EQ(activeType(controller), GameScreenType::Main);
}

TEST_F(MenuFlowTest, ARetryAfterTheServerWentDownInAMatchLeadsToTheMenu) {
    // With a nickname set, the menu has no reason to stop at the nickname screen, and the test can
    // expect the main screen at its end.
    logInPastTheIntro()->editState(
        [](online::GameState& state) { state.user()->nickname = some(std::string("Tester")); });
    // The server is down before the restart, so the login that the restart leads to cannot
    // succeed.
    stopServer();
    MainEntryPoint::Init::restartGame(
        &global(), some<PendingActionPtr>(
                       std::make_shared<PendingAction::CorvexConnectionError>(corvex::DisconnectCause::ServerStopped)));
    stepUntil([&] {
        const auto found = component();
        return found.get() && found->connectionFailed.states.back().sceneNode->activeSelf();
    });
    startServer(gamePort, replayPort);
    menus::testing::pressAndRelease(component()->connectButton);
    stepUntil(testing::menuStarted);
    EXPECT_EQ(activeType(*controllerOrNull()), GameScreenType::Main);
    // An empty slot together with the main screen means that the relay's error was dropped and
    // neither shown nor left for a later load.
    EXPECT_TRUE(PendingActionSlot::maybePendingAction().isNone());
    (void)takeErrors();
}

// A match's end slows its time down to a stop. A relay lost meanwhile restarts the game from the match to the relay's
// error screen, whose RESTART must bring the menu at its usual pace: in stopped time its first transition never ran,
// and the login's CONNECTING stayed for good.
TEST_F(MenuFlowTest, TheRestartOfARelayLostAsTheMatchEndedLeadsToTheMenu) {
    logInPastTheIntro()->editState(
        [](online::GameState& state) { state.user()->nickname = some(std::string("Tester")); });
    // Time has to stand still before the failure is reported, so that the restart begins in the
    // state that a finished match leaves behind.
    Time::setTimeScale(0);
    MainEntryPoint::Init::relayFailed(corvex::DisconnectCause::Timeout);
    stepUntil([&] {
        const auto* controller = controllerOrNull();
        return controller && testing::menuStarted() && activeType(*controller) == GameScreenType::Error;
    });
    const auto errorScreen = findObjectOfType<menus::ErrorScreen>();
    ASSERT_TRUE(errorScreen);
    // Taken before the click so that the old scene can be told from the new one.
    const Handle<MainEntryPoint> before = component();
    menus::testing::pressAndRelease(errorScreen->closeButton);
    // The menu that shows the error counts as started too, so the wait first asks for the old
    // component to be gone. Without that it could end at once, on the menu that is about to be
    // replaced.
    stepUntil([&] { return !before.get() && testing::menuStarted(); });
    EXPECT_EQ(activeType(*controllerOrNull()), GameScreenType::Main);
    // The scale is global and outlives scene loads, so reaching the menu is not enough: it also
    // has to be back at 1.
    EXPECT_FLOAT_EQ(Time::timeScale(), 1);
    (void)takeErrors();
}

// A finished match hands the main scene over under its shade; a login that fails there runs no transition of its own,
// so the scene must lift that shade itself, or the retry waits beneath a tenth of its brightness.
TEST_F(MenuFlowTest, AFailedLoginAfterAMatchLiftsTheShadeTheMatchLeft) {
    (void)logInPastTheIntro();
    global().signOut();
    stopServer();
    // Set before the load, since the start reads and clears this flag.
    MainEntryPoint::entersFromMatch() = true;
    SceneManager::loadScene(MainEntryPoint::SCENE_NAME.name);
    std::vector<float> shades;
    stepUntil([&] {
        const auto found = component();
        if (!found.get() || !found->screenTransitions) return false;
        // One sample of the shade's opacity for each poll, from the first one at which the scene
        // has its transitions. The whole course is kept because the end value alone would not show
        // a flicker.
        shades.push_back(found->screenTransitions->transitionImage->color().a);
        // At least 60 samples are taken even if the view appears early, so a shade that came back
        // shortly afterwards would still be recorded.
        return found->connectionFailed.states.back().sceneNode->activeSelf() && !transitionRunning() &&
               shades.size() >= 60;
    });
    EXPECT_FLOAT_EQ(shades.front(), 0.9f) << "the scene comes up under the match's shade";
    // With greater as the order, the list counts as sorted when no value exceeds the one before
    // it. Equal neighbours pass, so the shade may rest but never darken again.
    EXPECT_TRUE(std::ranges::is_sorted(shades, std::greater<>())) << ::testing::PrintToString(shades);
    EXPECT_FLOAT_EQ(shades.back(), 0) << "the failed login's view shows whole";
    EXPECT_FALSE(MainEntryPoint::entersFromMatch()) << "taken by this start";
    (void)takeErrors();
}

// The same for a server that has moved on to another client version: its update view runs no transition either.
TEST_F(MenuFlowTest, AVersionMismatchAfterAMatchLiftsTheShadeTheMatchLeft) {
    (void)logInPastTheIntro();
    global().signOut();
    stopServer();
    // Must be set before the server starts. Adding ".1" to the game's own version always gives a
    // different one, whatever the current version is: 1.4 would become 1.4.1.
    requiredVersion = Session::gameVersion().asString() + ".1";
    startServer(gamePort, replayPort);
    MainEntryPoint::entersFromMatch() = true;
    SceneManager::loadScene(MainEntryPoint::SCENE_NAME.name);
    // Two views exist for this case and either one is accepted, so the test does not depend on
    // which of them the build shows.
    const auto mismatchShows = [](const MainEntryPoint& scene) {
        return scene.versionMismatch.states.back().sceneNode->activeSelf() ||
               scene.versionMismatchSteam.states.back().sceneNode->activeSelf();
    };
    std::vector<float> shades;
    stepUntil([&] {
        const auto found = component();
        if (!found.get() || !found->screenTransitions) return false;
        shades.push_back(found->screenTransitions->transitionImage->color().a);
        return mismatchShows(*found) && !transitionRunning() && shades.size() >= 60;
    });
    // Tells this case from the test before: a login that failed for want of a server would raise
    // the connection view instead.
    EXPECT_FALSE(component()->connectionFailed.states.back().sceneNode->activeSelf()) << "the server answered";
    EXPECT_EQ(global().loggedIn(), nullptr);
    EXPECT_FLOAT_EQ(shades.front(), 0.9f) << "the scene comes up under the match's shade";
    EXPECT_TRUE(std::ranges::is_sorted(shades, std::greater<>())) << ::testing::PrintToString(shades);
    EXPECT_FLOAT_EQ(shades.back(), 0) << "the update view shows whole";
    EXPECT_FALSE(MainEntryPoint::entersFromMatch()) << "taken by this start";
    (void)takeErrors();
}

/// A popup that records whether the controller had forgotten it when it was told to close.
struct RecordingPopup final : IPopup {
    explicit RecordingPopup(MainEntryPoint::Init& controller) : controller(controller) {}
    // Looks at the controller from inside the close. It must have let go of the popup by then, so
    // that a popup that asks the controller to close it meanwhile does not find itself active
    // again.
    void close() override {
        ++closes;
        forgottenFirst = controller.maybeActivePopup().isNone();
    }
    // Held by reference, so close may only be called while the controller is alive.
    MainEntryPoint::Init& controller;
    int closes = 0;
    bool forgottenFirst = false;
};

TEST_F(MenuFlowTest, OnePopupAtATimeAndBackClosesItBeforeTheScreen) {
    (void)logInPastTheIntro();
    auto& controller = loadMainScene();
    const auto first = std::make_shared<RecordingPopup>(controller);
    const auto second = std::make_shared<RecordingPopup>(controller);
    controller.setActivePopup(first);
    EXPECT_TRUE(controller.isPopupActive.value());
    // Setting a second popup closes the first; the two are never active side by side.
    controller.setActivePopup(second);
    EXPECT_EQ(first->closes, 1);
    EXPECT_TRUE(first->forgottenFirst);
    // The depth is noted before going back, to show below that the step back was spent on the
    // popup and left the screens alone.
    const auto depth = controller.sc->history().size();
    EXPECT_TRUE(controller.handleBack());
    EXPECT_EQ(second->closes, 1);
    EXPECT_FALSE(controller.isPopupActive.value());
    EXPECT_EQ(controller.sc->history().size(), depth);
    // With no popup left there is nothing to close, and false says so.
    EXPECT_FALSE(controller.closePopup());
}

TEST_F(MenuFlowTest, TheSpinnerShowsAfterTwiceTheMinimumWaitAndFadesOutFaster) {
    (void)logInPastTheIntro();
    auto& controller = loadMainScene();
    const auto backing = component();
    const Handle<SceneNode> spinner = backing->spinnerOnEverything;
    const Handle<CanvasGroup> group = backing->spinnerCanvasGroup;
    // 0.5 s in the scene: the spinner shows after 1 s of waiting and is opaque after 1.5 s.
    ASSERT_FLOAT_EQ(backing->minResponseTimeForSpinner.seconds(), 0.5f);
    controller.waitingForServer.increase();
    // 54 frames at 1/60 s make 0.9 s, just short of the 1 s threshold.
    step(54, 1 / 60.f);
    EXPECT_FALSE(spinner->activeSelf()) << "0.9 s";
    // 66 frames in all make 1.1 s, just past the threshold. Staying a little off it on both sides
    // keeps rounding from deciding the result.
    step(12, 1 / 60.f);
    EXPECT_TRUE(spinner->activeSelf()) << "1.1 s";
    // 96 frames make 1.6 s, past the 1.5 s at which the fade-in is complete.
    step(30, 1 / 60.f);
    EXPECT_NEAR(group->alpha(), 1, 0.05);
    controller.waitingForServer.decrease();
    // The flag follows a frame later; then 0.5 s of fading takes six frames at five times the speed.
    step(4, 1 / 60.f);
    // One of the four frames goes to the flag and three to fading: 3 × 5/60 s is 0.25 s, half of
    // the fade, so about half of the opacity is left.
    EXPECT_GT(group->alpha(), 0.2);
    // Three more frames bring the fading to six, or 6 × 5/60 = 0.5 s, which is the whole fade.
    step(3, 1 / 60.f);
    EXPECT_NEAR(group->alpha(), 0, 0.02);
    step(2, 1 / 60.f);
    EXPECT_FALSE(spinner->activeSelf());
}

TEST_F(MenuFlowTest, AShortWaitShowsNoSpinner) {
    (void)logInPastTheIntro();
    auto& controller = loadMainScene();
    controller.waitingForServer.increase();
    // 40 frames are about 0.67 s: longer than the configured 0.5 s, but short of the doubled wait
    // of 1 s after which the spinner shows.
    step(40, 1 / 60.f);
    controller.waitingForServer.decrease();
    // Runs on to 100 frames, about 1.67 s, so that a timer still going after the wait had ended
    // would have shown the spinner by now.
    step(60, 1 / 60.f);
    EXPECT_FALSE(component()->spinnerOnEverything->activeSelf());
}

TEST_F(ScreenSetTest, TheQuickBotMatchPageLivesWithTheMenuAndStartsAMatchOnTheTestMap) {
    // Defines the map scenes before a match is asked for, since the command below loads one of
    // them.
    game::defineMapScenes();
    (void)loadMainSceneAtTheMainScreen();
    auto& console = DConsole::instance();
    console.show();
    // Looks the page up afresh at each call and gives an empty list when it is missing, so the
    // same lambda can check both that the page is there and that it has gone.
    const auto commandsOf = [&console] {
        std::vector<std::string> names;
        if (const auto* commands = console.commands().find("Run VS Bots")) {
            for (const auto& command : *commands) names.push_back(command.name);
        }
        return names;
    };
    // The order matters as well: the test runs the front command and relies on it being "1 vs 0".
    EXPECT_THAT(commandsOf(), ::testing::ElementsAre("1 vs 0", "1 vs 1", "2 vs 2", "3 vs 3", "4 vs 4"));
    const auto* commands = console.commands().find("Run VS Bots");
    ASSERT_NE(commands, nullptr);
    (*commands->front().run)();
    console.destroy();
    // The match's map replaces the main scene, and the page goes with the menu.
    stepUntil([&] { return !component().get(); });
    // The controller must go along with its scene, which is also what takes the page out of the
    // console.
    EXPECT_EQ(controllerOrNull(), nullptr);
    EXPECT_TRUE(commandsOf().empty());
    // "1 vs 0" is the player alone, not a match of bots.
    stepUntil([] {
        // The runner may not exist yet while the map loads, so it is tested before it is asked for
        // a session.
        const auto runner = game::DetrixRunner::Default();
        return runner && runner->hasSession();
    });
    const auto& match = *game::DetrixRunner::Default()->Game().serverGameData();
    EXPECT_EQ(match.userCount(), 1);
    EXPECT_EQ(match.botCount(), 0);
    // The loading screen logs random bots' ratings that lie past the configured rank icons.
    (void)takeErrors();
}

TEST_F(ScreenSetTest, AMatchWhoseViewCannotBeBuiltEndsInTheErrorScreenAndNotOnTheLoadingScreen) {
    game::defineMapScenes();
    (void)loadMainSceneAtTheMainScreen();
    const auto assets = kestrum::Resources::require<game::AssetDataSO>("data/match/assets");
    // The asset is a shared resource that outlives this test, so the binding taken out here is
    // kept and put back below. Without it the match cannot build its view, which is the failure
    // being tested.
    const auto vision = std::exchange(assets->vision, game::Deferred<game::VisionBinding>());
    auto& console = DConsole::instance();
    console.show();
    const auto* commands = console.commands().find("Run VS Bots");
    ASSERT_NE(commands, nullptr);
    (*commands->front().run)();
    console.destroy();
    // Answers false while the match has replaced the menu and there is no controller, so it can be
    // polled through the whole way from the menu into the match and back.
    const auto errorShown = [&] {
        const auto* controller = controllerOrNull();
        return controller && controller->activeScreen().value().isSome() &&
               activeType(*controller) == GameScreenType::Error;
    };
    stepUntil(errorShown);
    // Put back right after the wait and ahead of the checks, so the shared asset is whole again
    // whatever they find.
    assets->vision = vision;
    EXPECT_TRUE(errorShown()) << "the menu's error screen, after a restart";
    EXPECT_FALSE(SceneManager::findScene(game::MapLoadingController::SCENE_NAME)) << "the loading screen is gone";
    EXPECT_TRUE(PendingActionSlot::maybePendingAction().isNone()) << "the error was taken once";
    (void)takeErrors();
}

TEST(MainSceneRulesTest, APauseOfFifteenMinutesIsStillShort) {
    EXPECT_FALSE(MainEntryPoint::isLongPause(0));
    EXPECT_FALSE(MainEntryPoint::isLongPause(15));
    // The argument is in minutes: 15 + 1/60 is fifteen minutes and one second. Exactly 15 still
    // counts as short, so the limit itself belongs to the short side.
    EXPECT_TRUE(MainEntryPoint::isLongPause(15 + 1 / 60.0));
}

} // namespace
} // namespace flow
