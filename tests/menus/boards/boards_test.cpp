/*
 * Tests two lists that wait for a server reply, the leaderboards and the popup of featured
 * replays, with the replies under the test's control. Each request adds a Promise to the fixture's
 * promises and hands out its Future, so promises[n] answers request number n, counted from 0, and
 * a test can complete it late or after the popup was closed. Completing one with Right delivers a
 * list and with Left a failure; the tests then read the loading, notice and error nodes and the
 * rows or buttons. Errors reported on the way are collected with takeErrors.
 */
#include "../support/board_samples.h"
#include "../support/menu_test.h"
#include "../support/real_click.h"
#include "menus/boards/leaderboards_screen.h"
#include "menus/boards/replays_popup.h"
#include "menus/social/sample_friends.h"
#include "progression/data/assets/game_config_asset.h"
#include "reactive/futures/promise.h"

namespace menus {
namespace {

class LeaderboardsTest : public testing::MenuTest {
protected:
    LeaderboardsTest() { KestrumDB::Init(); }

    std::unique_ptr<LeaderboardsScreen::Init> openScreen() {
        backing = open<LeaderboardsScreen>("templates/menus/boards/leaderboards");
        // The ranked and the casual board draw on the same queue of promises, so the index follows
        // the order of the requests whichever board asked.
        LeaderboardsSource source{[this] { return next(); }, [this] { return next(); }};
        return std::make_unique<LeaderboardsScreen::Init>(backing, tracker, std::move(source),
                                                          game::GameConfigAsset::instance(), you,
                                                          SampleFriends::rankTable(), events);
    }

    Future<LeaderboardsScreen::Result> next() {
        promises.emplace_back();
        return Future<LeaderboardsScreen::Result>::async(promises.back());
    }

    /// The player's own row at `ownAt`.
    LeaderboardsScreen::Rows rows(int count, Option<int> ownAt = None) const {
        // Ranks count from 0, so ownAt = some(150) makes the row with 150 rows above it the
        // player's. With None, no row is changed.
        return testing::leaderboardRows(count, [&](LeaderboardsPlayerRow::SetupData& row) {
            if (ownAt == some(static_cast<int>(row.rank.rank))) row.userId = you;
        });
    }

