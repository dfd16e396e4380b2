#include "menus/main/main_screen.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "../../online/records/login_reply.h"
#include "../support/layout_faults.h"
#include "../support/main_screen_values.h"
#include "../support/menu_test.h"
#include "friends_fixture.h"
#include "menus/bars/sidebar.h"
#include "online/friends/out_msg.h"
#include "platform/engine/render/assets/atlas.h"
#include "platform/engine/render/assets/sprite.h"
#include "platform/engine/text/rich_text.h"
#include "platform/engine/ui/graphics/image.h"
#include "platform/engine/ui/tools/shown_controls.h"
#include "platform/engine/window/screen.h"
#include "progression/data/assets/game_config_asset.h"
#include "progression/data/database/kestrum_db.h"
#include "support/eventually.h"
#include "toolkit/loading/scene_pictures.h"
#include "toolkit/prefs/pref_backend.h"

namespace menus {
namespace {

using testing::FakeFriends;
using Type = ScreenEvents::SimpleButton::Type;
using MenuLightsTest = testing::MenuTest;
using HomeLayoutTest = testing::MenuTest;

class MainScreenTest : public testing::MenuTest, protected testing::MainScreenValues {
protected:
    MainScreenTest() {
        game::KestrumDB::Init();
        // The menu controller runs an action once its event is let through.
        onHandled = [](const ScreenEventPtr& event) {
            if (const auto* run = dynamic_cast<const ScreenEvents::RunAction*>(event.get())) run->action();
        };
        const auto login = Config::parseJson(online::fixtures::loginReply()).rightOrThrow();
        config = ServerGameConfig::read(login);
        config.discordExclusiveMessage = "";
        state.setValue(login.get("state", GameState::parser(MMR{1300})));
        const auto& game = *GameConfigAsset::instance();
        FakeFriends::character = game.charactersData.characters[0]->guid.asString();
        FakeFriends::weapon = game.weapons.startingWeapons[0]->guid.asString();
        selected.setValue(CharacterDataAsset::Init{game.charactersData.characters[0], nullptr});
    }
    ~MainScreenTest() override { GameNotifications::resetForTests(); }

    std::unique_ptr<MainScreen::Init> make() {
        GameNotifications::platform() = std::make_shared<InMemoryLocalNotifications>();
        modes =
            std::make_unique<GameModesPopup::Init>(modesPopup, events,
                                                   GameModesSession{state, level, tutorialPassed, settings, prefs,
                                                                    FakeFriends::userId(1), friends.manager, &config},
                                                   tracker, MapGuid());
        const auto session = mainScreenSession(state, FakeFriends::userId(1), friends.manager, &config, prefs);
        return std::make_unique<MainScreen::Init>(
            screen, tracker, events, selected, session, *GameConfigAsset::instance(), GameNotifications::instance(),
            progress, matchmaking, canUnlock,
            [this](const MessagePopup::Settings& settings) { popups.push_back(settings); }, *modes, dropDown,
            popupActive, discordShown, modes->campaignSelected, activeScreen);
    }

    std::vector<std::string> clicked(Handle<SceneNode> node) {
        handled.clear();
        nextFrame();
        click(node);
        return handledTexts();
    }
    static bool shown(Handle<SceneNode> node) { return node->activeSelf(); }
    /// The play-area nodes that show, by name.
    std::vector<std::string> playArea() const {
        std::vector<std::string> names;
        for (const auto& node :
             {screen->buttonPlay, screen->readyRequestOutgoing, screen->buttonReady, screen->buttonCancelReady,
              screen->buttonGameModes, screen->buttonCancelMatchmaking, screen->matchStartingIndicator,
              screen->buttonLeaveParty, screen->leavingPartyIndicator}) {
            if (node->activeSelf()) names.push_back(node->name());
        }
        return names;
    }
    static MatchmakingState searching() {
        return MatchmakingState{0, MatchmakingCase::Any{MatchmakingCase::PingGathering{}}};
    }

