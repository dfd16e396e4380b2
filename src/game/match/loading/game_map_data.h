#pragma once

#include "game/match/loading/local_session_testing.h"
#include "game/match/world/map_world.h"
#include "sim/data/map/map_extra_data.h"

namespace game {

class MapAsset;
class MapExtraDataAsset;

/// The data of a map's scene, on its root: which map it shows and what the match's views take from it.
class GameMapData final : public LocalSessionTesting {
public:
    /// What a tutorial leaves off the HUD.
    struct TutorialKestrumData {
        bool hideScoresUI = false, hideMinimapUI = false, hideTeamScoresUI = false, hideWeaponUI = false;
        /// The outpost of the step that teaches capturing; null when none.
        Handle<ConquestOutpost> maybeConquestOutpost;
        QEL_FIELDS(hideScoresUI, hideMinimapUI, hideTeamScoresUI, hideWeaponUI, maybeConquestOutpost)
        QEL_RECORD(TutorialKestrumData, hideScoresUI, hideMinimapUI, hideTeamScoresUI, hideWeaponUI,
                   maybeConquestOutpost)
    };
    using PayloadKestrumData = game::PayloadKestrumData;
    using CTFKestrumData = game::CTFKestrumData;
    using BRKestrumData = game::BRKestrumData;
    using ConquestKestrumData = game::ConquestKestrumData;

    std::string mapName = "Unnamed Map";
    Handle<MapAsset> basicData;
    Handle<MapExtraDataAsset> extraData;
    /// Nodes along one side of the map's grid, and the size of one; the running client reads neither.
    std::int32_t gridSize = 0, gridNodeSize = 0;
    PayloadKestrumData payloadKestrumData;
    CTFKestrumData ctfKestrumData;
    BRKestrumData brKestrumData;
    ConquestKestrumData cqKestrumData;
    /// Null on a map without a harvest spawn.
    Handle<HarvestKestrumData> harvestKestrumData;
    TutorialKestrumData tutorialKestrumData;
    QEL_FIELDS(mapName, basicData, extraData, gridSize, gridNodeSize, payloadKestrumData, ctfKestrumData, brKestrumData,
               cqKestrumData, harvestKestrumData, tutorialKestrumData)

    /// Half the grid's side, in whole units.
    std::int32_t gridExtent() const { return gridSize * gridNodeSize / 2; }
    /// The fields that object validation skips: a map need not have every mode's objects.
    static const std::vector<std::string>& blacklistedFields();

    /// Takes the mode objects that `MapWorldBuilder` made.
    void setWorld(const MapWorld& world);

    /// Starts true; the map loader clears it before it loads a map for a match.
    static bool& launchLocalSessionUponMapLoad();

    /// The map's per-mode settings.
    const MapExtraData::KestrumConfigureable& kestrumConfigureable() const;
};

/// Makes a scene of each baked map loadable under the map's scene name, built from its source: the map's data on the
/// root and a view of each static part, from the templates below templates/map/.
void defineMapScenes();

} // namespace game
