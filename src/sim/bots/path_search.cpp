/*
 * Finds the node nearest a point, and the first step of the cheapest route between two nodes.
 * Unweighted requests on a graph whose paths are static are answered from rows in the cache's
 * index, each filled by one full search; others search afresh, first over enabled connections and
 * then, if that fails, over all. A search leaves its result in the cache's previous-node list,
 * which must be read before the next search overwrites it. Searches therefore must not share a
 * cache at the same time.
 */
#include "sim/bots/path_search.h"

#include <algorithm>

namespace detrix {
namespace {

constexpr int32_t unvisited = -1;
// Differs from `unvisited` so that the start node, which has no previous one, still counts as
// settled.
constexpr int32_t beforeStart = -2;

void checkNode(const BotWaypoints& waypoints, const char* name, int32_t index) {
    if (index < 0 || index >= std::ssize(waypoints.nodes)) fail("Invalid {0}: {1}", name, index);
}

/// What the search reads of a connection, in a graph whose edges are not listed.
BotWaypoints::Edge edgeOf(const BotWaypoints& waypoints, const BotWaypointNode::Connection& connection) {
    const auto index = static_cast<size_t>(connection.connectionIdx);
    // A length of -1 tells `search` to work the length out itself.
    return {connection.nodeIndex, connection.connectionIdx,
            connection.type == BotWaypointNode::Connection::Type::Teleport,
            !connection.enabledCondition && connection.blockingBodiesIdx.empty(),
            index < waypoints.staticLength.size() ? waypoints.staticLength[index] : FP(-1)};
}

/// The listed edges of a node, side by side, or none if the graph has changed since they were listed.
std::span<const BotWaypoints::Edge> edgesOf(const BotWaypoints& waypoints, int32_t index, const BotWaypointNode& node) {
    const auto at = static_cast<size_t>(index);
    if (waypoints.firstEdge.size() != waypoints.nodes.size() + 1) return {};
    const auto first = static_cast<size_t>(waypoints.firstEdge[at]);
    const auto end = static_cast<size_t>(waypoints.firstEdge[at + 1]);
    // On a mismatch no edges are returned, and `search` builds each one from the node's own
    // connection.
    if (end - first != node.connections.size() || end > waypoints.edges.size()) return {};
    return std::span(waypoints.edges).subspan(first, end - first);
}

} // namespace

Closest<int32_t> findClosestNode(const Frame& f, const BotWaypoints& waypoints, FPVector2 point) {
    // Every bot asks of every node several times a step, and most nodes stand still: their positions lie side by side
    // once the graph is initialized.
    const bool initialized = waypoints.fixedPosition.size() == waypoints.nodes.size();
    const auto positionOf = [&](size_t index) {
        const BotWaypointNode& node = waypoints.nodes[index];
        if (!initialized) return node.type == BotWaypointNode::Type::Static ? node.static_.position : node.position(f);
        const auto& [attached, position] = waypoints.fixedPosition[index];
        return attached ? node.position(f) : position;
    };
    static_cast<void>(waypoints.node(0)); // throws for an empty graph
    Closest<int32_t> best{0, distanceSquared(positionOf(0), point)};
    for (size_t index = 1; index < waypoints.nodes.size(); ++index) {
        const FP sqrDistance = distanceSquared(positionOf(index), point);
        // Strictly nearer, so the first of equally distant nodes stays.
        if (sqrDistance < best.distanceSquared) best = {static_cast<int32_t>(index), sqrDistance};
    }
    return best;
}

const WaypointIndex* PathSearch::staticPaths() const {
    // Modifiers price connections by who stands on them now, which a stored row can't reflect.
    if (modifiers != PathWeightModifiers()) return nullptr;
    cache.waypointIndex.update(waypoints);
    return cache.waypointIndex.pathsAreStatic() ? &cache.waypointIndex : nullptr;
}

Closest<int32_t> findClosestNode(const Frame& f, const BotWaypoints& waypoints, FPVector2 point, WaypointIndex& index) {
    index.update(waypoints);
    if (!index.sortsNodesFor(point)) return findClosestNode(f, waypoints, point);
    static_cast<void>(waypoints.node(0)); // throws for an empty graph
    Option<Closest<int32_t>> best = index.closestFixedNode(point);
    for (const int32_t attached : index.attachedNodes()) {
        const FP sqrDistance = distanceSquared(waypoints.nodes[static_cast<size_t>(attached)].position(f), point);
        // Attached nodes are compared after the sorted ones, so ties need the index test to agree
        // with the plain scan: attached node 3 replaces fixed node 7 at the same distance.
        if (!best || sqrDistance < best.get().distanceSquared ||
            (sqrDistance == best.get().distanceSquared && attached < best.get().a))
            best = some(Closest<int32_t>{attached, sqrDistance});
    }
    return best.get();
}

Option<int32_t> PathSearch::calculatePath(int32_t startIdx, int32_t targetIdx) const {
    if (const WaypointIndex* paths = staticPaths()) {
        checkNode(waypoints, "targetIdx", targetIdx);
        checkNode(waypoints, "startIdx", startIdx);
        if (!paths->hasRow(startIdx)) {
            // No node matches `WAYPOINT_NONE`, so the search runs until it has settled all it can
            // reach, and one run serves every target from this start.
            search(startIdx, WAYPOINT_NONE, false, &cache.calculatePath_settled);
            cache.waypointIndex.fillRow(startIdx, cache.calculatePath_settled, cache.calculatePath_previousNode);
        }
        // Every connection is enabled: a search that may use disabled ones finds none more.
        const int32_t next = paths->next(startIdx, targetIdx);
        return next == WAYPOINT_NONE ? None : some(next);
    }
    const Option<int32_t> next = calculatePath(startIdx, targetIdx, false);
    return next ? next : calculatePath(startIdx, targetIdx, true);
}

Option<int32_t> PathSearch::calculatePath(int32_t startIdx, int32_t targetIdx, bool includeDisabledConnections) const {
    checkNode(waypoints, "targetIdx", targetIdx);
    checkNode(waypoints, "startIdx", startIdx);
    // The walk back below relies on this: from the start itself it would step to `beforeStart`,
    // which is no valid index.
    if (startIdx == targetIdx) return some(targetIdx);

    search(startIdx, targetIdx, includeDisabledConnections, nullptr);
    const auto previous = [&](int32_t node) { return cache.calculatePath_previousNode.at(static_cast<size_t>(node)); };
    if (previous(targetIdx) == unvisited) return None;
    // Walks back to the node whose previous one is the start. For a route 3, 5, 8, node 8 came
    // from 5 and 5 from 3, so the answer is 5.
    int32_t next = targetIdx;
    while (previous(next) != startIdx) next = previous(next);
    return some(next);
}

void PathSearch::search(int32_t startIdx, int32_t targetIdx, bool includeDisabledConnections,
                        std::vector<int32_t>* settled) const {
    // Without modifiers `present` stays empty, so the lookup by connection below finds nobody and
    // the bonus stays 0.
    const bool weighted = modifiers != PathWeightModifiers();
    std::span<const ActiveConnections::Characters> present;
    if (weighted) {
        weighCharacters();
        present = connections.charactersOnConnections(f);
    }
    cache.calculatePath_previousNode.assign(waypoints.nodes.size(), unvisited);
    if (settled) settled->clear();
    const auto previous = [&](int32_t node) -> int32_t& {
        return cache.calculatePath_previousNode.at(static_cast<size_t>(node));
    };
    PriorityQueue<DijkstraElement>& queue = cache.calculatePath_queue;
    queue.Clear();
    queue.Enqueue({0, 0, startIdx, beforeStart});

    while (queue.Count() > 0) {
        const DijkstraElement here = queue.Dequeue();
        // A node can be queued once for each way found to it. The first entry to leave the queue
        // settles it, and the later ones are dropped here.
        if (previous(here.currentIdx) != unvisited) continue;
        previous(here.currentIdx) = here.previousIdx;
        if (settled) settled->push_back(here.currentIdx);
        if (here.currentIdx == targetIdx) break;

        const BotWaypointNode& node = waypoints.node(here.currentIdx);
        const std::span<const BotWaypoints::Edge> edges = edgesOf(waypoints, here.currentIdx, node);
        for (size_t k = 0; k < node.connections.size(); ++k) {
            const BotWaypoints::Edge edge = k < edges.size() ? edges[k] : edgeOf(waypoints, node.connections[k]);
            if (previous(edge.nodeIndex) != unvisited) continue;
            const BotWaypointNode::Connection& connection = node.connections[k];
            if (!includeDisabledConnections && !edge.unconditional && !connection.isEnabled(f)) continue;

            FP length = here.pathLength;
            if (!edge.teleport)
                length += edge.fixedLength >= 0 ? edge.fixedLength : waypoints.connectionLength(f, node, connection);
            // A negative weight never shortens the path, since lengths that fell along the way
            // would break the order in which nodes settle. It is carried as credit instead. With
            // length 10, bonus -3 and an edge of 4, a weight of 5 leaves 2 after the credit, so
            // the length becomes 16 and the bonus 0; a weight of 1 gives length 14 and bonus -2.
            FP bonus = here.bonusLength;
            // Most connections have nobody on them.
            if (const auto at = static_cast<size_t>(edge.connectionIdx); at < present.size() && present[at].any())
                bonus += weighOn(present[at]);
            if (bonus > 0) length += std::exchange(bonus, 0);
            queue.Enqueue({length, bonus, edge.nodeIndex, here.currentIdx});
        }
    }
}

void PathSearch::weighCharacters() const {
    // Whoever is skipped below, such as the bot itself or an invisible character, keeps weight 0
    // and leaves costs unchanged.
    cache.calculatePath_weightOfSlot.fill(0);
    for (const Character& other : f.GetAllCharacters()) {
        const auto slot = static_cast<size_t>(other.EntityIndex());
        if (slot >= maxPlayers || other.entityRef() == me.entityRef() || other.isInvisible()) continue;
        cache.calculatePath_weightOfSlot[slot] = me.isFriendWith(other) ? modifiers.friend_ : modifiers.enemy;
    }
}

FP PathSearch::weighOn(const ActiveConnections::Characters& present) const {
    // With `friend_` at 2 and `enemy` at -5, two friends and one enemy give 2 + 2 - 5 = -1, a
    // credit.
    FP sum = 0;
    // Sums of raw values, in any order.
    for (size_t slot = 0; slot < maxPlayers; ++slot)
        if (present[slot]) sum += cache.calculatePath_weightOfSlot[slot];
    return sum;
}

} // namespace detrix
