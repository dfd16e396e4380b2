/*
 * Drives the game modes popup through clicks and checks its look, the events it pushes and where a
 * choice ends up. The fixture reads config and state from an extended login reply and hands them
 * to GameModesPopup::Init with prefs and a fake friends link. Alone, a choice changes the player's
 * own set and settings; a party leader's choice goes out as a message, and a member's click is
 * answered with a notice. Party tests log in to friends before the popup is made, so it opens
 * already in the party.
 */
#include "menus/modes/game_modes_popup.h"

#include "../../online/records/login_reply.h"
#include "../main/friends_fixture.h"
#include "../support/menu_test.h"
#include "online/friends/out_msg.h"
#include "platform/engine/ui/layout/layout.h"
#include "toolkit/prefs/pref_backend.h"

namespace menus {
namespace {

using Type = ScreenEvents::InformationMessage::Type;
using testing::FakeFriends;

/// The login reply with three more tutorials: harvest from level 1, conquest from 8, payload (given) from 3.
std::string loginWithTutorials() {
    std::string reply = online::fixtures::loginReply();
    const std::string tutorials = R"("gameModeTutorials": {)";
    const auto tutorial = [](std::string_view mode, int level) {
        // Doubled braces come out as single ones, and the trailing comma lets the next entry
        // follow directly.
        return format(R"("{0}": {{"unlocksAt": {1}, "map": "5f000000-0000-4000-8000-000000000003",
            "rewards": {{"softCurrency": 0, "hardCurrency": 0, "skinTokens": 0, "doublers": 0, "researchTokens": 0}},
            "playerBots": [], "enemyBots": []}}, )",
                      mode, level);
    };
    // Reopens the object with the new entries ahead of those already there. If the fixture lost
    // this exact text, find would give npos and replace would throw std::out_of_range. The entries
    // go in with levels 8, 1 and 5, so the sorting test cannot pass on their order here.
    reply.replace(reply.find(tutorials), tutorials.size(),
                  tutorials + tutorial("conquest", 8) + tutorial("harvest", 1) + tutorial("bombing-run", 5));
    return reply;
}

class GameModesPopupTest : public testing::MenuTest {
protected:
    GameModesPopupTest() {
        const auto login = Config::parseJson(loginWithTutorials()).rightOrThrow();
        config = ServerGameConfig::read(login);
        state.setValue(login.get("state", GameState::parser(MMR{1300})));
    }

    // Building Init leaves the popup hidden until show() is called. The session carries the
    // address of config, so the returned object must be gone before the fixture is.
    std::unique_ptr<GameModesPopup::Init> make() {
        const GameModesSession session{state,           level,  tutorialPassed, settings, prefs, FakeFriends::userId(1),
                                       friends.manager, &config};
        auto init = std::make_unique<GameModesPopup::Init>(popup, events, session, tracker, MapGuid());
        EXPECT_FALSE(popup->node().activeSelf());
        init->show();
        return init;
    }

    /// Clicks and reports the texts of what the click pushed.
    std::vector<std::string> clicked(Handle<SceneNode> node) {
        // Clearing first limits the result to this click, whatever earlier steps pushed.
        handled.clear();
        nextFrame();
        click(node);
        return handledTexts();
    }
    static Handle<SceneNode> nodeOf(const auto& component) { return Handle<SceneNode>(&component->node()); }
    static std::string info(Type type) { return format("InformationMessage(type: {0})", type); }
    // Looks at the object of the asked look alone; it does not check that the other two are off.
    bool shows(const Handle<GameModeButton>& button, GameModeButton::State look) const {
        switch (look) {
            case GameModeButton::State::NotSelected: return button->notSelected->activeSelf();
            case GameModeButton::State::Selected: return button->selected->activeSelf();
            case GameModeButton::State::Unlock: return button->unlock->activeSelf();
        }
        return false;
    }

