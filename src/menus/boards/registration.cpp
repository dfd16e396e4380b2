/*
 * Registers the board components with the engine and gives the menus preview two samples,
 * leaderboards and replays, that run on made-up data instead of a server. Each sample builds the
 * real screen or popup over the previewed node and hands it callbacks whose futures are already
 * complete. The variant string picks how much data there is or which rows show, and a variant the
 * code does not know gets the larger count. Both samples name the same made-up user as the viewer.
 */
#include "menus/boards/registration.h"

#include "menus/boards/leaderboards_screen.h"
#include "menus/boards/replays_popup.h"
#include "menus/framework/menus_preview.h"
#include "menus/social/sample_friends.h"
#include "platform/engine/content/registration.h"
#include "progression/data/assets/game_config_asset.h"
#include "progression/data/assets/map_asset.h"
#include "progression/data/database/kestrum_db.h"
#include "sim/data/map/map_extra_data.h"
#include "sim/maps/baked_map.h"
#include "sim/maps/game_content.h"

namespace menus {

namespace {

// The viewer in both samples. The other sample users are built from 0x5a18 instead of 0x5a17, so
// no index makes one of them equal to the viewer.
const UserId sampleYou{QGuid(0x5a17, 1)};

// Makes `count` rows, with one empty entry as a gap before the eleventh: 24 gives 25 entries,
// while 10 or fewer give no gap.
LeaderboardsScreen::Rows sampleRows(bool ranked, int count) {
    const auto& characters = game::GameConfigAsset::instance()->charactersData.characters;
    std::vector<Option<LeaderboardsPlayerRow::SetupData>> rows;
    for (int i = 0; i < count; ++i) {
        if (i == 10) rows.push_back(None);
        // Ranks run from 0 to 9 and then jump to 490 and on. Row 14, the viewer's, gets 480 + 14 =
        // 494 and so an mmr of 3200 - 494 * 5 = 730.
        const int rank = i < 10 ? i : 480 + i;
        LeaderboardsPlayerRow::SetupData row;
        row.rank.rank = static_cast<std::uint32_t>(rank);
        row.character = characters[static_cast<std::size_t>(i) % characters.size()]->guid;
        row.userId = i == 14 ? sampleYou : UserId{QGuid(0x5a18, i)};
        // Of 24 rows, 4, 13 and 22 carry no name, so the preview also covers a row without one.
        // The viewer's row 14 is not among them.
        if (i % 9 != 4) row.playerName = some(i == 14 ? std::string("Kestrel") : format("Player{0}", i * 37 % 1000));
        row.mmr = MMR(3200 - rank * 5);
        if (ranked) {
            // Levels fall from 60, so `count` must not pass 61, or the cast to unsigned would
            // wrap.
            row.maybeLevel = some(Level(static_cast<std::uint32_t>(60 - i)));
            row.value = toText(row.mmr.mmr);
        } else {
            row.value = toText(61 - i);
        }
        rows.push_back(some(row));
    }
    return LeaderboardsScreen::Rows(std::move(rows));
}

} // namespace

void registerBoardTypes() {
    kestrum::registerObjectTypes<LeaderboardsPlayerRow, LeaderboardsRow, LeaderboardsScreen, ReplaysPopupButton,
                                 ReplaysPopup>();

    MenusPreview::addSample(
        "templates/menus/boards/leaderboards",
        [](Handle<SceneNode> root, const std::string& variant, MenusPreview& preview) {
            const int count = variant == "empty" ? 0 : 24;
            // The rows are built when a callback is called, not when the sample is set up; the
            // first callback gives ranked rows, the second casual ones.
            LeaderboardsSource source{[count] {
                                          return Future<LeaderboardsScreen::Result>::successful(
                                              LeaderboardsScreen::Result::Right(sampleRows(true, count)));
                                      },
                                      [count] {
                                          return Future<LeaderboardsScreen::Result>::successful(
                                              LeaderboardsScreen::Result::Right(sampleRows(false, count)));
                                      }};
            const auto screen = std::make_shared<LeaderboardsScreen::Init>(
                root->getComponent<LeaderboardsScreen>(), preview.tracker, std::move(source),
                game::GameConfigAsset::instance(), sampleYou, SampleFriends::rankTable(), preview.events);
            screen->onEnter();
            if (variant == "casual") screen->casualSelected();
            // The local pointer ends with this lambda, so the preview's list is what keeps the
            // screen alive while it is looked at.
            preview.keep.push_back(screen);
        });
    MenusPreview::addSample("templates/menus/boards/replays", [](Handle<SceneNode> root, const std::string& variant,
                                                                 MenusPreview& preview) {
        // The maps and their team modes.
        std::vector<std::pair<MapGuid, TeamGameMode>> played;
        for (const detrix::BakedMap& map : game::KestrumDB::content().maps()) {
            const auto asset = game::KestrumDB::FindAsset<game::MapAsset>(map.map);
            if (!map.listed || !asset) continue;
            // A map adds one pair for each supported mode that has a team form, so the same map
            // can stand in the list more than once.
            for (const GameMode mode : map.extras->gameModes().supported())
                if (const auto team = GameModeExts::toTeamGameMode(mode)) played.emplace_back(asset->guid, team.get());
        }
        const auto& characters = game::GameConfigAsset::instance()->charactersData.characters;
        std::vector<ListFeaturedReplays::Replay> replays;
        // With no playable map the count is 0 whatever the variant, which also keeps the modulo
        // below from dividing by zero.
        const int count = variant == "empty" || played.empty() ? 0 : variant == "one" ? 1 : 6;
        for (int i = 0; i < count; ++i) {
            // Steps of five mix the maps instead of showing the modes of one map in a row: with 12
            // pairs the six replays take 0, 5, 10, 3, 8 and 1.
            const auto& [map, mode] = played[static_cast<std::size_t>(i * 5) % played.size()];
            ListFeaturedReplays::Replay replay;
            replay.id = ReplayId{QGuid(0x7e, i)};
            replay.userId = i == 2 ? sampleYou : UserId{QGuid(0x5a18, i)};
            replay.username = i == 2 ? "Kestrel" : format("Player{0}", i * 41 % 1000);
            replay.level = Level(static_cast<std::uint32_t>(10 + i * 7));
            replay.map = map;
            replay.mode = mode;
            replay.character = characters[static_cast<std::size_t>(i) % characters.size()]->guid;
            // Ages are 1, 6, 11, 16, 21 and 26 hours, so the last replay is more than a day old.
            replay.createdOn = UnixTime(UnixTime::now().secondsSinceEpoch - 3600 * (i * 5 + 1));
            replays.push_back(replay);
        }
        ListFeaturedReplays::Response response{ImmutableArray<ListFeaturedReplays::Replay>(std::move(replays))};
        const auto popup = std::make_shared<ReplaysPopup::Init>(
            root->getComponent<ReplaysPopup>(), preview.events,
            [response] {
                return Future<ReplaysPopup::Init::Reply>::successful(ReplaysPopup::Init::Reply::Right(response));
            },
            sampleYou);
        preview.keep.push_back(popup);
    });
}

} // namespace menus
