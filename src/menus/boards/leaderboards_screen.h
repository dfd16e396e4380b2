#pragma once

#include <functional>
#include <memory>

#include "menus/framework/event_stream.h"
#include "menus/framework/game_screen.h"
#include "menus/widgets/small_widgets.h"
#include "menus/widgets/tabs.h"
#include "online/api/connected_server_api.h"
#include "online/records/config/server_game_config.h"
#include "online/records/leaderboards.h"
#include "toolkit/async/frame_routine.h"
#include "toolkit/code_events/code_event.h"
#include "toolkit/nodes/scene_node_pool.h"
#include "toolkit/references/scene_node_state.h"
#include "toolkit/references/tag_template.h"
#include "toolkit/widgets/dynamic_vertical_layout.h"

namespace game {
class GameConfigAsset;
}

namespace menus {

/// A player's line on a board.
class LeaderboardsPlayerRow final : public SceneComponent {
public:
    using SetupData = online::LeaderboardsPlayerRow::SetupData;

    Handle<Text> rank, value;
    Handle<UserNameLevelAndIcon> userData;
    CodeEvents currentPlayer, otherPlayer;
    Handle<SceneNode> moreButton;
    Handle<Image> rankIconHolder;
    QEL_FIELDS(storedAs(rank, "_rank"), storedAs(value, "_value"), storedAs(userData, "_userData"),
               storedAs(currentPlayer, "_currentPlayer"), storedAs(otherPlayer, "_otherPlayer"),
               storedAs(moreButton, "_moreButton"), storedAs(rankIconHolder, "_rankIconHolder"))

    /// The more button of another player with a known name searches for them on the social screen.
    void setup(const SetupData& data, const game::GameConfigAsset& gameConfig, bool isCurrentPlayer,
               IDisposableTracker& tracker, const EventStream& events, const MMRRankTable& mmrRanks);
};

/// A view of the list: a player's row, or the gap between two runs of ranks.
class LeaderboardsRow final : public SceneComponent {
public:
    struct Data {
        Option<LeaderboardsPlayerRow::SetupData> row;
        Handle<game::GameConfigAsset> gameConfig;
        UserId userId;
        MMRRankTable mmrRanks;
        EventStream events;
    };

    class Init;

    Handle<LeaderboardsPlayerRow> playerRow;
    Handle<SceneNode> gapRow;
    Handle<RectTransform> rt;
    QEL_FIELDS(storedAs(playerRow, "_playerRow"), storedAs(gapRow, "_gapRow"), storedAs(rt, "_rt"))
};

class LeaderboardsRow::Init final : public DynamicVerticalLayout::IElementView {
public:
    Init(std::shared_ptr<IDisposable<Handle<LeaderboardsRow>>> backing, const Data& data);
    ~Init() override { Dispose(); }

    RectTransform& rectTransform() override { return *backing_->value()->rt; }
    void Dispose() override;

private:
    std::shared_ptr<IDisposable<Handle<LeaderboardsRow>>> backing_;
    DisposableTracker tracker_;
};

/// The ranked and the casual board of the game server, one at a time, scrolled to the player's own row.
class LeaderboardsScreen final : public SceneComponent {
public:
    class Init;
    using Rows = ImmutableList<Option<LeaderboardsPlayerRow::SetupData>>;
    using Result = Either<ServerAPI::RequestError, Rows>;

    SceneNodeStates loading, error, showNoRankNotice;
    Handle<ScreenTab> casual, ranked;
    Handle<Text> valueHeader;
    std::string casualValueHeader = "LEVEL", rankedValueHeader = "RATING";
    Handle<DynamicVerticalLayout> verticalLayout;
    Handle<LeaderboardsRow> rowTemplate;
    float rowHeight = 120;
    QEL_FIELDS(storedAs(loading, "_loading"), storedAs(error, "_error"),
               storedAs(showNoRankNotice, "_showNoRankNotice"), storedAs(casual, "_casual"),
               storedAs(ranked, "_ranked"), storedAs(valueHeader, "_valueHeader"),
               storedAs(casualValueHeader, "_casualValueHeader"), storedAs(rankedValueHeader, "_rankedValueHeader"),
               storedAs(verticalLayout, "_verticalLayout"), storedAs(rowTemplate, "_rowTemplate"),
               storedAs(rowHeight, "_rowHeight"))
};

using LeaderboardsScreenTemplate = TagTemplate<LeaderboardsScreen>;

/// Where the boards come from: the game server's two routes, as rows.
struct LeaderboardsSource {
    std::function<Future<LeaderboardsScreen::Result>()> fetchRanked, fetchCasual;

    static LeaderboardsSource of(std::shared_ptr<ConnectedServerAPI> api);
};

class LeaderboardsScreen::Init final : public GameScreen<LeaderboardsScreen> {
public:
    Init(Handle<LeaderboardsScreen> backing, IDisposableTracker& tracker, LeaderboardsSource source,
         Handle<game::GameConfigAsset> gameConfig, UserId userId, MMRRankTable mmrRanks, EventStream events);
    ~Init() override;

    /// Shows the ranked board afresh.
    void onEnter() override;
    /// Its subscriptions end with the menu scene's tracker.
    void Dispose() override {}
    void rankedSelected() { select(true); }
    void casualSelected() { select(false); }

    RxRef<bool> isRankedRx{false};
    /// Empty while a board loads.
    RxRef<Option<Result>> resultsRx{None};
    /// The list's state, views for the visible rows only.
    DynamicVerticalLayout::Init& layout() { return *layout_; }

private:
    void select(bool ranked);
    void fill(const Rows& rows);
    /// Puts the row at `index` in the middle of the view.
    void scrollTo(std::size_t index);

    LeaderboardsSource source_;
    Handle<game::GameConfigAsset> gameConfig_;
    UserId userId_;
    MMRRankTable mmrRanks_;
    EventStream events_;
    SceneNodePoolPtr<Handle<LeaderboardsRow>> pool_;
    std::unique_ptr<DynamicVerticalLayout::Init> layout_;
    FrameRoutinePtr scrollAgain_;
};

} // namespace menus