    Handle<GameModesPopup> popup = open<GameModesPopup>("templates/menus/modes/game_modes_popup");
    ServerGameConfig config;
    RxRef<std::shared_ptr<GameState>> state{nullptr, [](const auto&, const auto&) { return false; }};
    // Lies between the unlock levels of harvest (1) and payload (3), so one mode is ready to
    // unlock while the other still shows progress.
    RxRef<Level> level{Level{2}};
    RxRef<bool> tutorialPassed{true};
    RxRef<MatchmakingSettings> settings{MatchmakingSettings{}};
    PrefValStorage prefs{std::make_shared<InMemoryDevicePrefsBackend>()};
    FakeFriends friends;
};

TEST_F(GameModesPopupTest, TheOwnSetKeepsOnlyUnlockedModesAndFallsBackToTheStartingMode) {
    const auto& progress = config.gameProgress;
    const auto passed = TutorialsPassed::Intro | TutorialsPassed::Harvest;
    // Writes with the popup's own key and format, so read() meets what an earlier choice would
    // have left. The list must not be empty, because the result of toNonEmpty is unwrapped at
    // once.
    const auto stored = [&](std::vector<TeamGameMode> modes) {
        const auto set = NonEmpty<>::toNonEmpty(ImmutableHashSet<TeamGameMode>(modes)).get();
        prefs.custom(std::string(GameModesPopup::localSelectedGameModesKey), set, GameModesPopup::Init::modesRW())
            .setValue(set);
    };
    // Builds the preference anew from prefs on each call, as a new session would. Level 9 is past
    // payload's 3 and conquest's 8, so these modes are dropped for their tutorials not being
    // passed, not for the level. The hash set promises no order, hence the sort.
    const auto read = [&] {
        const auto pref = GameModesPopup::Init::createLocalSelectedGameModesRx(progress, passed, Level{9}, prefs);
        auto modes = toVector(pref.value().a());
        std::sort(modes.begin(), modes.end());
        return modes;
    };
    // Nothing stored: the starting mode and every unlocked one.
    EXPECT_EQ(read(), (std::vector{TeamGameMode::Harvest, TeamGameMode::TeamDeathmatch}));
    // Payload drops out and harvest stays; the starting mode is not added while something is left.
    stored({TeamGameMode::Payload, TeamGameMode::Harvest});
    EXPECT_EQ(read(), std::vector{TeamGameMode::Harvest});
    // Neither mode is unlocked, which would leave the set empty, so the starting mode takes its
    // place.
    stored({TeamGameMode::Payload, TeamGameMode::Conquest});
    EXPECT_EQ(read(), std::vector{TeamGameMode::TeamDeathmatch});
    // What was reduced is written back.
    EXPECT_EQ(read(), std::vector{TeamGameMode::TeamDeathmatch});
    // A stored empty set reads as an error and gives the default.
    const std::vector<std::uint8_t> noModes{0, 0, 0, 0};
    const auto empty = GameModesPopup::Init::modesRW().deserialize(ByteSpan(noModes), 0);
    // Ends the test here on a right value, since unsafeGetLeft below needs a left.
    ASSERT_TRUE(empty.isLeft());
    EXPECT_NE(empty.unsafeGetLeft().find(GameModesPopup::emptySetError), std::string::npos);
}

