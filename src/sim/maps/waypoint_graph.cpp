#include "sim/maps/waypoint_graph.h"

#include <algorithm>

#include "platform/lockstep/math/fp_math.h"
#include "platform/lockstep/physics/settings.h"
#include "sim/data/loading/asset_catalog.h"
#include "sim/maps/rehearsal.h"

namespace detrix {
namespace {

using Connection = BotWaypointNode::Connection;

/// Less than a storey, so that the node nearest to a character is one of its own floor.
constexpr FP nodeSpacing = 3;
/// A little under a standing character's centre, lest a bot take the next node for one above it.
constexpr FP nodeHeight = 0.85_fp;
/// An objective counts as reached from a node this near.
constexpr FP objectiveReach = 3;
/// For bots that are slowed, and for those that take off early.
constexpr FP speedMargin = 0.85_fp;
constexpr FP slack = 0.8_fp;
/// No move across more than this is tried.
constexpr FP widestMove = 11;
constexpr FP highestJump = 6.5_fp;
constexpr std::size_t triesForEachFloor = 3;

/// For each physique, the slowest character that has it.
std::vector<Mobility> mobilitiesOf(const AssetCatalog& catalog) {
    const FP gravity = -catalog.get<SimulationConfig>("config/simulation").gravity.y;
    std::vector<Mobility> mobilities;
    for (const CharacterData* character : catalog.all<CharacterData>()) {
        const auto* physics = &catalog.get<CharacterPhysicsData>(character->characterPhysics.guid);
        const FP speed = physics->fastSpeed * character->speedMultiplier * speedMargin;
        const auto known = std::ranges::find(mobilities, physics, &Mobility::physics);
        if (known == mobilities.end()) {
            mobilities.push_back({physics, speed, gravity});
        } else {
            known->speed = FPMath::min(known->speed, speed);
        }
    }
    return mobilities;
}

class Graph {
public:
    Graph(const BakedMap& map, const AssetCatalog& catalog)
        : terrain_(Terrain::of(map, catalog)), mobilities_(mobilitiesOf(catalog)) {
        for (const Terrain::Floor& floor : terrain_.floors) addFloor(floor);
        for (const Terrain::Pad& pad : terrain_.pads) {
            groups_.push_back(
                {add({.feet = {(pad.bounds.left + pad.bounds.right) / 2, pad.bounds.bottom}, .pad = &pad})});
        }
        for (std::int32_t node = 0; node < std::ssize(nodes_); ++node) {
            for (const std::vector<std::int32_t>& group : groups_) {
                if (node < group.front() || node > group.back()) connect(node, group);
            }
        }
    }

    /// None when the point is out of reach of every node.
    IntOption nodeNear(FPVector2 point) const {
        IntOption nearest;
        FP least = objectiveReach * objectiveReach;
        for (std::int32_t node = 0; node < std::ssize(nodes_); ++node) {
            const FP away = distanceSquared(nodes_[node].static_.position, point);
            if (away >= least) continue;
            nearest = some(node);
            least = away;
        }
        return nearest;
    }

    std::vector<bool> reachableFrom(std::vector<std::int32_t> open) const {
        std::vector<bool> reached(nodes_.size());
        while (!open.empty()) {
            const std::int32_t node = open.back();
            open.pop_back();
            if (reached[node]) continue;
            reached[node] = true;
            for (const Connection& connection : nodes_[node].connections) open.push_back(connection.nodeIndex);
        }
        return reached;
    }

    /// No connection may lead out of the nodes kept.
    BotWaypoints only(const std::vector<bool>& kept) const {
        BotWaypoints waypoints;
        std::vector<std::int32_t> newIndex(nodes_.size());
        for (std::size_t node = 0; node < nodes_.size(); ++node) {
            newIndex[node] = static_cast<std::int32_t>(waypoints.nodes.size());
            if (kept[node]) waypoints.nodes.push_back(nodes_[node]);
        }
        for (BotWaypointNode& node : waypoints.nodes) {
            for (Connection& connection : node.connections) connection.nodeIndex = newIndex[connection.nodeIndex];
        }
        return waypoints;
    }

private:
    std::int32_t add(const Foothold& foothold) {
        footholds_.push_back(foothold);
        nodes_.emplace_back().static_.position = foothold.feet + FPVector2{0, nodeHeight};
        return static_cast<std::int32_t>(nodes_.size()) - 1;
    }

