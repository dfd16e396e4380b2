#include "sim/bots/active_connections.h"

#include <algorithm>

#include "platform/lockstep/session/log.h"
#include "sim/data/assets.h"
#include "sim/data/targeting/closest.h"
#include "sim/systems/clock.h"
#include "sim/values/fp_exts.h"

namespace detrix {
namespace {

void addRecord(Globals& globals, const Character& character, int16_t connectionIdx) {
    if (globals.entityConnectionsCount >= globals.entityConnections.size())
        return gameLog().error("Too many entity connections");
    globals.entityConnections[globals.entityConnectionsCount++] = {character.entityRef(), connectionIdx};
}

/// Calls `visit(from, to, connectionIdx)` for each connection once, the one of a pair that comes first, in node order,
/// placing each node as it comes to it.
template <typename Visit>
void forEachConnectionOnce(const Frame& f, Visit&& visit) {
    const BotWaypoints& waypoints = f.mapExtras().waypoints;
    for (const BotWaypointNode& node : waypoints.nodes) {
        const FPVector2 from = node.position(f);
        for (const BotWaypointNode::Connection& connection : node.connections) {
            const Option<int16_t> opposite = waypoints.oppositeConnection(connection.connectionIdx);
            if (opposite && opposite.get() < connection.connectionIdx) continue;
            visit(from, connection.targetNode(waypoints).position(f), connection.connectionIdx);
        }
    }
}

/// Each connection once, in that order, into `segments`.
void listSegments(const Frame& f, std::vector<ConnectionSegment>& segments) {
    segments.clear();
    forEachConnectionOnce(f, [&](const FPVector2& from, const FPVector2& to, int16_t connectionIdx) {
        segments.push_back(ConnectionSegment::between(from, to, connectionIdx));
    });
}

/// The same, reading the nodes as it goes: what a scan does where a node cannot be placed, so that it lists the same
/// connections before it fails.
void addConnectionsOfByNodes(Frame& f, const Character& character, FP sqrRadius) {
    const FPVector2 position = character.transform2D.position;
    Option<Closest<int16_t>> closest;
    forEachConnectionOnce(f, [&](const FPVector2& from, const FPVector2& to, int16_t connectionIdx) {
        const FP sqrDistance = distanceSquared(position, FPMath2::closestPointOnSegment(position, from, to));
        if (sqrDistance <= sqrRadius) addRecord(f.Global(), character, connectionIdx);
        Closest<>::update(closest, connectionIdx, sqrDistance);
    });
    if (closest && closest.get().distanceSquared > sqrRadius) addRecord(f.Global(), character, closest.get().a);
}

void addConnectionsOf(Frame& f, std::span<const ConnectionSegment> segments, const SegmentColumns* columns,
                      const Character& character, FP sqrRadius) {
    const FPVector2 position = character.transform2D.position;
    if (columns && isSmall(position)) {
        // Then a connection out of reach across x, or whose box is out of reach, is out of reach, and a character with
        // a connection in reach lists those alone.
        bool listed = false;
        for (const int32_t index : columns->near(position.x)) {
            const ConnectionSegment& segment = segments[static_cast<size_t>(index)];
            const FPVector2 nearest(FPMath::clamp(position.x, segment.min.x, segment.max.x),
                                    FPMath::clamp(position.y, segment.min.y, segment.max.y));
            if (distanceSquared(position, nearest) > sqrRadius) continue;
            if (distanceSquared(position, FPMath2::closestPointOnSegment(position, segment.from, segment.to)) >
                sqrRadius)
                continue;
            addRecord(f.Global(), character, segment.connectionIdx);
            listed = true;
        }
        if (listed) return;
        // None is in reach, so the closest, the first of equals, is looked for outward across the columns.
        Option<Closest<int32_t>> closest;
        const auto visit = [&](int32_t index) {
            const ConnectionSegment& segment = segments[static_cast<size_t>(index)];
            const FPVector2 nearest(FPMath::clamp(position.x, segment.min.x, segment.max.x),
                                    FPMath::clamp(position.y, segment.min.y, segment.max.y));
            if (closest && distanceSquared(position, nearest) > closest.get().distanceSquared) return;
            const FP sqrDistance =
                distanceSquared(position, FPMath2::closestPointOnSegment(position, segment.from, segment.to));
            if (!closest || sqrDistance < closest.get().distanceSquared ||
                (sqrDistance == closest.get().distanceSquared && index < closest.get().a))
                closest = some(Closest<int32_t>{index, sqrDistance});
        };
        // A square of a gap as large as the coordinates could overflow: such a column is looked at all the same.
        const auto goOn = [&](int64_t gap) {
            return gap >= smallRaw || !closest || FP::fromRaw(gap) * FP::fromRaw(gap) <= closest.get().distanceSquared;
        };
        if (columns->outward(position.x, visit, goOn)) {
            if (closest && closest.get().distanceSquared > sqrRadius)
                addRecord(f.Global(), character, segments[static_cast<size_t>(closest.get().a)].connectionIdx);
            return;
        }
    }
    Option<Closest<int16_t>> closest;
    for (const ConnectionSegment& segment : segments) {
        // The closest point on a segment lies within its box, so no point of it is nearer than the box: a connection
        // whose box is out of reach and no nearer than the closest so far could neither be listed nor be closest.
        const FPVector2 nearest(FPMath::clamp(position.x, segment.min.x, segment.max.x),
                                FPMath::clamp(position.y, segment.min.y, segment.max.y));
        const FP leastSqrDistance = distanceSquared(position, nearest);
        if (leastSqrDistance > sqrRadius && closest && leastSqrDistance >= closest.get().distanceSquared) continue;

        const FP sqrDistance =
            distanceSquared(position, FPMath2::closestPointOnSegment(position, segment.from, segment.to));
        if (sqrDistance <= sqrRadius) addRecord(f.Global(), character, segment.connectionIdx);
        Closest<>::update(closest, segment.connectionIdx, sqrDistance);
    }
    if (closest && closest.get().distanceSquared > sqrRadius) addRecord(f.Global(), character, closest.get().a);
}

} // namespace

void ActiveConnections::update(Frame& f, WaypointIndex& index) {
    const GameConfig::BotCharacters& settings = f.gameConfig().botCharacters;
    if (isEvery(f, settings.recalculateClosestConnectionsForAll))
        recalculateClosestConnections(f, settings.distanceToNearbyConnections, index);
    stale = true;
}

ActiveConnections::Characters ActiveConnections::getCharactersOnConnection(const Frame& f,
                                                                           int32_t connectionIdx) const {
    if (stale) initConnectionDict(f);
    const auto index = static_cast<size_t>(connectionIdx);
    return index < connectionToCharacters.size() ? connectionToCharacters[index] : Characters();
}

std::span<const ActiveConnections::Characters> ActiveConnections::charactersOnConnections(const Frame& f) const {
    if (stale) initConnectionDict(f);
    return connectionToCharacters;
}

void ActiveConnections::recalculateClosestConnections(Frame& f, FP radius, WaypointIndex& index) {
    f.Global().entityConnectionsCount = 0;
    // A unit more than the radius, so that any box beyond it across x is beyond the radius.
    const FP reach = FPMath::abs(radius) + 1;
    index.update(f.mapExtras().waypoints);
    if (index.segmentsAreFixed()) {
        const SegmentColumns* columns = index.fixedColumns(reach);
        for (const Character& character : f.GetAllCharacters())
            addConnectionsOf(f, index.fixedSegments(), columns, character, radius * radius);
        return;
    }
    // Listed anew by every scan, which moves nothing, from the frame alone; kept only so that a step allocates nothing.
    thread_local std::vector<ConnectionSegment> segments;
    thread_local SegmentColumns columns;
    bool listed = false;
    bool small = false;
    for (const Character& character : f.GetAllCharacters()) {
        if (!std::exchange(listed, true)) {
            try {
                listSegments(f, segments);
            } catch (...) {
                for (const Character& each : f.GetAllCharacters()) addConnectionsOfByNodes(f, each, radius * radius);
                throw;
            }
            small = columns.build(segments, reach);
        }
        addConnectionsOf(f, segments, small ? &columns : nullptr, character, radius * radius);
    }
}

void ActiveConnections::initConnectionDict(const Frame& f) const {
    for (const int16_t connectionIdx : marked) connectionToCharacters[static_cast<size_t>(connectionIdx)].reset();
    marked.clear();
    for (int32_t i = 0; i < f.Global().entityConnectionsCount; ++i) {
        const EntityOnConnection& record = f.Global().entityConnections[i];
        if (!f.CharacterExists(record.character)) continue;

        const auto mark = [&](int16_t connectionIdx) {
            connectionToCharacters.at(static_cast<size_t>(connectionIdx))
                .set(static_cast<size_t>(record.character.index));
            marked.push_back(connectionIdx);
        };
        mark(record.connectionIdx);
        if (const auto opposite = f.mapExtras().waypoints.oppositeConnection(record.connectionIdx))
            mark(opposite.get());
    }
    stale = false;
}

} // namespace detrix
