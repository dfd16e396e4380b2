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

/// A connection as a segment, with the box around it that bounds how close any of its points can be.
struct ConnectionSegment {
    FPVector2 from, to, min, max;
    int16_t connectionIdx;
};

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
        segments.push_back({from, to, FPVector2(FPMath::min(from.x, to.x), FPMath::min(from.y, to.y)),
                            FPVector2(FPMath::max(from.x, to.x), FPMath::max(from.y, to.y)), connectionIdx});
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

/// Within this raw size, a squared distance is exact enough that the closest point of a segment, which lies in its
/// box, is no nearer than the box.
constexpr int64_t smallRaw = int64_t{1} << 30;

bool isSmall(FPVector2 point) {
    return point.x.raw > -smallRaw && point.x.raw < smallRaw && point.y.raw > -smallRaw && point.y.raw < smallRaw;
}

/// Columns across x, each listing in order the segments whose boxes come within reach of it.
class SegmentColumns {
public:
    /// False, and lists nothing, where the segments are not all small.
    bool build(std::span<const ConnectionSegment> segments, FP reach) {
        first.clear();
        listed.clear();
        if (segments.empty() || reach.raw >= smallRaw) return false;
        int64_t right = left = segments.front().min.x.raw;
        for (const ConnectionSegment& segment : segments) {
            if (!isSmall(segment.min) || !isSmall(segment.max)) return false;
            left = std::min(left, segment.min.x.raw);
            right = std::max(right, segment.max.x.raw);
        }
        this->reach = reach.raw;
        left -= this->reach;
        right += this->reach;
        // Few enough that most segments lie in one or two.
        const auto count = static_cast<int64_t>(std::clamp<size_t>(segments.size() / 16, 1, 64));
        width = (right - left) / count + 1;
        first.assign(static_cast<size_t>(count) + 1, 0);
        for (const ConnectionSegment& segment : segments)
            for (int64_t column = columnOf(segment.min.x.raw - this->reach);
                 column <= columnOf(segment.max.x.raw + this->reach); ++column)
                ++first[static_cast<size_t>(column) + 1];
        for (size_t column = 1; column < first.size(); ++column) first[column] += first[column - 1];
        listed.resize(static_cast<size_t>(first.back()));
        std::vector<int32_t>& next = filled;
        next.assign(first.begin(), first.end() - 1);
        for (size_t index = 0; index < segments.size(); ++index)
            for (int64_t column = columnOf(segments[index].min.x.raw - this->reach);
                 column <= columnOf(segments[index].max.x.raw + this->reach); ++column)
                listed[static_cast<size_t>(next[static_cast<size_t>(column)]++)] = static_cast<int32_t>(index);
        return true;
    }

    /// Every segment whose box is within reach of `x` across x, with some more.
    std::span<const int32_t> near(FP x) const {
        if (x.raw < left || columnOf(x.raw) >= std::ssize(first) - 1) return {};
        const auto column = static_cast<size_t>(columnOf(x.raw));
        return std::span(listed).subspan(static_cast<size_t>(first[column]),
                                         static_cast<size_t>(first[column + 1] - first[column]));
    }

private:
    int64_t columnOf(int64_t x) const { return (x - left) / width; }

    int64_t left = 0, width = 1, reach = 0;
    std::vector<int32_t> first, listed, filled;
};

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

void ActiveConnections::update(Frame& f) {
    const GameConfig::BotCharacters& settings = f.gameConfig().botCharacters;
    if (isEvery(f, settings.recalculateClosestConnectionsForAll))
        recalculateClosestConnections(f, settings.distanceToNearbyConnections);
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

void ActiveConnections::recalculateClosestConnections(Frame& f, FP radius) {
    f.Global().entityConnectionsCount = 0;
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
            // A unit more than the radius, so that any box beyond it across x is beyond the radius.
            small = columns.build(segments, FPMath::abs(radius) + 1);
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
