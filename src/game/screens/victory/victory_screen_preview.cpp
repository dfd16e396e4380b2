/*
 * Builds sample rows, sorts them and passes them to a `VictoryScreen::Init` that the component
 * then owns. The local player is row 0, on team A when there are teams, and the component's fields
 * choose the result, the scores and the number of rows. A press of the exit comes back through the
 * subscription kept in `tracker_`, which swaps the button for the loading display.
 */
#include "game/screens/victory/victory_screen_preview.h"

#include "progression/data/assets/character_data_asset.h"
#include "progression/data/assets/game_config_asset.h"
#include "progression/data/database/kestrum_db.h"
#include "reactive/log/log.h"

namespace game {
namespace {

// Indexed by row number, as `sampleNames` is, so both need an entry for the largest count: 4
// players on 2 sides make 8.
constexpr std::array<std::string_view, 8> sampleCharacters{"marlo",  "floe", "gantry", "hush",
                                                           "morrow", "ohm",  "pip",    "rook"};
constexpr std::array<std::string_view, 8> sampleNames{"Bramble", "Ivo",  "Kestrel", "Nim",
                                                      "Oakley",  "Pell", "Quill",   "Rue"};

} // namespace

void VictoryScreenPreview::start() {
    KestrumDB::Init();
    std::vector<VictoryScreen::MatchPlayerData> rows;
    // The clamp keeps the index inside the samples: `players` of 9 with teams gives 4 * 2 = 8
    // rows, and 0 still gives one a side.
    const auto count = static_cast<std::size_t>(std::clamp(players, 1, 4)) * (hasTeams ? 2 : 1);
    for (std::size_t i = 0; i < count; ++i) {
        VictoryScreen::MatchPlayerData row;
        row.name = sampleNames[i];
        row.isLocal = i == 0;
        row.isBot = i % 3 == 2;
        if (hasTeams) row.team = i % 2 == 0 ? Team::A : Team::B;
        row.teamPoints = static_cast<std::uint32_t>(900 - i * 90);
        row.kills = static_cast<std::int16_t>(12 - i);
        row.deaths = static_cast<std::uint16_t>(i + 2);
        row.level = Level(static_cast<std::uint32_t>(3 + i * 4));
        // Rows 2 and 5 are bots and carry no rating, so both kinds of row can be seen.
        if (!row.isBot) row.mmrOpt = some(MMR{static_cast<std::int32_t>(1500 + i * 40)});
        row.characterData =
            KestrumDB::findByPath("db/characters/" + std::string(sampleCharacters[i])).as<CharacterDataAsset>();
        rows.push_back(std::move(row));
    }
    sortVictoryRows(rows, hasTeams);
    const auto config = GameConfigAsset::instance();
    init_ = std::make_unique<VictoryScreen::Init>(
        screen, hasTeams, std::move(rows), hasTeams ? NullableTeam(Team::A) : NullableTeam(), false, result, teamAScore,
        teamBScore, hasTeams ? GameMode::TeamDeathmatch : GameMode::Deathmatch,
        [config](MMR) { return config->getIconForRank(0); }, true, config, true);
    // The exit swaps the button for the loading display, as the match client does.
    init_->exitGame().subscribe(tracker_, [this](Unit) {
        vrk::Log::d().info("The victory screen's exit was pressed.");
        init_->hideExitGameAndShowLoading();
    });
}

} // namespace game
