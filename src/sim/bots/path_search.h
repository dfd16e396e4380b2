#pragma once

#include <array>
#include <typeinfo>

#include "sim/bots/active_connections.h"
#include "sim/bots/priority_queue.h"
#include "sim/bots/waypoint_index.h"
#include "sim/data/bots/bot_waypoints.h"
#include "sim/data/targeting/closest.h"
#include "sim/systems/weapons/shot_types.h"

namespace detrix {

struct DijkstraElement {
    FP pathLength;
    /// Never positive: a credit from negative modifiers, which absorbs positive ones further on.
    FP bonusLength;
    int32_t currentIdx = 0;
    int32_t previousIdx = 0;

    bool operator<(const DijkstraElement& other) const { return pathLength < other.pathLength; }
};

/// A target that a bot would shoot at or follow if it were in sight.
struct SightCandidate {
    FP sqrDistance;
    BotTarget target;
    BotAttackTarget attackTarget;
};

/// Scratch data of whoever runs bots. Never part of a frame.
struct BotSystemCache {
    bool payloadHasValue = false;
    int32_t payloadClosestNodeIdx = 0;
    FPVector2 payloadPosition;
    std::vector<int32_t> calculatePath_previousNode;
    PriorityQueue<DijkstraElement> calculatePath_queue;
    std::vector<int32_t> calculatePath_settled;
    /// What the character of each slot adds to a connection it stands on, in the search under way.
    std::array<FP, maxPlayers> calculatePath_weightOfSlot{};
    WaypointIndex waypointIndex;
    std::vector<MeleeHitTarget> meleeTargets;
    std::vector<SightCandidate> sightCandidates;
    enum class AbilityKind : uint8_t { Other, PushAway, IceBlock, Ghost, Dash, Teleport, FireWeapon };
    /// Of each class of ability met so far, which kind a bot uses it as.
    std::vector<std::pair<const std::type_info*, AbilityKind>> abilityKinds;
    /// The bot data of each difficulty and side met so far, as the map data read it in the asset database installed
    /// then, which do not change while it stays installed.
    struct KnownBotData {
        const void* database = nullptr;
        const MapExtraData* extras = nullptr;
        int32_t difficulty = 0;
        Team team{};
        const BotData* data = nullptr;
    };
    std::vector<KnownBotData> botDatas;
    /// Drawn from in place of the frame's generators when a bot runs outside the step.
    RNGSession rng;
};

/// Ties go to the lower index. Throws for an empty graph.
Closest<int32_t> findClosestNode(const Frame& f, const BotWaypoints& waypoints, FPVector2 point);
/// The same, with the fixed nodes sorted in `index`, which it updates.
Closest<int32_t> findClosestNode(const Frame& f, const BotWaypoints& waypoints, FPVector2 point, WaypointIndex& index);

/// One character's search for the cheapest way through the graph.
struct PathSearch {
    const Frame& f;
    const Character& me;
    const BotWaypoints& waypoints;
    PathWeightModifiers modifiers;
    BotSystemCache& cache;
    const ActiveConnections& connections;

    /// The node to go to next, or `WAYPOINT_NONE`.
    int32_t determineNextWaypoint(int32_t currentNodeIdx, int32_t targetNodeIdx) const {
        return calculatePath(currentNodeIdx, targetNodeIdx).getOrElse(WAYPOINT_NONE);
    }
    /// Uses disabled connections only when there is no other way.
    Option<int32_t> calculatePath(int32_t startIdx, int32_t targetIdx) const;
    Option<int32_t> calculatePath(int32_t startIdx, int32_t targetIdx, bool includeDisabledConnections) const;

private:
    /// Settles nodes from `startIdx` until `targetIdx` is settled, or all it reaches with `WAYPOINT_NONE`, and lists
    /// in the cache each node's previous one and, if `settled`, the order in which they were settled.
    void search(int32_t startIdx, int32_t targetIdx, bool includeDisabledConnections,
                std::vector<int32_t>* settled) const;
    /// Fills the cache's weight of each slot for `weighOn`.
    void weighCharacters() const;
    /// What the other visible characters on a connection, `present`, add to its cost.
    FP weighOn(const ActiveConnections::Characters& present) const;
    /// The cache's index of the graph, if this search can read its paths.
    const WaypointIndex* staticPaths() const;
};

} // namespace detrix