    const UserId you{QGuid(9, 0)};
    // A deque keeps its elements in place when one is added at the end, so a promise handed out
    // earlier stays valid while further requests come in.
    std::deque<Promise<LeaderboardsScreen::Result>> promises;
    Handle<LeaderboardsScreen> backing;
    DisposableTracker tracker;
};

TEST_F(LeaderboardsTest, AReplyForTheBoardNoLongerChosenLeavesTheResults) {
    const auto screen = openScreen();
    screen->onEnter();
    screen->casualSelected();
    // The ranked reply from onEnter arrives after the casual board was chosen and must be dropped;
    // only the second promise may fill the results.
    promises[0].complete(LeaderboardsScreen::Result::Right(rows(3)));
    EXPECT_TRUE(screen->resultsRx.value().isNone());
    promises[1].complete(LeaderboardsScreen::Result::Right(rows(2)));
    ASSERT_TRUE(screen->resultsRx.value().isSome());
    EXPECT_EQ(screen->resultsRx.value().get().unsafeGetRight().size(), 2u);
    EXPECT_FALSE(backing->showNoRankNotice.states[0].sceneNode->activeSelf());
}

TEST_F(LeaderboardsTest, AnEmptyRankedBoardShowsTheNoticeAndOnlyVisibleRowsGetViews) {
    const auto screen = openScreen();
    screen->onEnter();
    EXPECT_TRUE(backing->loading.states[0].sceneNode->activeSelf());
    promises[0].complete(LeaderboardsScreen::Result::Right(rows(0)));
    EXPECT_TRUE(backing->showNoRankNotice.states[0].sceneNode->activeSelf());
    EXPECT_FALSE(backing->loading.states[0].sceneNode->activeSelf());

    // Choosing the ranked board again sends a new request, even though it's the board already
    // shown, hence promises[1].
    screen->rankedSelected();
    promises[1].complete(LeaderboardsScreen::Result::Right(rows(300, some(150))));
    step(2);
    EXPECT_FALSE(backing->showNoRankNotice.states[0].sceneNode->activeSelf());
    EXPECT_GT(screen->layout().viewCount(), 0);
    EXPECT_LT(screen->layout().viewCount(), 20);
    // The player's own row sits in the middle of the view.
    const auto& scroll = *backing->verticalLayout->scrollRect();
    const float view = scroll.rectTransform().rect().height;
    // Row 150 starts 150 row heights down; going back half a view and on by half a row centres it.
    // With rows of 100 and a view of 600 that is 15000 - 300 + 50 = 14750: the view spans 14750 to
    // 15350 and its middle, 15050, is the middle of the row.
    EXPECT_FLOAT_EQ(scroll.content->localPosition().y, backing->rowHeight * 150 - view / 2 + backing->rowHeight / 2);
}

TEST_F(LeaderboardsTest, OnlyAnotherPlayerWithAKnownNameOffersTheSearchAndOwnRowsFireTheirEvents) {
    const auto view = open<LeaderboardsRow>("templates/menus/boards/leaderboard_row");
    const auto& row = *view->playerRow;
    const Handle<SceneNode> own = row.node().find("Own");
    struct Case {
        const char* what;
        UserId userId;
        Option<std::string> name;
        Option<Level> level;
        bool isOwn, offersSearch;
    };
    const std::vector<Case> cases{
        {"own", you, some(std::string("me")), some(Level{4}), true, false},
        {"named", UserId{QGuid(9, 5)}, some(std::string("zed")), None, false, true},
        {"unnamed", UserId{QGuid(9, 6)}, None, some(Level{0}), false, false},
    };
    for (const auto& c : cases) {
        LeaderboardsPlayerRow::SetupData data;
        data.rank.rank = 2;
        data.userId = c.userId;
        data.playerName = c.name;
        data.maybeLevel = c.level;
        data.value = "1234";
        // The cases set up one and the same view again and again, so each must also undo what the
        // one before left, such as the level label or the Own mark.
        DisposableTracker rowTracker;
        view->playerRow->setup(data, *game::GameConfigAsset::instance(), c.userId == you, rowTracker, events,
                               SampleFriends::rankTable());
        EXPECT_EQ(row.rank->text(), "3") << c.what;
        EXPECT_EQ(row.value->text(), "1234") << c.what;
        EXPECT_EQ(row.userData->level->node().activeSelf(), c.level.isSome()) << c.what;
        if (c.level.isSome()) {
            EXPECT_EQ(row.userData->level->text(), format("LVL {0}", c.level.get().oneBased())) << c.what;
        }
        EXPECT_EQ(own->activeSelf(), c.isOwn) << c.what;
        // The search needs both a name and a stranger: the player's own row has a name but no
        // button, and the unnamed player has no button either.
        EXPECT_EQ(row.moreButton->activeSelf(), c.offersSearch) << c.what;
        if (!c.offersSearch) continue;
        handled.clear();
        nextFrame();
        click(row.moreButton);
        ASSERT_EQ(handled.size(), 1u);
        EXPECT_EQ(dynamic_cast<const ScreenEvents::SearchForUser&>(*handled[0]).query, c.name.get());
    }
}

TEST_F(LeaderboardsTest, AGapEntryShowsAGapRowAndAFailedBoardShowsTheErrorWithAnEmptyList) {
    const auto screen = openScreen();
    screen->onEnter();
    std::vector<Option<LeaderboardsPlayerRow::SetupData>> list;
    for (const auto& row : rows(4)) list.push_back(row);
    // With the gap at index 2 the list runs rank 1, rank 2, gap, rank 3, rank 4.
    list.insert(list.begin() + 2, None);
    promises[0].complete(LeaderboardsScreen::Result::Right(LeaderboardsScreen::Rows(std::move(list))));
    step(2);
    // The views from the top down: the gap stands between the second and the third rank.
    std::vector<std::pair<float, std::string>> shown;
    for (const auto& node : backing->rowTemplate->node().parent()->children()) {
        const auto view = node->getComponent<LeaderboardsRow>();
        if (!node->activeSelf() || !view) continue;
        EXPECT_NE(view->playerRow->node().activeSelf(), view->gapRow->activeSelf());
        // y falls from the top down, so it's negated: rows at 0, -100 and -200 become 0, 100 and
        // 200 and sort into reading order. The children's own order needn't match it.
        shown.emplace_back(-node->transform().localPosition().y,
                           view->gapRow->activeSelf() ? "gap" : view->playerRow->rank->text());
    }
    std::sort(shown.begin(), shown.end());
    ASSERT_GE(shown.size(), 4u);
    EXPECT_EQ(shown[1].second, "2");
    EXPECT_EQ(shown[2].second, "gap");
    EXPECT_EQ(shown[3].second, "3");

    screen->casualSelected();
    EXPECT_EQ(backing->valueHeader->text(), backing->casualValueHeader);
    promises[1].complete(LeaderboardsScreen::Result::Left(ServerAPI::RequestError{std::string("board unavailable")}));
    EXPECT_EQ(takeErrors().size(), 1u);
    EXPECT_TRUE(backing->error.states[0].sceneNode->activeSelf());
    EXPECT_FALSE(backing->loading.states[0].sceneNode->activeSelf());
    EXPECT_FALSE(backing->showNoRankNotice.states[0].sceneNode->activeSelf());
    step(2);
    // The rows of the board shown before must go, so that the error doesn't stand over old
    // results.
    EXPECT_EQ(screen->layout().viewCount(), 0);
}

} // namespace
} // namespace menus