TEST_F(GameModesPopupTest, AloneEachControlPushesItsEventOrChangesTheOwnChoice) {
    const auto init = make();
    // Level 2 (counted from 0): harvest unlockable, payload at 3 and conquest at 8 still far.
    EXPECT_TRUE(shows(popup->hv, GameModeButton::State::Unlock));
    EXPECT_TRUE(popup->pl->progress->activeSelf());
    // Levels are shown counted from 1, so unlock level 3 reads LVL 4. The bar counts the same way:
    // (2 + 1) / (3 + 1) = 0.75.
    EXPECT_EQ(popup->pl->progressText->text(), "LVL 4");
    EXPECT_FLOAT_EQ(popup->pl->progressImage->fillAmount(), 3.f / 4.f);
    EXPECT_TRUE(shows(popup->tdm, GameModeButton::State::Selected));
    EXPECT_FALSE(popup->ctf->node().activeSelf());
    EXPECT_TRUE(init->canUnlockAny.value());
    EXPECT_EQ(init->maxTeamGameModesToSelect.value(), 2); // team deathmatch and the passed bombing run

    // The campaign is chosen by default; the team-modes tab leaves it, the campaign tab comes back to it.
    EXPECT_TRUE(init->campaignSelected.value());
    EXPECT_TRUE(popup->panelCampaign->activeSelf());
    EXPECT_FALSE(popup->tabDeathmatch->node().activeSelf());
    clicked(nodeOf(popup->tabTeamModes));
    EXPECT_FALSE(init->campaignSelected.value());
    EXPECT_TRUE(popup->panelTeamModes->activeSelf());
    EXPECT_TRUE(popup->tabDeathmatch->node().activeSelf());
    struct Case {
        Handle<SceneNode> control;
        std::vector<std::string> pushed;
    };
    // A mode still out of reach ignores the click without a notice, while the deathmatch tab
    // explains why it cannot open for a lone player.
    const std::vector<Case> table{
        {nodeOf(popup->pl), {}},
        {nodeOf(popup->tabDeathmatch), {info(Type::CantOpenDeathmatchSinglePlayer)}},
        {popup->closeButton, {"ScreenEvent+Back"}},
        {popup->overlay, {"ScreenEvent+Back"}},
    };
    // The steps after this loop go on clicking the same popup, although two of these rows push a
    // Back event.
    for (const auto& c : table) EXPECT_EQ(clicked(c.control), c.pushed) << c.control->name();
    // Closed with the playground's tab open, the popup opens next on the choice without it.
    clicked(nodeOf(popup->tabPlayground));
    EXPECT_TRUE(popup->panelPlayground->activeSelf());
    clicked(popup->closeButton);
    EXPECT_FALSE(init->playgroundIsActive.value());
    // Team modes was the tab chosen before the playground was opened, so that is the one that
    // returns.
    EXPECT_TRUE(popup->panelTeamModes->activeSelf());
    const auto unlock = clicked(nodeOf(popup->hv));
    ASSERT_EQ(unlock.size(), 1u);
    // rfind from position 0 tests for a prefix, as the event's text goes on after the mode.
    EXPECT_EQ(unlock[0].rfind("UnlockGameMode(mode: Harvest", 0), 0u) << unlock[0];

    // The own set starts with the starting mode and the passed bombing run; the last one cannot go.
    EXPECT_TRUE(shows(popup->br, GameModeButton::State::Selected));
    // The set goes from team deathmatch and bombing run to bombing run alone. The next click would
    // empty it and is refused with a notice; the one after adds team deathmatch back.
    EXPECT_TRUE(clicked(nodeOf(popup->tdm)).empty());
    EXPECT_FALSE(init->localSelectedGameModesRx.value().a().contains(TeamGameMode::TeamDeathmatch));
    EXPECT_TRUE(shows(popup->tdm, GameModeButton::State::NotSelected));
    EXPECT_EQ(clicked(nodeOf(popup->br)), std::vector{info(Type::CantDeselectAllModes)});
    clicked(nodeOf(popup->tdm));
    EXPECT_TRUE(init->localSelectedGameModesRx.value().a().contains(TeamGameMode::TeamDeathmatch));

    // The ranked switch writes the session's own settings.
    popup->toggleRanked->toggle->setIsOn(true);
    EXPECT_TRUE(settings.value().rankedMode);
    EXPECT_FALSE(popup->toggleTraining->toggle->isOn());

    // The open popup follows this change at once: nothing can be unlocked any more, and the
    // team-modes tab now asks for the starting tutorial instead of switching.
    tutorialPassed.setValue(false);
    EXPECT_FALSE(init->canUnlockAny.value());
    EXPECT_EQ(clicked(nodeOf(popup->tabTeamModes)),
              std::vector<std::string>{"ScreenEvent+LoadStartingTournamentGameModeTutorial"});
}

