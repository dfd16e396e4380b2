/*
 * Turns a graph of waypoint nodes into flat tables and answers lookups on it. Initializing numbers
 * the connections in node order, and that number indexes the per-connection tables, from opposites
 * to lengths. The tables are copies, so after a change to nodes or connections they are stale
 * until initialize runs again. Lookups by index are range checked, while a search by target scans
 * the node's own connections.
 */
#include "sim/data/bots/bot_waypoints.h"

namespace detrix {

const BotWaypointNode& BotWaypointNode::Connection::targetNode(const BotWaypoints& waypoints) const {
    return waypoints.node(nodeIndex);
}

const BotWaypointNode::Connection* BotWaypointNode::findConnectionTo(std::int32_t targetNode) const {
    for (const Connection& connection : connections) {
        if (connection.nodeIndex == targetNode) return &connection;
    }
    return nullptr;
}

const BotWaypointNode::Connection& BotWaypointNode::findConnectionOrThrow(std::int32_t targetNodeIdx) const {
    const Connection* connection = findConnectionTo(targetNodeIdx);
    if (!connection) fail("Could not find connection to node {0}", targetNodeIdx);
    return *connection;
}

void BotWaypoints::initialize() {
    connectionNodes.clear();
    for (std::size_t source = 0; source < nodes.size(); ++source) {
        for (BotWaypointNode::Connection& connection : nodes[source].connections) {
            // At most 32767 connections get numbers, 0 to 32766, so the total below still fits in
            // 16 bits.
            if (connectionNodes.size() == INT16_MAX) fail<OverflowException>("Too many waypoint connections");
            connection.connectionIdx = static_cast<std::int16_t>(connectionNodes.size());
            connectionNodes.emplace_back(source, connection.nodeIndex);
        }
    }
    totalConnections = static_cast<std::int16_t>(connectionNodes.size());

    // Needs the numbering above to be complete, since the way back may belong to a later node. If
    // connection 0 runs from node 0 to node 1 and connection 1 returns, this yields 1, 0.
    oppositeConnectionIdx.clear();
    for (const auto& [source, target] : connectionNodes) {
        const BotWaypointNode::Connection* back = node(target).findConnectionTo(source);
        oppositeConnectionIdx.push_back(back ? back->connectionIdx : NO_CONNECTION);
    }

    staticLength.clear();
    for (const auto& [source, target] : connectionNodes) {
        const bool fixed =
            node(source).type == BotWaypointNode::Type::Static && node(target).type == BotWaypointNode::Type::Static;
        // A distance is not negative, so -1 can mark a length that must be measured in the frame.
        staticLength.push_back(fixed ? distance(node(target).static_.position, node(source).static_.position) : FP(-1));
    }

    fixedPosition.clear();
    for (const BotWaypointNode& each : nodes)
        fixedPosition.emplace_back(each.type == BotWaypointNode::Type::Attached, each.static_.position);

    edges.clear();
    firstEdge.clear();
    for (const BotWaypointNode& each : nodes) {
        firstEdge.push_back(static_cast<std::int32_t>(edges.size()));
        for (const BotWaypointNode::Connection& connection : each.connections) {
            edges.push_back({connection.nodeIndex, connection.connectionIdx,
                             connection.type == BotWaypointNode::Connection::Type::Teleport,
                             !connection.enabledCondition && connection.blockingBodiesIdx.empty(),
                             staticLength[static_cast<std::size_t>(connection.connectionIdx)]});
        }
    }
    // Closing entry that gives the last node an end: nodes with 2, 0 and 1 connections yield 0, 2,
    // 2, 3.
    firstEdge.push_back(static_cast<std::int32_t>(edges.size()));
}

const BotWaypointNode& BotWaypoints::node(std::int32_t index) const { return nodes[checkIndex(index, nodes.size())]; }

Option<std::int16_t> BotWaypoints::oppositeConnection(std::int32_t connectionIdx) const {
    const std::int16_t opposite = oppositeConnectionIdx[checkIndex(connectionIdx, oppositeConnectionIdx.size())];
    return opposite == NO_CONNECTION ? None : some(opposite);
}

} // namespace detrix
