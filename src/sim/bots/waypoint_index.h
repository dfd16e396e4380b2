#pragma once

#include <span>
#include <vector>

#include "sim/bots/connection_segments.h"
#include "sim/data/bots/bot_waypoints.h"
#include "sim/data/targeting/closest.h"

namespace detrix {

inline constexpr int32_t WAYPOINT_NONE = -1;

/// What bots derive from a waypoint graph alone, without a frame: it is kept while the graph stays as it was, and a
/// frame that is rolled back or loaded finds nothing in it to undo.
class WaypointIndex {
public:
    /// Makes it that of `waypoints`: anew where the graph is another, lies elsewhere, has lists of other sizes, or,
    /// since `askAgain`, has changed. Linear in the graph then, else a few comparisons.
    void update(const BotWaypoints& waypoints);
    /// The graph, though it lies where it did, may have changed.
    void askAgain() { checked_ = false; }

    /// Whether the frame cannot change the graph's paths, which a row from every node can then hold: every
    /// connection is unconditional and, unless it teleports, of a fixed length, each node's connections are those
    /// listed, and the graph is small enough. A search without weights then reads a row of first steps instead,
    /// made by one search from the start that goes on past every target: a search that stops at its target has by
    /// then settled all that the row holds for it, ties and all.
    bool pathsAreStatic() const { return pathsAreStatic_; }
    /// Of a static graph: the node to go to first from `startIdx` to `targetIdx`, `startIdx` itself for the start,
    /// or `WAYPOINT_NONE`.
    int32_t next(int32_t startIdx, int32_t targetIdx) const {
        return rows_[static_cast<size_t>(startIdx) * nodeCount_ + static_cast<size_t>(targetIdx)];
    }
    bool hasRow(int32_t startIdx) const { return made_[static_cast<size_t>(startIdx)]; }
    /// Fills the row of `startIdx` from the nodes in the order that its search settled them, and their previous ones.
    void fillRow(int32_t startIdx, std::span<const int32_t> settled, std::span<const int32_t> previous);

    /// Whether the fixed nodes are sorted for a search of the closest one to `point`: not where a square of a
    /// distance along one axis could overflow.
    bool sortsNodesFor(FPVector2 point) const;
    /// The fixed node closest to `point`, the lower index of equals, as a scan of all would find it; None if there
    /// is none. Looks only at those whose distance along the x axis alone is no more than the closest so far.
    Option<Closest<int32_t>> closestFixedNode(FPVector2 point) const;
    /// The nodes that ride on something, in index order.
    std::span<const int32_t> attachedNodes() const { return attached_; }

    /// Whether no node rides on anything, so that the connections, as segments, stand still too.
    bool segmentsAreFixed() const { return segmentsAreFixed_; }
    /// Of such a graph: each connection once, the first of a pair that leads both ways, in node order.
    std::span<const ConnectionSegment> fixedSegments() const { return segments_; }
    /// Their columns for `reach`, made again only for another reach; null where they cannot be made.
    const SegmentColumns* fixedColumns(FP reach);

private:
    struct FixedNode {
        FPVector2 position;
        int32_t index;
    };

    /// Where the graph and its lists lay when last checked.
    struct Place {
        const BotWaypoints* waypoints = nullptr;
        const void* nodes = nullptr;
        const void* edges = nullptr;
        const void* firstEdge = nullptr;
        const void* fixedPosition = nullptr;
        const void* opposite = nullptr;
        size_t nodeCount = 0, edgeCount = 0, firstEdgeCount = 0, fixedPositionCount = 0, oppositeCount = 0;

        bool operator==(const Place&) const = default;
    };
    static Place placeOf(const BotWaypoints& waypoints);
    bool sameGraph(const BotWaypoints& waypoints) const;
    void derive(const BotWaypoints& waypoints);
    /// With `listed` telling whether the list of edges holds every node's connections, each to a node of the graph.
    void deriveSegments(bool listed);

    bool checked_ = false;
    Place place_;

    // What it was derived from.
    size_t nodeCount_ = 0;
    std::vector<size_t> connectionCounts_;
    std::vector<BotWaypoints::Edge> edges_;
    std::vector<int32_t> firstEdge_;
    std::vector<std::pair<bool, FPVector2>> fixedPosition_;
    std::vector<int16_t> opposite_;

    bool pathsAreStatic_ = false;
    std::vector<int32_t> rows_;
    std::vector<bool> made_;

    /// Unless some node is not listed in `fixedPosition` or some fixed one lies where squares could overflow.
    bool sortsNodes_ = false;
    /// By x, then by index.
    std::vector<FixedNode> sorted_;
    std::vector<int32_t> attached_;

    bool segmentsAreFixed_ = false;
    std::vector<ConnectionSegment> segments_;
    Option<FP> columnsReach_;
    /// For `columnsReach_`, unless it could not be made.
    bool columnsMade_ = false;
    SegmentColumns columns_;
};

} // namespace detrix
