#pragma once

#include <utility>
#include <vector>

#include "sim/state/fwd.h"
#include "sim/values/optionals.h"

namespace detrix {

struct BotWaypoints;

struct BotWaypointNodeStatic {
    FPVector2 position;

    QEL_FIELDS(position)
};

/// A node that rides on a body or a platform.
struct BotWaypointNodeAttached {
    enum class AttachedTo : std::uint8_t { AnchorableBody, MovingPlatform };
    QEL_NESTED_ENUM_NAMES(AttachedTo, AnchorableBody, MovingPlatform)

    AttachedTo attachedTo{};
    /// Only the index that `attachedTo` names is used.
    std::int32_t anchorableBodyIndex = 0, movingPlatformIndex = 0;
    /// In the carrier's own frame.
    FPVector2 offset;

    QEL_FIELDS(attachedTo, anchorableBodyIndex, movingPlatformIndex, offset)
};

struct BotWaypointNode {
    enum class Type : std::uint8_t { Static, Attached };
    QEL_NESTED_ENUM_NAMES(Type, Static, Attached)

    /// The connection is usable only while a platform rests at one end of its track.
    struct ConnectionCondition {
        std::int32_t movingPlatformId = 0;
        bool atEnd = false;

        QEL_FIELDS(movingPlatformId, atEnd)
    };

    struct Connection {
        enum class Type : std::uint8_t {
            Regular,
            HoldPosition,
            Jump = 3,
            StopAndJump,
            Teleport,
            JumpOverTunnel,
            DescentLeft,
            DescentRight
        };
        QEL_NESTED_ENUM_NAMES(Type, Regular, HoldPosition, Jump, StopAndJump, Teleport, JumpOverTunnel, DescentLeft,
                              DescentRight)

        Type type{};
        /// The target.
        std::int32_t nodeIndex = 0;
        Option<ConnectionCondition> enabledCondition;
        /// Map bodies that block the way while all of them exist.
        std::vector<std::uint8_t> blockingBodiesIdx;
        /// Given by `BotWaypoints::initialize`.
        std::int16_t connectionIdx = 0;

        const BotWaypointNode& targetNode(const BotWaypoints& waypoints) const;
        bool isEnabled(const Frame& f) const;

        QEL_FIELDS(type, nodeIndex, enabledCondition, blockingBodiesIdx)
    };

    Type type{};
    /// Only the member that `type` names is used.
    BotWaypointNodeStatic static_;
    BotWaypointNodeAttached attached;
    std::vector<Connection> connections;

    /// Throws when the carrier of an attached node is gone.
    FPVector2 position(const Frame& f) const;
    /// The first connection to that node, or null.
    const Connection* findConnectionTo(std::int32_t targetNode) const;
    const Connection& findConnectionOrThrow(std::int32_t targetNodeIdx) const;

    QEL_FIELDS(type, static_, attached, connections)
};

/// The directed graph over which bots find their way.
struct BotWaypoints {
    static constexpr std::int16_t NO_CONNECTION = -1;

    std::vector<BotWaypointNode> nodes;

    std::int16_t totalConnections = 0;
    /// For each connection, the one that leads back, or `NO_CONNECTION`.
    std::vector<std::int16_t> oppositeConnectionIdx;
    /// For each connection, its source and target node.
    std::vector<std::pair<std::int32_t, std::int32_t>> connectionNodes;
    /// For each connection between two static nodes, the distance between them; else negative.
    std::vector<FP> staticLength;
    /// For each node, whether it rides on something and, if not, its position: a scan over all nodes reads these
    /// side by side.
    std::vector<std::pair<bool, FPVector2>> fixedPosition;
    /// What a path search reads of a connection, side by side: a node's connections, in their order, are
    /// `edges[firstEdge[node]]` up to `edges[firstEdge[node + 1]]`.
    struct Edge {
        std::int32_t nodeIndex = 0;
        std::int16_t connectionIdx = 0;
        bool teleport = false;
        /// Without a condition or blocking bodies, so always enabled.
        bool unconditional = false;
        /// As in `staticLength`.
        FP fixedLength;
    };
    std::vector<Edge> edges;
    std::vector<std::int32_t> firstEdge;

    /// Numbers the connections in node order and fills the seven fields above.
    void initialize();

    /// Throws for an index outside the graph.
    const BotWaypointNode& node(std::int32_t index) const;
    Option<std::int16_t> oppositeConnection(std::int32_t connectionIdx) const;
    FPVector2 connectionCenter(const Frame& f, std::int32_t connectionIdx) const;
    /// From `source`, the node that `connection` leaves, to its target.
    FP connectionLength(const Frame& f, const BotWaypointNode& source,
                        const BotWaypointNode::Connection& connection) const;

    QEL_FIELDS(nodes)
};

} // namespace detrix