namespace menus {
namespace {

class ReplaysTest : public testing::MenuTest {
protected:
    ReplaysTest() { KestrumDB::Init(); }

    /// The player is the one of the second featured replay.
    std::unique_ptr<ReplaysPopup::Init> openPopup() {
        return std::make_unique<ReplaysPopup::Init>(
            backing, events,
            [this] {
                promises.emplace_back();
                return Future<ReplaysPopup::Init::Reply>::async(promises.back());
            },
            UserId{QGuid(4, 1)});
    }

    // Counts the active children of the template's parent, adding each bool as 0 or 1. The
    // template is one of them and has to be off for the tests to expect 0 with no list.
    int shownButtons() const {
        int shown = 0;
        for (const auto& node : backing->buttonTemplate->node().parent()->children()) shown += node->activeSelf();
        return shown;
    }

    Handle<ReplaysPopup> backing = open<ReplaysPopup>("templates/menus/boards/replays");
    std::deque<Promise<ReplaysPopup::Init::Reply>> promises;
};

TEST_F(ReplaysTest, AReplyAfterClosingBuildsNothingAndReopeningShowsOnlyTheNewList) {
    auto popup = openPopup();
    EXPECT_TRUE(backing->loadingStates.states[0].sceneNode->activeSelf());
    popup->close();
    // The popup is closed but its request is still open; the late reply must find nothing to fill.
    promises[0].complete(ReplaysPopup::Init::Reply::Right(testing::featuredReplays(3)));
    EXPECT_EQ(shownButtons(), 0);

    popup = openPopup();
    promises[1].complete(ReplaysPopup::Init::Reply::Right(testing::featuredReplays(2)));
    EXPECT_FALSE(backing->loadingStates.states[0].sceneNode->activeSelf());
    EXPECT_EQ(shownButtons(), 2);
    popup->close();
    step();
    popup = openPopup();
    promises[2].complete(ReplaysPopup::Init::Reply::Right(testing::featuredReplays(1)));
    // 1 and not 3: the two buttons of the list shown before no longer count.
    EXPECT_EQ(shownButtons(), 1);
}

TEST_F(ReplaysTest, AReplayOfAnUnknownMapIsSkippedAndAFailedListLeavesThePopupEmpty) {
    auto popup = openPopup();
    auto list = testing::featuredReplays(2);
    std::vector<ListFeaturedReplays::Replay> edited(list.replays.begin(), list.replays.end());
    edited[0].map = MapGuid::fromString("5e000000-0000-4000-8000-000000000005");
    promises[0].complete(ReplaysPopup::Init::Reply::Right({ImmutableArray<ListFeaturedReplays::Replay>(edited)}));
    EXPECT_EQ(shownButtons(), 1);
    EXPECT_EQ(takeErrors().size(), 1u);
    popup->close();
    step();

    popup = openPopup();
    promises[1].complete(ReplaysPopup::Init::Reply::Left(ServerAPI::RequestError{std::string("no replays")}));
    EXPECT_EQ(takeErrors().size(), 1u);
    EXPECT_FALSE(backing->loadingStates.states[0].sceneNode->activeSelf());
    EXPECT_EQ(shownButtons(), 0);
}

// The panel is as tall as what it holds: the line while the list is asked for, one plate on a short panel, the line
// that says none is featured, and a long list in the panel's full height, past which it scrolls.
TEST_F(ReplaysTest, ThePanelIsAsTallAsWhatItHolds) {
    const SceneNode& panel = *backing->list->node().parent();
    const auto heightOf = [this](const SceneNode& node) {
        // Rebuilds from the topmost node, because a panel's height depends on its content and
        // could otherwise still be that of an earlier layout.
        Layout::rebuildNow(*testing::topOf(Handle<SceneNode>(&backing->node()))->getComponent<RectTransform>());
        return RectTransform::of(node)->rect().height;
    };
    // The title's band above, the margin below.
    constexpr float margins = 150 + 36;
    const float plate = heightOf(backing->buttonTemplate->node());
    auto popup = openPopup();
    EXPECT_LE(heightOf(panel), margins + heightOf(*backing->loadingStates.states[0].sceneNode) + 1) << "loading";
    promises[0].complete(ReplaysPopup::Init::Reply::Right(testing::featuredReplays(1)));
    EXPECT_NEAR(heightOf(panel), margins + plate, 1) << "one plate";
    EXPECT_FALSE(backing->empty->activeSelf());
    popup->close();
    step();

    popup = openPopup();
    promises[1].complete(ReplaysPopup::Init::Reply::Right(testing::featuredReplays(0)));
    EXPECT_TRUE(backing->empty->activeSelf());
    EXPECT_NEAR(heightOf(panel), margins + heightOf(*backing->empty), 1) << "none featured";
    popup->close();
    step();

    popup = openPopup();
    promises[2].complete(ReplaysPopup::Init::Reply::Right(testing::featuredReplays(8)));
    const float full = heightOf(panel);
    // The panel has stopped growing here: the content is taller than the list that shows it, and
    // the rest is reached by scrolling.
    EXPECT_GT(heightOf(backing->listContent->node()), heightOf(backing->list->node())) << "eight plates scroll";
    EXPECT_NEAR(full, 860, 1) << "the panel's full height";
}

TEST_F(ReplaysTest, AClickShowsTheButtonsLoadingLookAndPlaysTheReplayAFrameLater) {
    const auto popup = openPopup();
    promises[0].complete(ReplaysPopup::Init::Reply::Right(testing::featuredReplays(2)));
    // Child 2 is the button of the second replay, as the id QGuid(3, 1) checked below shows. It's
    // the player's own, hence colorMe.
    const auto button = backing->buttonTemplate->node().parent()->child(2).getComponent<ReplaysPopupButton>();
    ASSERT_TRUE(button);
    EXPECT_EQ(button->userData->nickname->color(), button->colorMe);
    click(Handle<SceneNode>(&button->node()));
    EXPECT_TRUE(button->loading.states[0].sceneNode->activeSelf());
    // The event waits for the next frame, so that the loading look is there before the replay
    // starts.
    EXPECT_TRUE(handled.empty());
    step();
    ASSERT_EQ(handled.size(), 1u);
    EXPECT_EQ(dynamic_cast<const ScreenEvents::PlayReplay&>(*handled[0]).replayId, (ReplayId{QGuid(3, 1)}));
    // The close button and the overlay ask the menu to go back, which closes the popup.
    nextFrame();
    click(backing->closeButton);
    nextFrame();
    click(backing->overlay);
    // handled was not cleared, so its first entry is still the PlayReplay event from above,
    // matched by the wildcard.
    EXPECT_THAT(handledTexts(), ::testing::ElementsAre(::testing::_, "ScreenEvent+Back", "ScreenEvent+Back"));
}

} // namespace
} // namespace menus