    Handle<MainScreen> screen = open<MainScreen>("templates/menus/main/main_screen");
    Handle<GameModesPopup> modesPopup = open<GameModesPopup>("templates/menus/modes/game_modes_popup");
    std::unique_ptr<GameModesPopup::Init> modes;
    ServerGameConfig config;
    FakeFriends friends;
    PrefValStorage prefs{std::make_shared<InMemoryDevicePrefsBackend>()};
    RxRef<std::shared_ptr<GameState>> state{nullptr, [](const auto&, const auto&) { return false; }};
    RxRef<CharacterDataAsset::Init> selected{CharacterDataAsset::Init{}};
    RxRef<bool> tutorialPassed{true}, canUnlock{false}, dropDown{false}, popupActive{false}, discordShown{false};
    RxRef<MatchmakingSettings> settings{MatchmakingSettings{}};
    RxRef<Option<MainScreen::Init::ProgressTime>> progress{None};
    RxRef<Option<MatchmakingState>> matchmaking{None};
    RxRef<Option<GameScreenType>> activeScreen{some(GameScreenType::Main)};
    std::vector<MessagePopup::Settings> popups;
};

TEST_F(MainScreenTest, EachControlPushesItsEvent) {
    const auto init = make();
    EXPECT_TRUE(newConcept.value());
    // The pool, and its refill an hour.
    EXPECT_EQ(screen->tokenPoolDisplay->poolText->text(), "<color=#ffffff>3</color>/10");
    EXPECT_EQ(screen->tokenPoolDisplay->rateText->text(), "+6 tokens/h");
    pool.setValue(ChestKeys{4});
    EXPECT_EQ(screen->tokenPoolDisplay->poolText->text(), "<color=#ffffff>4</color>/10");
    const std::vector<std::pair<Handle<SceneNode>, Type>> simple{
        {screen->buttonCustomize, Type::CustomizeCharacter}, {screen->buttonSwitch, Type::SwitchCharacter},
        {screen->buttonMyCharacter, Type::SwitchCharacter},  {screen->buttonSignOut, Type::SignOut},
        {screen->buttonGameModes, Type::GameModes},          {screen->clickZoneBelowPlayButton, Type::GameModes},
        {screen->buttonUpgrades, Type::CharacterUpgrades},   {screen->buttonReplays, Type::Replays}};
    for (const auto& [node, type] : simple) {
        handled.clear();
        nextFrame();
        click(node);
        ASSERT_EQ(handled.size(), 1u) << node->name();
        EXPECT_EQ(dynamic_cast<const ScreenEvents::SimpleButton&>(*handled[0]).type, type) << node->name();
    }
    EXPECT_EQ(clicked(screen->clickZonePoolTokens), std::vector<std::string>{"InformationMessage(type: PoolTokens)"});
    // The campaign is chosen at first: play carries the chosen stage; without it, none.
    EXPECT_EQ(clicked(screen->buttonPlay),
              std::vector<std::string>{"StartGame(campaignStage: Some(CampaignStage(s: 2)))"});
    modes->deselectCampaignAndPlayground();
    EXPECT_EQ(clicked(screen->buttonPlay), std::vector<std::string>{"StartGame(campaignStage: None)"});
    matchmaking.setValue(some(searching()));
    handled.clear();
    nextFrame();
    click(screen->buttonCancelMatchmaking);
    ASSERT_EQ(handled.size(), 1u);
    EXPECT_EQ(dynamic_cast<const ScreenEvents::SimpleButton&>(*handled[0]).type, Type::CancelMatchmaking);
}

TEST_F(MainScreenTest, ThePlayAreaFollowsThePartyTheReadyRequestAndMatchmaking) {
    const auto init = make();
    using Names = std::vector<std::string>;
    EXPECT_EQ(playArea(), (Names{"Play", "GameModes"}));
    matchmaking.setValue(some(searching()));
    EXPECT_EQ(playArea(), Names{"Cancel"});
    matchmaking.setValue(
        some(MatchmakingState{0, MatchmakingCase::Any{MatchmakingCase::IMatched{MatchmakingCase::MatchedOffline{}}}}));
    EXPECT_EQ(playArea(), Names{"MatchFound"});
    matchmaking.setValue(None);

    friends.login(FakeFriends::partyJson({2, 1}));
    EXPECT_EQ(playArea(), (Names{"Ready", "GameModes", "Leave"}));
    EXPECT_FALSE(shown(screen->buttonReplays));
    // Ready runs its action once the stream lets the event through; the waiting look stands in until the answer.
    clicked(screen->buttonReady);
    EXPECT_TRUE(init->readyPendingRx.value());
    EXPECT_EQ(playArea(), (Names{"Waiting", "GameModes", "Leave"}));
    const auto ready = friends.link().sentOf<online::OutMsg::SetReady>();
    ASSERT_EQ(ready.size(), 1u);
    friends.confirm(ready[0].msgId);
    EXPECT_EQ(playArea(), (Names{"NotReady", "GameModes", "Leave"}));
    // In a party a matchmaking state never offers the cancel button.
    matchmaking.setValue(some(searching()));
    EXPECT_EQ(playArea(), (Names{"NotReady", "Leave"}));
    matchmaking.setValue(None);
    clicked(screen->buttonCancelReady);
    EXPECT_EQ(friends.link().sentOf<online::OutMsg::SetNotReady>().size(), 1u);
    EXPECT_EQ(playArea(), (Names{"Waiting", "GameModes", "Leave"}));
}

TEST_F(MainScreenTest, ReadyWithoutTheRelaysRegionsTellsThePlayerThatTheRelayCannotBeReached) {
    regionPings = RegionPingsManager::Result::Left({"Connecting to name server failed: Refused"});
    const auto init = make();
    friends.login(FakeFriends::partyJson({2, 1}));
    for (int press = 1; press <= 2; ++press) {
        clicked(screen->buttonReady);
        ASSERT_EQ(popups.size(), std::size_t(press)) << "press " << press << " is told";
        EXPECT_EQ(popups.back(), MessagePopup::Settings::relayUnreachable);
        // The press can be made again: nothing waits for an answer that never comes.
        EXPECT_FALSE(init->readyPendingRx.value());
        EXPECT_EQ(playArea(), (std::vector<std::string>{"Ready", "GameModes", "Leave"}));
    }
    EXPECT_THAT(friends.link().sentOf<online::OutMsg::SetReady>(), ::testing::IsEmpty());
}

TEST_F(MainScreenTest, LeavingThePartyAsksFirstAndShowsTheWaitingLookUntilTheAnswer) {
    FakeFriends::character = GameConfigAsset::instance()->charactersData.characters[0]->guid.asString();
    friends.login(
        FakeFriends::partyJson({2, 1}, R"({"type": "team", "modes": ["harvest"]})", false, false, "<b>p{0}</b>"));
    const auto init = make();
    // The stored campaign choice is still on, but a party keeps its places in view.
    EXPECT_TRUE(modes->campaignSelected.value());
    EXPECT_TRUE(screen->characterOnLeft->node().activeSelf());
    EXPECT_FALSE(screen->stageSelector->node().activeSelf());
    // Its game-modes label counts the party's team modes.
    EXPECT_EQ(screen->gameModesButtonText->text(), format("MODES 1/{0}", modes->maxTeamGameModesToSelect.value()));
    // A party of two: the other member on the right, free seats left and far right.
    EXPECT_TRUE(shown(screen->characterOnRight->node().find("Occupied")));
    EXPECT_TRUE(shown(screen->characterOnLeft->addButton));
    EXPECT_TRUE(shown(screen->characterOnFarRight->addButton));
    EXPECT_FALSE(shown(screen->characterOnRight->addButton));
    // A member's name shows as typed: its label reads no markup.
    const Text& name = screen->characterOnRight->levelIndicators[0]->bar().text();
    EXPECT_EQ(name.text(), "<b>p2</b>");
    EXPECT_FALSE(name.richText());

    click(screen->buttonLeaveParty);
    ASSERT_EQ(popups.size(), 1u);
    EXPECT_EQ(popups[0].message, "Are you sure you want to leave the party?");
    EXPECT_EQ(popups[0].confirmButton.get().text, "Leave party");
    EXPECT_TRUE(popups[0].secondButton.isNone());
    popups[0].confirmButton.get().onClick();
    EXPECT_EQ(playArea(), (std::vector<std::string>{"Ready", "GameModes", "Leaving"}));
    const auto leave = friends.link().sentOf<online::OutMsg::LeaveParty>();
    ASSERT_EQ(leave.size(), 1u);
    friends.confirm(leave[0].msgId);
    EXPECT_FALSE(init->leavingPartyRx.value());
}

TEST_F(MainScreenTest, ThePartySettingsOfTheChatPanelAndAFullPartyClosingTheInvitePopup) {
    const auto init = make();
    init->searchForPartyClicked();
    ASSERT_EQ(popups.size(), 1u);
    EXPECT_EQ(popups[0], MessagePopup::Settings::temporaryConnectionFailure);

    friends.login();
    init->searchForPartyClicked();
    EXPECT_EQ(friends.link().sentOf<online::OutMsg::SearchingForOpenParty>().size(), 1u);
    EXPECT_TRUE(init->searchForPartyRequestOngoing.value());
    // Out of a party the switch is not offered: a click logs and sends nothing.
    init->publicPartyClicked();
    EXPECT_TRUE(friends.link().sentOf<online::OutMsg::SetOpenParty>().empty());
    EXPECT_EQ(takeErrors().size(), 1u);

    // A member may not open the party; its leader may.
    friends.login(FakeFriends::partyJson({2, 1}));
    init->publicPartyClicked();
    ASSERT_EQ(popups.size(), 2u);
    EXPECT_EQ(popups[1].message, "Only party leader can change party settings");
    friends.login(FakeFriends::partyJson({1, 2}));
    init->publicPartyClicked();
    const auto open = friends.link().sentOf<online::OutMsg::SetOpenParty>();
    ASSERT_EQ(open.size(), 1u);
    EXPECT_TRUE(bool(open[0].openParty));
    EXPECT_TRUE(init->publicPartyRequestOngoing.value());
    friends.confirm(open[0].msgId);
    EXPECT_FALSE(init->publicPartyRequestOngoing.value());

    init->openInvitePopup();
    EXPECT_TRUE(init->maybeInviteToPartyPopup);
    friends.login(FakeFriends::partyJson({1, 2, 3, 4}));
    EXPECT_FALSE(init->maybeInviteToPartyPopup);
    EXPECT_FALSE(shown(Handle<SceneNode>(&screen->inviteToPartyPopup->node())));
}

TEST_F(MainScreenTest, ASearchGoingOnIsStoppedUnmeasuredAndAFailedMeasurementEndsTheWait) {
    const auto init = make();
    friends.login();
    init->searchForPartyClicked();
    const auto search = friends.link().sentOf<online::OutMsg::SearchingForOpenParty>();
    ASSERT_EQ(search.size(), 1u);
    friends.frame(some(FakeFriends::message(
        "msg-conf-s", format(R"({{"msgId": "{0}", "success": true}})", search[0].msgId.asString()))));
    EXPECT_FALSE(init->searchForPartyRequestOngoing.value());
    EXPECT_TRUE(init->searchingForParty.value());

    // Searching, a click stops the search: a measurement now would fail and tell the player.
    regionPings = RegionPingsManager::Result::Left({"Connecting to name server failed: Refused"});
    init->searchForPartyClicked();
    const auto stop = friends.link().sentOf<online::OutMsg::SetOpenParty>();
    ASSERT_EQ(stop.size(), 1u);
    EXPECT_FALSE(bool(stop[0].openParty));
    EXPECT_TRUE(popups.empty());
    EXPECT_TRUE(init->searchForPartyRequestOngoing.value());
    friends.confirm(stop[0].msgId);
    EXPECT_FALSE(init->searchForPartyRequestOngoing.value());
    EXPECT_FALSE(init->searchingForParty.value());

    // Not searching, the failed measurement is told and the waiting look ends at once.
    init->searchForPartyClicked();
    ASSERT_EQ(popups.size(), 1u);
    EXPECT_EQ(popups[0], MessagePopup::Settings::temporaryConnectionFailure);
    EXPECT_FALSE(init->searchForPartyRequestOngoing.value());
    EXPECT_EQ(friends.link().sentOf<online::OutMsg::SearchingForOpenParty>().size(), 1u);
}

const std::string sampleCharacter = "1c000000-0000-4000-8000-000000000001",
                  sampleItem = "4d000000-0000-4000-8000-000000000001";

// Alone, the own place shows the selected character with the skin parts it wears and the player's level.
TEST_F(MainScreenTest, AloneTheOwnPlaceFollowsTheSelectedCharacterItsSkinAndTheLevel) {
    const auto& characters = GameConfigAsset::instance()->charactersData.characters;
    // The first character wears one of its own items in place of the sample login's.
    const QGuid item = characters[0]->animationsBindingTemplate->items.at(0).guid;
    std::string reply = online::fixtures::loginReply();
    for (const auto& [from, to] :
         {std::pair{sampleCharacter, characters[0]->guid.asString()}, std::pair{sampleItem, item.asString()}}) {
        for (auto at = reply.find(from); at != std::string::npos; at = reply.find(from))
            reply.replace(at, from.size(), to);
    }
    state.setValue(Config::parseJson(reply).rightOrThrow().get("state", GameState::parser(MMR{1300})));
    const auto init = make();
    const auto own = [&] { return init->mainPlayerNotInPartySomeRx.value().get(); };
    const Text& label = screen->mainCharacter->levelIndicators[0]->text();
    EXPECT_EQ(label.text(), "LVL 3");
    EXPECT_EQ(own().characterDataAsset, characters[0]);
    EXPECT_EQ(std::vector<QGuid>(own().skinParts.begin(), own().skinParts.end()), std::vector<QGuid>{item});
    EXPECT_TRUE(own().maybePartyData.isNone());
    EXPECT_TRUE(shown(screen->mainCharacter->node().find("Occupied")));
    EXPECT_FALSE(shown(screen->characterOnRight->node().find("Occupied")));
    level.setValue(Level{4});
    EXPECT_EQ(label.text(), "LVL 5");
    selected.setValue(CharacterDataAsset::Init{characters[1], nullptr});
    EXPECT_EQ(own().characterDataAsset, characters[1]);
    EXPECT_TRUE(own().skinParts.empty());
}

// With three, the leader stands on the right and the third member on the left; the far right is free.
TEST_F(MainScreenTest, APartyOfThreeFillsTheLeftSeatBeforeTheFarRight) {
    friends.login(FakeFriends::partyJson({2, 1, 3}));
    const auto init = make();
    const auto nameOn = [](const Handle<CharacterPanel>& panel) {
        return shown(panel->node().find("Occupied")) ? panel->levelIndicators[0]->bar().text().text() : "";
    };
    EXPECT_EQ(nameOn(screen->characterOnRight), "p2");
    EXPECT_EQ(nameOn(screen->characterOnLeft), "p3");
    EXPECT_FALSE(shown(screen->characterOnLeft->addButton));
    EXPECT_EQ(nameOn(screen->characterOnFarRight), "");
    EXPECT_TRUE(shown(screen->characterOnFarRight->addButton));
}

// Below its tabs, and in a party below its open-party switch too, the corner's chat shows two messages whole, each
// with its sender.
TEST_F(MainScreenTest, TheChatCornerShowsTwoWholeMessagesWithTheirSenders) {
    const auto panel = screen->chatPanel;
    for (const bool party : {false, true}) {
        SCOPED_TRACE(party ? "party" : "global");
        panel->globalChatContents->setActive(!party);
        panel->partyTabContents->setActive(party);
        panel->partyChat->node().setActive(party);
        panel->publicPartyButton->setActive(party);
        const auto view = party ? panel->partyChat : panel->globalChat;
        Chat::Init chat(view);
        chat.addChatMessage("Birch", "ready when you are", false, true);
        chat.addChatMessage("Tin", "gg everyone", false, true);
        chat.updateLayouts();
        step(2);
        const auto* lines = view->scrollRect->node().getComponent<RectTransform>().get();
        EXPECT_LE(view->messagesContainer->rect().height, lines->rect().height);
    }
}

// Alone and in a party, with each tab of the chat corner open, at every shape of window the screen shows the
// controls that it shows at the designed size, and no two of them overlap: the corner's tabs, field, switches and
// buttons keep clear of the party's places and the character's buttons. The screen stands in a canvas scaled as the
// main scene's menu is, at least the designed size both ways.
TEST_F(MainScreenTest, EveryTabOfTheChatCornerKeepsClearOfThePartyAtEveryShapeOfWindow) {
    const auto canvas = spawn("Canvas: \nCanvasScaler: {referenceResolution: [1920, 1080]}");
    // Made inside it, since a canvas of the screen's own finds the canvas it lies in as it wakes.
    screen->node().setActive(false);
    screen = instantiate(Resources::require<SceneNode>("templates/menus/main/main_screen"), canvas)
                 ->getComponent<MainScreen>();
    const auto init = make();
    init->onEnter();
    const auto panel = screen->chatPanel;
    const auto tab = [](Handle<ScreenTab> tab) { return Handle<SceneNode>(&tab->node()); };
    const std::pair<std::string, std::vector<Handle<SceneNode>>> cases[]{
        {"null", {tab(panel->globalChatTab), tab(panel->partySettingsTab)}},
        {FakeFriends::partyJson({1, 2}), {tab(panel->globalChatTab), tab(panel->partyChatTab)}},
        {FakeFriends::partyJson({1, 2, 3, 4}), {tab(panel->partyChatTab)}}};
    const std::string root = canvas->name() + "/" + screen->node().name();
    for (const auto& [party, tabs] : cases) {
        friends.login(party);
        for (const auto& open : tabs) {
            nextFrame();
            click(open);
            std::vector<std::string> designed;
            for (const auto& [width, height] : testing::windowShapes) {
                SCOPED_TRACE(::testing::Message() << party << ", " << open->name() << ", " << width << "x" << height);
                Screen::setWindowSize(width, height);
                step(3);
                const auto controls = shownControls();
                if (designed.empty()) {
                    designed = testing::pathsOf(controls);
                    for (const auto name : {"Buttons/Customize", "Buttons/Switch", "Buttons/Upgrades"})
                        EXPECT_THAT(designed, ::testing::Contains(root + "/Stage/Main/" + name));
                }
                EXPECT_THAT(testing::layoutFaults(controls, root, designed), ::testing::IsEmpty());
            }
        }
    }
    Screen::setWindowSize(1280, 720);
}

TEST_F(MainScreenTest, TheMissionsBarShowsThePlayersQuestsAndStartsCollapsedOnEveryEntry) {
    // Easy and hard were claimed, medium is at 5 of 20.
    const auto init = make();
    const Handle<SceneNode> bar = &screen->missionsBar->node();
    const auto shownAt = [&](std::string_view path) { return bar->find(path)->activeInHierarchy(); };
    EXPECT_FALSE(shownAt("Bar/Row/Easy/Bar"));
    EXPECT_TRUE(shownAt("Bar/Row/Medium/Bar"));
    EXPECT_FALSE(shownAt("Bar/Row/Medium/RedDot/Exclamation"));
    EXPECT_EQ(bar->find("Panel/Items/Medium/Progress/Label")->getComponent<Text>()->text(), "5/20");
    EXPECT_EQ(bar->find("Panel/Items/Medium/Reward/Amount")->getComponent<Text>()->text(), "150");
    // The bar follows the player's state: medium done, its reward can be claimed.
    auto& medium = state.value()->user()->dailyQuests.medium;
    medium = medium.withProgress(some(qel::replays::daily_quests::QuestProgress{20}));
    const auto edited = state.value();
    state.setValue(edited);
    EXPECT_TRUE(shownAt("Bar/Row/Medium/RedDot/Exclamation"));
    EXPECT_TRUE(bar->find("Panel/Items/Medium/Collect")->activeSelf());

    // The drop-down menu hides it; an entry brings it back collapsed, also from extended.
    dropDown.setValue(true);
    EXPECT_EQ(screen->missionsBar->editorState(), MissionsBar::ExtendStates::Hidden);
    dropDown.setValue(false);
    click(bar->find("Bar"));
    EXPECT_TRUE(screen->missionsBar->extended().value());
    step(30);
    EXPECT_TRUE(shownAt("Panel"));
    init->onEnter();
    EXPECT_EQ(screen->missionsBar->editorState(), MissionsBar::ExtendStates::Collapsed);
    step(30);
    EXPECT_FALSE(shownAt("Panel"));
    EXPECT_FLOAT_EQ(bar->find("Bar")->getComponent<CanvasGroup>()->alpha(), 1);
}

TEST_F(MainScreenTest, BackClosesTheInvitePopupThenTheMissionsBarThenAsksToLeave) {
    auto init = make();
    modes->deselectCampaignAndPlayground();
    const Handle<SceneNode> popup = &screen->inviteToPartyPopup->node();
    click(Handle<SceneNode>(&screen->missionsBar->bar->node()));
    click(screen->characterOnLeft->addButton);
    EXPECT_TRUE(shown(popup));
    handled.clear();
    EXPECT_TRUE(init->handleBack());
    EXPECT_FALSE(shown(popup));
    EXPECT_TRUE(screen->missionsBar->extended().value());
    EXPECT_TRUE(init->handleBack());
    EXPECT_FALSE(screen->missionsBar->extended().value());
    EXPECT_TRUE(handled.empty());
    nextFrame();
    EXPECT_TRUE(init->handleBack());
    ASSERT_EQ(handled.size(), 1u);
    EXPECT_EQ(dynamic_cast<const ScreenEvents::SimpleButton&>(*handled[0]).type, Type::PowerOff);

    // On a phone a back press with the bar collapsed does nothing, and is still consumed.
    tracker.Dispose();
    standalone = false;
    handled.clear();
    init = make();
    nextFrame();
    EXPECT_TRUE(init->handleBack());
    EXPECT_TRUE(handled.empty());
}

TEST_F(MainScreenTest, TheGameModeTextsAndThePlayTutorial) {
    struct Case {
        IGameModes modes;
        std::int32_t max;
        bool campaign, ranked, rankedEnabled;
        std::string count, category;
    };
    const auto team = [](std::vector<TeamGameMode> m) {
        return IGameModes{GameModes::TeamGameModes{NonEmpty<>::toNonEmpty(ImmutableHashSet<TeamGameMode>(m)).get()}};
    };
    const IGameModes two = team({TeamGameMode::Harvest, TeamGameMode::Payload});
    for (const auto& c :
         std::vector<Case>{{two, 3, false, true, true, "2/3", "Ranked"},
                           {two, 2, false, false, true, "", "Training"},
                           {two, 3, true, false, false, "", ""},
                           {IGameModes{GameModes::Deathmatch{}}, 3, false, false, false, "", "Deathmatch"}}) {
        EXPECT_EQ(MainScreen::Init::gameModesCount(c.modes, c.max, c.campaign), c.count);
        EXPECT_EQ(MainScreen::Init::gameModeCategory(c.modes, c.ranked, c.rankedEnabled), c.category);
    }

    // With a chat server message, the tutorial waits for the invitation to be shown and closed.
    config.discordExclusiveMessage = " Join us ";
    state.value()->user()->nickname = some(std::string("me"));
    const auto init = make();
    EXPECT_EQ(screen->gameModesButtonText->text(), "MODES ");
    playTutorialShouldStart.setValue(true);
    EXPECT_FALSE(shown(Handle<SceneNode>(&screen->playButtonTutorial->node())));
    popupActive.setValue(true);
    discordShown.setValue(true);
    EXPECT_FALSE(shown(Handle<SceneNode>(&screen->playButtonTutorial->node())));
    popupActive.setValue(false);
    EXPECT_TRUE(shown(Handle<SceneNode>(&screen->playButtonTutorial->node())));
    click(Handle<SceneNode>(&screen->playButtonTutorial->clickReceiver->node()));
    EXPECT_EQ(handledTexts(), std::vector<std::string>{"StartGame(campaignStage: Some(CampaignStage(s: 2)))"});
    EXPECT_EQ(activeTutorial.value(), some(UiTutorial(FirstTimePlayTutorial{FirstTimePlayTutorial::State::Finished})));
}

// A press that a tutorial highlight holds back is answered by the highlight's hint, which covers no control of the
// home screen or of the two bars at any window size: that of the play button before the first Play, with the stage
// selector over it, and those of the side bar's tabs.
TEST_F(HomeLayoutTest, TheHintsOfAHeldBackPressCoverNoControl) {
    const auto canvas = spawn("Canvas: \nCanvasScaler: {referenceResolution: [1920, 1080]}");
    const auto home = instantiate(Resources::require<SceneNode>("templates/menus/main/home_preview"), canvas);
    const auto screen = home->find("Screen")->getComponent<MainScreen>();
    const auto bar = home->find("SideBar")->getComponent<Sidebar>();
    screen->onCampaign.apply(true);
    // The drop-down menu is closed, as it is until its button is pressed.
    home->find("TopBar/Menu")->setActive(false);
    const Handle<UiTutorialClickButton> highlights[]{screen->playButtonTutorial, bar->goToArmoryTutorial,
                                                     bar->goToWheelOfFortuneTutorial};
    for (const auto& highlight : highlights) highlight->node().setActive(true);
    const auto overlap = [](const WindowRect& a, const WindowRect& b) {
        return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height;
    };
    for (const auto& [width, height] :
         std::vector<std::pair<int, int>>{{800, 600}, {1024, 768}, {1280, 720}, {1600, 900}, {1920, 1080}}) {
        SCOPED_TRACE(::testing::Message() << width << "x" << height);
        Screen::setWindowSize(width, height);
        // The controls as they show without the hints, since a hint over a control's middle hides it from a press.
        for (const auto& highlight : highlights) highlight->refusedHint->setActive(false);
        step(3);
        const auto controls = shownControls();
        ASSERT_THAT(controls, ::testing::Not(::testing::IsEmpty()));
        for (const auto& highlight : highlights) highlight->showRefusedHint();
        step(1);
        for (const auto& highlight : highlights) {
            ASSERT_TRUE(highlight->refusedHintShows());
            const auto hint = windowRectOf(*RectTransform::of(*highlight->refusedHint));
            for (const auto& control : controls)
                EXPECT_FALSE(overlap(hint, control.rect))
                    << highlight->node().parent()->name() << "'s hint over " << control.path;
        }
    }
    Screen::setWindowSize(1280, 720);
}

// A picture is made at one scale for both its sides, at about the area it shows, and the main scene's load makes those
// that it shows before it is activated, at a guess of their size. The round light stretched behind the party was made
// 1024 by 1024, a texture of 4 MB, for a light of 1000 by 600 pixels at 1280x720, and the lit popups' lights hidden in
// the scene were guessed that large too. The soft lights of a screen's middle and of a lit panel share one picture of
// their shape.
TEST_F(MenuLightsTest, TheMenusSoftLightsLoadedInStepsShareOnePictureMadeAtTheSizeItShows) {
    Screen::setWindowSize(1280, 720);
    Resources::addFile("scenes/lit", R"(
children:
  Menu:
    Canvas:
    CanvasScaler: {referenceResolution: [1920, 1080]}
    children:
      Main: {extends: templates/menus/main/main_screen}
      Popup: {extends: templates/menus/shared/panel_lit, size: [1100, 560]}
  Login: {extends: templates/flow/login}
)");
    // The pictures that the scenes gone before let go first, and an empty atlas.
    step(3);
    Atlas::clear();
    const auto loading =
        SceneManager::loadSceneAsync("lit", SceneManager::Preparation(), ScenePictures::shownInSteps(0));
    loading->allowSceneActivation = false;
    // Its large pictures are rasterised on workers.
    ASSERT_TRUE(support::eventually([&] {
        step();
        return loading->progress() >= 0.9f;
    }));
    std::vector<const Texture*> made;
    for (const auto& image : findAllObjects<Image>()) {
        if (const auto sprite = image->sprite(); sprite && sprite->name().starts_with("glow"))
            sprite->addMadeTextures(made);
    }
    std::ranges::sort(made);
    made.erase(std::ranges::unique(made).begin(), made.end());
    std::int64_t ownPixels = 0;
    for (const auto* texture : made) {
        if (!Atlas::isPage(texture)) ownPixels += std::int64_t{texture->width()} * texture->height();
    }
    EXPECT_EQ(ownPixels, 1000 * 600);
    loading->allowSceneActivation = true;
    step();
}

// What the player sees stays: the wide light is the round one stretched to 5:3, to within the rounding of a level.
TEST_F(MenuLightsTest, TheWideLightIsTheRoundOneStretchedToItsShape) {
    const Texture round(Bitmap::rasterizeSvg(Resources::readFile("art/ui/glow.svg"), 1024, 1024));
    const Texture wide(Bitmap::rasterizeSvg(Resources::readFile("art/ui/glow_wide.svg"), 1000, 600));
    float most = 0;
    for (int y = 0; y < 600; y += 3) {
        for (int x = 0; x < 1000; x += 3) {
            const float u = (x + 0.5f) / 1000, v = (y + 0.5f) / 600;
            most = std::max(most, std::abs(round.getPixelBilinear(u, v).a - wide.getPixelBilinear(u, v).a));
        }
    }
    EXPECT_LE(most, 2.5f / 255);
}

} // namespace
} // namespace menus