    void addFloor(const Terrain::Floor& floor) {
        const FPVector2 along = floor.right - floor.left;
        std::vector<std::int32_t>& group = groups_.emplace_back();
        if (along.x < nodeSpacing / 2) return group.push_back(add({floor.left + along / 2, &floor}));

        const std::int32_t gaps = FPMath::ceilToInt(along.x / nodeSpacing - 0.01_fp);
        for (std::int32_t i = 0; i <= gaps; ++i) {
            const std::int32_t node = group.emplace_back(add({floor.left + along * i / gaps, &floor}));
            if (i == 0) continue;
            nodes_[node - 1].connections.push_back({.nodeIndex = node});
            nodes_[node].connections.push_back({.nodeIndex = node - 1});
        }
    }

    /// Also from a little to either side, since a bot sets off as soon as it is near a node.
    bool everyoneMakes(const Foothold& from, const Foothold& to, bool mustJump) const {
        for (const FP shift : {FP(0), -slack, slack}) {
            Foothold start = from, end = to;
            if (from.floor) {
                start.feet.x = FPMath::clamp(from.feet.x + shift, from.floor->left.x, from.floor->right.x);
                start.feet.y = from.floor->heightAt(start.feet.x);
            }
            // A bot that aims just past an edge dithers on it instead of falling.
            if (to.feet.y < from.feet.y - 1) end.feet.x += shift;
            const auto makesIt = [&](const Mobility& mobility) {
                return rehearseMove(terrain_, mobility, start, end, mustJump);
            };
            if (!std::ranges::all_of(mobilities_, makesIt)) return false;
        }
        return true;
    }

    /// To the nearest node of another floor that can be reached, if any.
    void connect(std::int32_t node, std::vector<std::int32_t> targets) {
        const Foothold& from = footholds_[node];
        const auto offset = [&](std::int32_t target) { return footholds_[target].feet - from.feet; };
        std::erase_if(targets, [&](std::int32_t target) {
            return FPMath::abs(offset(target).x) > widestMove || (!from.pad && offset(target).y > highestJump);
        });
        std::ranges::stable_sort(targets, {}, [&](std::int32_t target) { return FPMath::abs(offset(target).x).raw; });
        targets.resize(std::min(targets.size(), triesForEachFloor));

        for (const std::int32_t target : targets) {
            // A wide move starts at a floor's end; from further back, walking there is as good.
            const FP across = offset(target).x;
            if (FPMath::abs(across) > nodeSpacing * 3 / 2 && !from.pad && !isLastTowards(node, across)) continue;
            for (const Connection::Type type : {Connection::Type::Regular, Connection::Type::Jump}) {
                const bool mustJump = type == Connection::Type::Jump;
                if (everyoneMakes(from, footholds_[target], mustJump))
                    return nodes_[node].connections.push_back({.type = type, .nodeIndex = target});
            }
        }
    }

    bool isLastTowards(std::int32_t node, FP direction) const {
        const std::int32_t next = direction > 0 ? node + 1 : node - 1;
        return next < 0 || next >= std::ssize(footholds_) || footholds_[next].floor != footholds_[node].floor;
    }

    Terrain terrain_;
    std::vector<Mobility> mobilities_;
    std::vector<Foothold> footholds_;
    std::vector<BotWaypointNode> nodes_;
    /// The nodes of each floor and of each launch pad, which are consecutive.
    std::vector<std::vector<std::int32_t>> groups_;
};

} // namespace

BotWaypoints deriveWaypoints(const BakedMap& map, const AssetCatalog& catalog, std::span<const Objective> objectives) {
    const Graph graph(map, catalog);
    const auto nodeAt = [&](FPVector2 point, const AssetNode& source) {
        const IntOption node = graph.nodeNear(point);
        if (!node) source.fail(format("there is nowhere to stand near {0}", point));
        return node.get();
    };

    std::vector<std::int32_t> goals;
    for (const Objective& objective : objectives) goals.push_back(nodeAt(objective.position, objective.source));

    std::vector<std::int32_t> starts;
    for (const MapObject& spawn : map.all(MapObjectKind::SpawnPoint)) {
        const std::vector<bool> reached =
            graph.reachableFrom({starts.emplace_back(nodeAt(spawn.position, spawn.source))});
        for (std::size_t i = 0; i < goals.size(); ++i) {
            if (reached[goals[i]]) continue;
            objectives[i].source.fail(format("{0} cannot be reached from the spawn point at {1} (line {2})",
                                             objectives[i].position, spawn.position, spawn.source.line()));
        }
    }
    return graph.only(graph.reachableFrom(starts));
}

} // namespace detrix