// The deathmatch tab hides while the campaign is chosen; the tabs under the pointer stay where they were.
TEST_F(GameModesPopupTest, TheTabsKeepTheirPlacesWhenTheDeathmatchTabHides) {
    const auto init = make();
    const auto places = [this] {
        // Forces the layout to be worked out now; otherwise the corners could still be those from
        // before the last click.
        Layout::rebuildNow(*popup->node().getComponent<RectTransform>());
        std::vector<float> lefts;
        for (const auto& tab : {popup->tabTeamModes, popup->tabCampaign, popup->tabPlayground})
            lefts.push_back(tab->node().getComponent<RectTransform>()->worldCorners()[0].x);
        return lefts;
    };
    ASSERT_FALSE(popup->tabDeathmatch->node().activeSelf());
    const auto withCampaign = places();
    clicked(nodeOf(popup->tabTeamModes));
    // Without this the comparison below would prove nothing: the places would also match if the
    // deathmatch tab had never appeared.
    ASSERT_TRUE(popup->tabDeathmatch->node().activeSelf());
    // Compared exactly, so even a slight shift of a tab fails.
    EXPECT_EQ(places(), withCampaign);
    EXPECT_LT(withCampaign[0], withCampaign[1]);
    EXPECT_LT(withCampaign[1], withCampaign[2]);
}

TEST_F(GameModesPopupTest, ModeButtonsAreSortedByTheLevelThatUnlocksThem) {
    const auto init = make();
    const auto& grid = popup->rankedModeOptionsPanel->transform();
    // The panel takes place 0 among the siblings, so button i is expected at i + 1: team
    // deathmatch at 1, conquest at 5.
    EXPECT_EQ(grid.siblingIndex(), 0);
    // Team deathmatch (starting, 0), harvest (1), payload (3), bombing run (5), conquest (8).
    const std::vector<Handle<GameModeButton>> order{popup->tdm, popup->hv, popup->pl, popup->br, popup->cq};
    for (std::size_t i = 0; i < order.size(); ++i) {
        EXPECT_EQ(order[i]->node().transform().siblingIndex(), static_cast<int>(i + 1)) << order[i]->node().name();
    }
}

TEST_F(GameModesPopupTest, AMemberSeesThePartysChoiceAndMayChangeNothing) {
    // The first id is the leader. The session's player is user 1, so {2, 1} makes them a plain
    // member and {1, 2} in the tests below makes them the leader.
    friends.login(FakeFriends::partyJson({2, 1}));
    const auto init = make();
    // At the same level a lone player could unlock harvest; membership alone turns this off.
    EXPECT_FALSE(init->canUnlockAny.value());
    // Locked modes show as unlocked to a member and count as selectable.
    EXPECT_EQ(init->maxTeamGameModesToSelect.value(), 5);
    EXPECT_TRUE(shows(popup->hv, GameModeButton::State::Selected));
    EXPECT_TRUE(popup->panelTeamModes->activeSelf());
    for (const auto& control : {nodeOf(popup->hv), nodeOf(popup->tabDeathmatch), nodeOf(popup->tabTeamModes)}) {
        EXPECT_EQ(clicked(control), std::vector{info(Type::CantChangePartyModesUnlessLeader)}) << control->name();
    }
    EXPECT_EQ(clicked(nodeOf(popup->tabCampaign)), std::vector{info(Type::CantSelectCampaignMultiPlayer)});
    // The switch still takes the clicked position.
    handled.clear();
    // The switch is set directly and not through clicked(), so the clearing and the frame step are
    // repeated by hand.
    nextFrame();
    popup->toggleRanked->toggle->setIsOn(true);
    EXPECT_EQ(handledTexts(), std::vector{info(Type::CantChangePartyModesUnlessLeader)});
    EXPECT_TRUE(popup->toggleRanked->toggle->isOn());
    // The notice comes in place of a request: none of the clicks above sent a change of modes.
    EXPECT_TRUE(friends.link().sentOf<online::OutMsg::SetGameModes>().empty());
}

