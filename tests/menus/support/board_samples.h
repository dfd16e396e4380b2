#pragma once

#include <functional>
#include <vector>

#include "menus/boards/leaderboards_screen.h"
#include "menus/boards/replays_popup.h"
#include "progression/data/assets/game_config_asset.h"
#include "progression/data/assets/map_asset.h"
#include "sim/maps/baked_map.h"

// Made-up leaderboards and featured replays for the boards' tests.
namespace menus::testing {

/// `count` rows ranked from 0: player QGuid(9, rank + 1), named "p" and the rank, rated 1500 less the rank, which is
/// also the value shown. `edit` may change each row after that.
inline LeaderboardsScreen::Rows leaderboardRows(
    int count, const std::function<void(LeaderboardsPlayerRow::SetupData&)>& edit = {}) {
    std::vector<Option<LeaderboardsPlayerRow::SetupData>> rows;
    for (int rank = 0; rank < count; ++rank) {
        LeaderboardsPlayerRow::SetupData row;
        row.rank.rank = static_cast<std::uint32_t>(rank);
        row.userId = UserId{QGuid(9, rank + 1)};
        row.playerName = some(format("p{0}", rank));
        row.value = toText(1500 - rank);
        row.mmr = MMR{1500 - rank};
        if (edit) edit(row);
        rows.push_back(some(row));
    }
    return LeaderboardsScreen::Rows(std::move(rows));
}

/// `count` replays on the first map: replay QGuid(3, i) played by QGuid(4, i), named "p" and i.
inline ListFeaturedReplays::Response featuredReplays(int count) {
    const auto map = game::KestrumDB::AllOf<game::MapAsset>().front();
    std::vector<ListFeaturedReplays::Replay> list;
    for (int i = 0; i < count; ++i) {
        ListFeaturedReplays::Replay replay;
        replay.id = ReplayId{QGuid(3, i)};
        replay.userId = UserId{QGuid(4, i)};
        replay.username = format("p{0}", i);
        replay.map = map->guid;
        replay.mode = map->baked().supports(GameMode::Payload) ? TeamGameMode::Payload : TeamGameMode::TeamDeathmatch;
        replay.character = game::GameConfigAsset::instance()->charactersData.characters.front()->guid;
        list.push_back(replay);
    }
    return {ImmutableArray<ListFeaturedReplays::Replay>(std::move(list))};
}

} // namespace menus::testing
