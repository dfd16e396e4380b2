/*
 * Checks the bar across the top of the menus: what it shows for a game state, a rating and a
 * screen, and which events its controls push. The fixture fills state from a canned login reply
 * before a test can call make(), which hands the reactive members to a TopBar::Init; from then on
 * a test sets a member or clicks, and reads the nodes or the events in handled. setInbox changes
 * the game state in place and then sets it again to tell the listeners.
 */
#include "menus/bars/top_bar.h"

#include "../../online/records/login_reply.h"
#include "../support/menu_test.h"
#include "online/records/state/game_state.h"
#include "progression/data/assets/game_config_asset.h"

namespace menus {
namespace {

class TopBarTest : public testing::MenuTest {
protected:
    // rightOrThrow ends the test here when the reply doesn't parse, and the state is set before
    // make() can read it. The parser gets the same 1300 as the mmr member.
    TopBarTest() {
        const auto login = Config::parseJson(fixtures::loginReply()).rightOrThrow();
        state.setValue(login.get("state", GameState::parser(MMR{1300})));
    }

    std::unique_ptr<TopBar::Init> make() {
        const TopBarSession session{state, nickname, discriminator, level, mmr, false};
        return std::make_unique<TopBar::Init>(bar, tracker, screen, events, session, extended, ranks,
                                              *game::GameConfigAsset::instance(), screenChanges);
    }

    void setInbox(std::size_t count) {
        std::vector<InboxMessage> messages;
        for (std::size_t i = 0; i < count; ++i) {
            messages.push_back(InboxMessage{{QGuid::random()},
                                            UnixTime(1000 + static_cast<std::int64_t>(i)),
                                            std::make_shared<InboxMessagePayload::UnclaimedDailyQuestReward>(1)});
        }
        state.value()->inboxMessages().setList(ImmutableList<InboxMessage>(messages));
        const auto current = state.value();
        // The pointer is the same as before, but the messages behind it have changed. The
        // comparison given to state always returns false, so even the same pointer counts as new
        // and is sent on to the listeners.
        state.setValue(current);
    }

