#include "sim/bots/waypoint_index.h"

#include <algorithm>

namespace detrix {
namespace {

/// Rows of first steps hold a node for every pair of nodes: at most 4 MiB of them.
constexpr size_t maxNodesWithRows = 1024;

/// Within it on both axes, the square of a distance along one axis, or the sum of two, cannot overflow.
constexpr FP squaresBound = 1 << 14;

bool withinSquares(FPVector2 point) {
    const auto within = [](FP value) { return value > -squaresBound && value < squaresBound; };
    return within(point.x) && within(point.y);
}

bool sameEdge(const BotWaypoints::Edge& a, const BotWaypoints::Edge& b) {
    return a.nodeIndex == b.nodeIndex && a.connectionIdx == b.connectionIdx && a.teleport == b.teleport &&
           a.unconditional == b.unconditional && a.fixedLength == b.fixedLength;
}

} // namespace

WaypointIndex::Place WaypointIndex::placeOf(const BotWaypoints& waypoints) {
    return {&waypoints,
            waypoints.nodes.data(),
            waypoints.edges.data(),
            waypoints.firstEdge.data(),
            waypoints.fixedPosition.data(),
            waypoints.oppositeConnectionIdx.data(),
            waypoints.nodes.size(),
            waypoints.edges.size(),
            waypoints.firstEdge.size(),
            waypoints.fixedPosition.size(),
            waypoints.oppositeConnectionIdx.size()};
}

bool WaypointIndex::sameGraph(const BotWaypoints& waypoints) const {
    return nodeCount_ == waypoints.nodes.size() &&
           std::ranges::equal(
               connectionCounts_, waypoints.nodes,
               [](size_t count, const BotWaypointNode& node) { return count == node.connections.size(); }) &&
           std::ranges::equal(firstEdge_, waypoints.firstEdge) &&
           std::ranges::equal(edges_, waypoints.edges, sameEdge) && fixedPosition_ == waypoints.fixedPosition &&
           opposite_ == waypoints.oppositeConnectionIdx;
}

void WaypointIndex::update(const BotWaypoints& waypoints) {
    const Place place = placeOf(waypoints);
    if (checked_ && place == place_) return;
    if (!sameGraph(waypoints)) derive(waypoints);
    checked_ = true;
    place_ = place;
}

void WaypointIndex::derive(const BotWaypoints& waypoints) {
    nodeCount_ = waypoints.nodes.size();
    connectionCounts_.clear();
    for (const BotWaypointNode& node : waypoints.nodes) connectionCounts_.push_back(node.connections.size());
    edges_ = waypoints.edges;
    firstEdge_ = waypoints.firstEdge;
    fixedPosition_ = waypoints.fixedPosition;
    opposite_ = waypoints.oppositeConnectionIdx;

    // Whether the list holds each node's connections, every one of them leading to a node of the graph.
    bool listed = firstEdge_.size() == nodeCount_ + 1 && firstEdge_.front() == 0 &&
                  static_cast<size_t>(firstEdge_.back()) == edges_.size();
    for (size_t node = 0; listed && node < nodeCount_; ++node) {
        const auto first = static_cast<size_t>(firstEdge_[node]);
        const auto end = static_cast<size_t>(firstEdge_[node + 1]);
        listed = first <= end && end - first == connectionCounts_[node];
    }
    listed = listed && std::ranges::all_of(edges_, [&](const BotWaypoints::Edge& edge) {
                 return edge.nodeIndex >= 0 && static_cast<size_t>(edge.nodeIndex) < nodeCount_;
             });

    // A search reads the frame only for a conditional connection or one whose length is not fixed, and reads the
    // connections themselves in place of the list where a node's count differs from it. Outside the graph, a search
    // fails as it comes to the connection: a row, which goes on further, could fail where that search does not.
    pathsAreStatic_ =
        listed && nodeCount_ <= maxNodesWithRows && std::ranges::all_of(edges_, [&](const BotWaypoints::Edge& edge) {
            return edge.unconditional && (edge.teleport || edge.fixedLength >= 0);
        });
    rows_.assign(pathsAreStatic_ ? nodeCount_ * nodeCount_ : 0, WAYPOINT_NONE);
    made_.assign(pathsAreStatic_ ? nodeCount_ : 0, false);

    sorted_.clear();
    attached_.clear();
    sortsNodes_ = fixedPosition_.size() == nodeCount_;
    for (size_t index = 0; sortsNodes_ && index < nodeCount_; ++index) {
        const auto& [attached, position] = fixedPosition_[index];
        if (attached) {
            attached_.push_back(static_cast<int32_t>(index));
        } else {
            sortsNodes_ = withinSquares(position);
            sorted_.push_back({position, static_cast<int32_t>(index)});
        }
    }
    std::ranges::sort(sorted_, [](const FixedNode& a, const FixedNode& b) {
        return a.position.x < b.position.x || (a.position.x == b.position.x && a.index < b.index);
    });
    deriveSegments(listed);
}

void WaypointIndex::deriveSegments(bool listed) {
    segments_.clear();
    columnsReach_ = None;
    // A scan that reads the nodes fails for a connection whose opposite cannot be looked up: it is left to fail so.
    segmentsAreFixed_ =
        listed && fixedPosition_.size() == nodeCount_ &&
        std::ranges::none_of(fixedPosition_, [](const auto& node) { return node.first; }) &&
        std::ranges::all_of(edges_, [&](const BotWaypoints::Edge& edge) {
            return edge.connectionIdx >= 0 && static_cast<size_t>(edge.connectionIdx) < opposite_.size();
        });
    for (size_t node = 0; segmentsAreFixed_ && node < nodeCount_; ++node) {
        const auto first = static_cast<size_t>(firstEdge_[node]);
        const auto end = static_cast<size_t>(firstEdge_[node + 1]);
        for (const BotWaypoints::Edge& edge : std::span(edges_).subspan(first, end - first)) {
            const int16_t opposite = opposite_[static_cast<size_t>(edge.connectionIdx)];
            if (opposite != BotWaypoints::NO_CONNECTION && opposite < edge.connectionIdx) continue;
            segments_.push_back(ConnectionSegment::between(fixedPosition_[node].second,
                                                           fixedPosition_[static_cast<size_t>(edge.nodeIndex)].second,
                                                           edge.connectionIdx));
        }
    }
}

const SegmentColumns* WaypointIndex::fixedColumns(FP reach) {
    if (!columnsReach_ || columnsReach_.get() != reach) {
        columnsMade_ = columns_.build(segments_, reach);
        columnsReach_ = some(reach);
    }
    return columnsMade_ ? &columns_ : nullptr;
}

void WaypointIndex::fillRow(int32_t startIdx, std::span<const int32_t> settled, std::span<const int32_t> previous) {
    int32_t* row = rows_.data() + static_cast<size_t>(startIdx) * nodeCount_;
    // A node is settled after the one before it, whose first step is then known.
    for (const int32_t node : settled) {
        const int32_t before = previous[static_cast<size_t>(node)];
        row[node] = node == startIdx ? startIdx : before == startIdx ? node : row[before];
    }
    made_[static_cast<size_t>(startIdx)] = true;
}

bool WaypointIndex::sortsNodesFor(FPVector2 point) const { return sortsNodes_ && withinSquares(point); }

Option<Closest<int32_t>> WaypointIndex::closestFixedNode(FPVector2 point) const {
    Option<Closest<int32_t>> best;
    const auto consider = [&](const FixedNode& node) {
        const FP sqrDistance = distanceSquared(node.position, point);
        if (!best || sqrDistance < best.get().distanceSquared ||
            (sqrDistance == best.get().distanceSquared && node.index < best.get().a))
            best = some(Closest<int32_t>{node.index, sqrDistance});
    };
    // The square along x alone is no more than the whole, and grows away from the point on either side.
    const auto inReach = [&](FP alongX) { return !best || alongX * alongX <= best.get().distanceSquared; };

    auto right = std::ranges::lower_bound(sorted_, point.x, {}, [](const FixedNode& node) { return node.position.x; });
    auto left = right;
    bool rightOpen = true, leftOpen = true;
    while (rightOpen || leftOpen) {
        rightOpen = rightOpen && right != sorted_.end() && inReach(right->position.x - point.x);
        leftOpen = leftOpen && left != sorted_.begin() && inReach(point.x - std::prev(left)->position.x);
        // The nearer side along x first, which narrows the reach soonest.
        if (rightOpen && (!leftOpen || right->position.x - point.x <= point.x - std::prev(left)->position.x)) {
            consider(*right++);
        } else if (leftOpen) {
            consider(*--left);
        }
    }
    return best;
}

} // namespace detrix
