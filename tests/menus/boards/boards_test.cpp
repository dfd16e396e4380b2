#include "../support/menu_test.h"
#include "game/data/assets/game_config_asset.h"
#include "menus/boards/leaderboards_screen.h"
#include "menus/social/sample_friends.h"
#include "reactive/futures/promise.h"

namespace menus {
namespace {

class LeaderboardsTest : public testing::MenuTest {
protected:
    LeaderboardsTest() { KestrumDB::Init(); }

    std::unique_ptr<LeaderboardsScreen::Init> openScreen() {
        backing = open<LeaderboardsScreen>("templates/menus/boards/leaderboards");
        LeaderboardsSource source{[this] { return next(); }, [this] { return next(); }};
        return std::make_unique<LeaderboardsScreen::Init>(backing, tracker, std::move(source),
                                                          game::GameConfigAsset::instance(), you,
                                                          SampleFriends::rankTable(), events);
    }

    Future<LeaderboardsScreen::Result> next() {
        promises.emplace_back();
        return Future<LeaderboardsScreen::Result>::async(promises.back());
    }

    static LeaderboardsScreen::Rows rows(int count, Option<int> ownAt = None) {
        std::vector<Option<LeaderboardsPlayerRow::SetupData>> list;
        for (int i = 0; i < count; ++i) {
            LeaderboardsPlayerRow::SetupData row;
            row.rank.rank = static_cast<std::uint32_t>(i);
            row.userId = ownAt == some(i) ? UserId{QGuid(9, 0)} : UserId{QGuid(9, i + 1)};
            row.playerName = some(format("p{0}", i));
            row.value = toText(i);
            row.mmr = MMR(1000 + i);
            list.push_back(some(row));
        }
        return LeaderboardsScreen::Rows(std::move(list));
    }

    const UserId you{QGuid(9, 0)};
    std::deque<Promise<LeaderboardsScreen::Result>> promises;
    Handle<LeaderboardsScreen> backing;
    DisposableTracker tracker;
};

TEST_F(LeaderboardsTest, AReplyForTheBoardNoLongerChosenLeavesTheResults) {
    const auto screen = openScreen();
    screen->onEnter();
    screen->casualSelected();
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

    screen->rankedSelected();
    promises[1].complete(LeaderboardsScreen::Result::Right(rows(300, some(150))));
    step(2);
    EXPECT_FALSE(backing->showNoRankNotice.states[0].sceneNode->activeSelf());
    EXPECT_GT(screen->layout().viewCount(), 0);
    EXPECT_LT(screen->layout().viewCount(), 20);
}

} // namespace
} // namespace menus