    Handle<TopBar> bar = open<TopBar>("templates/menus/bars/top_bar");
    RxRef<std::shared_ptr<GameState>> state{nullptr, [](const auto&, const auto&) { return false; }};
    RxRef<std::string> nickname{"<b>Ann</b>"}, discriminator{"1234"};
    RxRef<Level> level{Level{6}};
    RxRef<MMR> mmr{MMR{1300}};
    RxRef<GameScreenType> screen{GameScreenType::Main};
    RxRef<bool> extended{false};
    // Rank 0 covers 0 to 999 and rank 1 covers 1000 to 1999, so the starting 1300 gives rank 1 and
    // 500 gives rank 0.
    MMRRankTable ranks{ImmutableList<URange>(std::vector{URange(0, 999), URange(1000, 1999)})};
    Subject<Unit> screenChanges;
};

TEST_F(TopBarTest, EachControlPushesItsEvent) {
    const auto init = make();
    const std::vector<std::pair<Handle<SceneNode>, std::string>> table{
        {Handle<SceneNode>(&bar->clickSoftCurrency->node()), "GoToShop(scrollTo: SoftCurrency)"},
        {Handle<SceneNode>(&bar->clickHardCurrency->node()), "GoToShop(scrollTo: HardCurrency)"},
        {Handle<SceneNode>(&bar->clickDoublers->node()), "GoToShop(scrollTo: Doublers)"},
        {Handle<SceneNode>(&bar->clickResearchTokens->node()), "GoToShop(scrollTo: ResearchTokens)"},
        {Handle<SceneNode>(&bar->clickSkinTokens->node()), "GoToShop(scrollTo: SkinTokens)"},
    };
    for (const auto& [node, expected] : table) {
        handled.clear();
        nextFrame();
        click(node);
        ASSERT_EQ(handled.size(), 1u) << expected;
        EXPECT_EQ(screenEventText(*handled[0]), expected);
    }
    handled.clear();
    nextFrame();
    click(bar->discordClickZone);
    ASSERT_EQ(handled.size(), 1u);
    EXPECT_EQ(dynamic_cast<const ScreenEvents::SimpleButton&>(*handled[0]).type,
              ScreenEvents::SimpleButton::Type::Discord);
    // The player's rank, name and level open the level rewards.
    ASSERT_TRUE(bar->clickPlayer);
    handled.clear();
    nextFrame();
    click(Handle<SceneNode>(&bar->clickPlayer->node()));
    ASSERT_EQ(handled.size(), 1u);
    EXPECT_EQ(dynamic_cast<const ScreenEvents::SimpleButton&>(*handled[0]).type,
              ScreenEvents::SimpleButton::Type::LevelRewards);
    // The back button is off on the main screen, so another screen has to be open before it's
    // clicked.
    screen.setValue(GameScreenType::Settings);
    handled.clear();
    nextFrame();
    click(bar->backButton);
    ASSERT_EQ(handled.size(), 1u);
    EXPECT_EQ(handled[0], ScreenEvents::Back::instance);
}

TEST_F(TopBarTest, ImportantScreensHideTheBarOrMuteTheShortcuts) {
    const auto init = make();
    screen.setValue(GameScreenType::MatchRewards);
    EXPECT_FALSE(bar->topBar->activeSelf());
    // Rewards keeps the bar in view but the shortcut pushes nothing, whereas MatchRewards above
    // hides the bar as a whole.
    screen.setValue(GameScreenType::Rewards);
    EXPECT_TRUE(bar->topBar->activeSelf());
    click(Handle<SceneNode>(&bar->clickSoftCurrency->node()));
    EXPECT_TRUE(handled.empty());
    for (const auto type : {GameScreenType::Main, GameScreenType::Armory, GameScreenType::Shop, GameScreenType::Social,
                            GameScreenType::SpinWheel}) {
        screen.setValue(type);
        EXPECT_FALSE(bar->backButton->activeSelf());
        EXPECT_EQ(bar->discordPanel->activeSelf(), type == GameScreenType::Main);
    }
    for (const auto type :
         {GameScreenType::Settings, GameScreenType::WeaponSkillTree, GameScreenType::CharacterCustomization,
          GameScreenType::CharacterSelection, GameScreenType::LevelRewards, GameScreenType::Leaderboards}) {
        screen.setValue(type);
        EXPECT_TRUE(bar->backButton->activeSelf()) << toText(type);
        EXPECT_TRUE(bar->topBar->activeSelf()) << toText(type);
        EXPECT_FALSE(bar->discordPanel->activeSelf()) << toText(type);
    }
    for (const auto type : {GameScreenType::Error, GameScreenType::Loading, GameScreenType::SetNickname}) {
        screen.setValue(type);
        EXPECT_FALSE(bar->topBar->activeSelf()) << toText(type);
    }
}

TEST_F(TopBarTest, NameLevelAndBalancesShowAsTheyAre) {
    const auto init = make();
    // The name holds markup, and the label must show it as typed characters, not as bold text.
    EXPECT_EQ(bar->nicknameText->text(), RichText::literal("<b>Ann</b>"));
    // Levels count from 0 inside and from 1 on screen, so Level{6} reads LVL 7.
    EXPECT_EQ(bar->levelText->text(), "LVL 7");
    EXPECT_EQ(bar->discriminatorText->text(), "#1234");
    discriminator.setValue("");
    EXPECT_FALSE(bar->discriminatorBox->activeSelf());
    EXPECT_EQ(bar->discriminatorText->text(), "#");
    // Each balance in its own label: 100 soft, -3 hard, 7 research tokens, 5 skin tokens, 1 doubler.
    EXPECT_EQ(std::vector({bar->softText->text(), bar->hardText->text(), bar->researchTokensText->text(),
                           bar->skinTokensText->text(), bar->doublersNumber->text()}),
              std::vector<std::string>({"100", "-3", "7", "5", "1"}));
    EXPECT_FALSE(bar->mobileSpacer->activeSelf()) << "a desktop build";
    // The rank icon of the rating: 1300 is the second rank, 500 the first.
    const auto& config = *game::GameConfigAsset::instance();
    // If the two ranks shared an icon, the checks below would pass whichever of them was chosen.
    ASSERT_NE(config.getIconForRank(0), config.getIconForRank(1));
    EXPECT_EQ(bar->rankIconHolder->sprite(), config.getIconForRank(1));
    mmr.setValue(MMR{500});
    EXPECT_EQ(bar->rankIconHolder->sprite(), config.getIconForRank(0));
    bar->setTestNickName(40.7f);
    // 40.7 is above what the setter keeps and comes back as 15.
    EXPECT_EQ(bar->testNickName(), 15.0f);
}

TEST_F(TopBarTest, TheMenuDotShowsUnreadMessagesWhileTheMenuIsClosed) {
    const auto init = make();
    // Called after make(), so the dot has to follow the state and not just its first value.
    setInbox(2);
    EXPECT_TRUE(bar->menuButtonNotificationDot->exclamationMark->node().activeSelf());
    click(Handle<SceneNode>(&bar->clickMenu->node()));
    EXPECT_TRUE(extended.value());
    EXPECT_FALSE(bar->menuButtonNotificationDot->exclamationMark->node().activeSelf());
    // The same button closes the menu again. The messages are still unread, so the dot returns;
    // opening the menu doesn't mark them as read.
    click(Handle<SceneNode>(&bar->clickMenu->node()));
    EXPECT_TRUE(bar->menuButtonNotificationDot->exclamationMark->node().activeSelf());
    setInbox(0);
    EXPECT_FALSE(bar->menuButtonNotificationDot->exclamationMark->node().activeSelf());
}

} // namespace
} // namespace menus
