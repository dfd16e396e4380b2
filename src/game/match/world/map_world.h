#pragma once

#include "game/match/world/mode_objects.h"

namespace detrix {
struct BakedMap;
struct MapObject;
} // namespace detrix

// The views of a map's mode objects and simulated objects, made from its source. Templates live below
// templates/world/: a kind's template is `KIND_LOOK` when the object has a look and that file exists, else `KIND`. A
// round object without a look takes `KIND_round` where it exists.

namespace game {

struct PayloadKestrumData {
    Handle<Payload> payload;
    QEL_FIELDS(payload)
    QEL_RECORD(PayloadKestrumData, payload)
};

struct CTFKestrumData {
    Handle<CTFGate> teamA, teamB;
    QEL_FIELDS(teamA, teamB)
    QEL_RECORD(CTFKestrumData, teamA, teamB)

    Handle<CTFGate> of(Team team) const { return team == Team::A ? teamA : teamB; }
};

struct BRKestrumData {
    Handle<BRGate> teamA, teamB;
    QEL_FIELDS(teamA, teamB)
    QEL_RECORD(BRKestrumData, teamA, teamB)

    Handle<BRGate> of(Team team) const { return team == Team::A ? teamA : teamB; }
};

struct ConquestKestrumData {
    std::vector<Handle<ConquestOutpost>> outposts;
    QEL_FIELDS(outposts)
    QEL_RECORD(ConquestKestrumData, outposts)
};

/// What a map's scene holds for the modes, as `GameMapData` hands it out.
struct MapWorld {
    PayloadKestrumData payloadKestrumData;
    CTFKestrumData ctfKestrumData;
    BRKestrumData brKestrumData;
    ConquestKestrumData cqKestrumData;
    /// Null on a map without a harvest spawn.
    Handle<HarvestKestrumData> harvestKestrumData;
    /// The outpost of the tutorial's capturing step; null elsewhere.
    Handle<ConquestOutpost> tutorialOutpost;
    /// The parts of the HUD that the map's `view` hides: scores, minimap, team scores, weapon.
    bool hideScoresUI = false, hideMinimapUI = false, hideTeamScoresUI = false, hideWeaponUI = false;
};

namespace MapWorldBuilder {

/// Places, under `root`, a view of every gate, outpost, body, platform, trigger and turret of `map`, the payload's
/// track and the harvest spawn. The simulated ones carry their index as `bakedInstanceId`.
MapWorld build(const BakedMap& map, SceneNode& root);
/// The template for an object, or null when its kind has none.
Handle<SceneNode> templateFor(std::string_view kind, std::string_view look);

} // namespace MapWorldBuilder
} // namespace game