TEST_F(GameModesPopupTest, TheLeaderChangesThePartysChoiceThroughTheService) {
    friends.login(FakeFriends::partyJson({1, 2}, R"({"type": "team", "modes": ["team-deathmatch", "harvest"]})"));
    const auto init = make();
    EXPECT_FALSE(popup->panelCampaign->activeSelf()); // the stored campaign choice is masked in a party
    clicked(nodeOf(popup->tdm));
    const auto sent = friends.link().sentOf<online::OutMsg::SetGameModes>();
    ASSERT_EQ(sent.size(), 1u);
    // The message carries the whole set that remains, not the mode taken out: {team deathmatch,
    // harvest} less the clicked one is {harvest}.
    const auto& modes = std::get<GameModes::TeamGameModes>(sent[0].gameModes.v).modes.a();
    EXPECT_EQ(toVector(modes), std::vector{TeamGameMode::Harvest});
    // Answered at once: the busy look never shows.
    friends.confirm(sent[0].msgId);
    EXPECT_FALSE(popup->requestPending->activeSelf());

    clicked(nodeOf(popup->tabDeathmatch));
    // The same tab that gives a lone player a notice sends a request for a leader. sentOf counts
    // from the start of the test, so 2 means one new message.
    ASSERT_EQ(friends.link().sentOf<online::OutMsg::SetGameModes>().size(), 2u);
    popup->toggleRanked->toggle->setIsOn(true);
    const auto ranked = friends.link().sentOf<online::OutMsg::SetMatchmakingSettings>();
    ASSERT_EQ(ranked.size(), 1u);
    // In a party the ranked switch goes out as a message and leaves the session's own settings as
    // they were, unlike when playing alone.
    EXPECT_FALSE(settings.value().rankedMode);

    // Leaving the party turns the playground off and gives the choice back to the player.
    clicked(nodeOf(popup->tabPlayground));
    EXPECT_TRUE(init->playgroundIsActive.value());
    // A fresh login message with no party stands for leaving it; the popup stays open and reacts.
    friends.frame(some(FakeFriends::message("login", R"({"friends": [], "maybeParty": null})")));
    EXPECT_FALSE(init->playgroundIsActive.value());
}

TEST_F(GameModesPopupTest, APartyChangeAnsweredLaterThanATenthOfASecondShowsTheBusyLook) {
    friends.login(FakeFriends::partyJson({1, 2}, R"({"type": "team", "modes": ["team-deathmatch", "harvest"]})"));
    const auto init = make();
    clicked(nodeOf(popup->tdm));
    const auto sent = friends.link().sentOf<online::OutMsg::SetGameModes>();
    ASSERT_EQ(sent.size(), 1u);
    // After 0.05 s the wait is under the tenth; 0.06 s more makes 0.11 s and the busy look
    // appears.
    step(1, 0.05f);
    EXPECT_FALSE(popup->requestPending->activeSelf());
    step(1, 0.06f);
    EXPECT_TRUE(popup->requestPending->activeSelf());
    friends.confirm(sent[0].msgId);
    // The answer does not hide the busy look at once. It is still there right after the
    // confirmation and gone after a further 0.11 s.
    EXPECT_TRUE(popup->requestPending->activeSelf());
    step(1, 0.11f);
    EXPECT_FALSE(popup->requestPending->activeSelf());
}

} // namespace
} // namespace menus
