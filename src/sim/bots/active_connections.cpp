#include "sim/bots/active_connections.h"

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

void addConnectionsOf(Frame& f, const Character& character, FP sqrRadius) {
    const BotWaypoints& waypoints = f.mapExtras().waypoints;
    const FPVector2 position = character.transform2D.position;
    Option<Closest<int16_t>> closest;
    for (const BotWaypointNode& node : waypoints.nodes) {
        const FPVector2 from = node.position(f);
        for (const BotWaypointNode::Connection& connection : node.connections) {
            const Option<int16_t> opposite = waypoints.oppositeConnection(connection.connectionIdx);
            if (opposite && opposite.get() < connection.connectionIdx) continue;

            const FPVector2 to = connection.targetNode(waypoints).position(f);
            const FP sqrDistance = distanceSquared(position, FPMath2::closestPointOnSegment(position, from, to));
            if (sqrDistance <= sqrRadius) addRecord(f.Global(), character, connection.connectionIdx);
            Closest<>::update(closest, connection.connectionIdx, sqrDistance);
        }
    }
    if (closest && closest.get().distanceSquared > sqrRadius) addRecord(f.Global(), character, closest.get().a);
}

} // namespace

void ActiveConnections::update(Frame& f) {
    const GameConfig::BotCharacters& settings = f.gameConfig().botCharacters;
    if (isEvery(f, settings.recalculateClosestConnectionsForAll))
        recalculateClosestConnections(f, settings.distanceToNearbyConnections);
    initConnectionDict(f);
}

ActiveConnections::Characters ActiveConnections::getCharactersOnConnection(int32_t connectionIdx) const {
    const auto index = static_cast<size_t>(connectionIdx);
    return index < connectionToCharacters.size() ? connectionToCharacters[index] : Characters();
}

void ActiveConnections::recalculateClosestConnections(Frame& f, FP radius) {
    f.Global().entityConnectionsCount = 0;
    for (const Character& character : f.GetAllCharacters()) addConnectionsOf(f, character, radius * radius);
}

void ActiveConnections::initConnectionDict(const Frame& f) {
    std::ranges::fill(connectionToCharacters, Characters());
    for (int32_t i = 0; i < f.Global().entityConnectionsCount; ++i) {
        const EntityOnConnection& record = f.Global().entityConnections[i];
        if (!f.CharacterExists(record.character)) continue;

        const auto mark = [&](int16_t connectionIdx) {
            connectionToCharacters.at(static_cast<size_t>(connectionIdx))
                .set(static_cast<size_t>(record.character.index));
        };
        mark(record.connectionIdx);
        if (const auto opposite = f.mapExtras().waypoints.oppositeConnection(record.connectionIdx))
            mark(opposite.get());
    }
}

} // namespace detrix
