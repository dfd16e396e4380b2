/*
 * Turns the modes listed in a map's source into the settings records of the simulation, and
 * collects the places that characters must be able to reach. A mode's fields are laid over the
 * map's defaults, the names in them become indices, and the result is read into a record that a
 * matching `complete` overload then checks and fills from the map's objects. Spawn points, item
 * spawners, bodies and mob spawners are looked up in `extras`, so those lists must be filled
 * before the modes are baked.
 */
#include "sim/maps/map_modes.h"

#include <algorithm>

#include "sim/data/assets.h"
#include "sim/data/loading/asset_codecs.h"
#include "sim/maps/map_source.h"
#include "sim/maps/simulation_effects.h"
#include "sim/systems/modes/payload_system.h"

namespace detrix {
namespace {

using Kind = MapObjectKind;

// Serves a single bake. It holds references to its arguments, which must outlive it.
class ModeBaker {
public:
    ModeBaker(const BakedMap& map, const AssetCatalog& catalog, MapExtraData& extras)
        : map_(map), catalog_(catalog), extras_(extras) {}

    // Callable on an rvalue only, because the collected objectives are moved out at the end and
    // the baker is spent afterwards.
    std::vector<Objective> run() && {
        GameModes& modes = extras_.kestrumConfigureable.gameModes;
        for (const auto& [key, written] : map_.source.at("modes").entries()) {
            const auto mode = readAsset<GameMode>(key);
            const AssetNode& defaults = map_.source.at("defaults").at("modes").at(key.scalar());
            // What the mode writes wins over the defaults. Names must become indices before the
            // fields are read, since the records hold numbers.
            const AssetNode node = map_source::withIndices(defaults.overriddenBy(written), map_);
            checkSpawnPoints(mode, key);
            switch (mode) {
                case GameMode::Deathmatch: bake(modes.deathmatch, node, key); break;
                case GameMode::BombingRun: bake(modes.bombingRun, node, key); break;
                case GameMode::CaptureTheFlag: bake(modes.captureTheFlag, node, key); break;
                case GameMode::Payload: bake(modes.payload, node, key); break;
                case GameMode::Defender: bake(modes.defender, node, key); break;
                case GameMode::Tutorial: bakeTutorial(modes.tutorial, node); break;
                case GameMode::Harvest: bake(modes.harvest, node, key); break;
                case GameMode::TeamDeathmatch: bake(modes.teamDeathMatch, node, key); break;
                case GameMode::Conquest: bake(modes.conquest, node, key); break;
            }
        }
        // A pickup tied to a body is left out here; one that stands on its own has to be reachable
        // where it is placed.
        for (const MapObject& pickup : map_.all(Kind::ItemSpawner)) {
            if (extras_.itemSpawners[pickup.index].maybeAnchorableBodyIndex.isNone()) mustReach(pickup);
        }
        for (const MapObject& spawn : map_.all(Kind::SpawnPoint)) mustReach(spawn);
        return std::move(objectives_);
    }

private:
    template <class Settings>
    Settings read(const AssetNode& node) const {
        Settings settings;
        // Set before the fields are read, so that the node has the last word over the map's area.
        settings._2 = settings._3 = settings._4 = map_.area;
        readInto(settings, node, catalog_.context());
        return settings;
    }

    template <class Settings>
    void bake(Option<Settings>& mode, const AssetNode& node, const AssetNode& key) {
        // Overload resolution picks the `complete` for this exact record. Records without one,
        // such as those of the deathmatch modes, fall back to the empty overload for the base
        // `GameModeSettings`.
        auto settings = read<Settings>(node);
        complete(settings, key);
        // Assigned last, so a mode that fails its checks is never stored.
        mode = some(std::move(settings));
    }

    void mustReach(const MapObject& object) { objectives_.push_back({object.position, object.source}); }

    // Tests each team size by itself, because a point's blacklist depends on the mode and the size
    // together. A point that starts disabled does not count. With `None` as the team any remaining
    // point will do, while a team-based mode also needs one for A and one for B.
    void checkSpawnPoints(GameMode mode, const AssetNode& key) const {
        const auto hasPoint = [&](TeamOption team, PlayersInTeam size) {
            return std::ranges::any_of(extras_.spawnPoints, [&](const SpawnPoint& point) {
                return point.initiallyEnabled && !point.gameModeBlacklist.isBlacklisted(mode, size) &&
                       (team.isNone() || point.team == team);
            });
        };
        for (const PlayersInTeam size : PlayersInTeam_::all) {
            if (!hasPoint(None, size)) key.fail("this mode has no spawn point");
            if (GameModeExts::isTeamBased(mode) && !(hasPoint(some(Team::A), size) && hasPoint(some(Team::B), size)))
                key.fail("this mode needs a spawn point for each team");
        }
    }

    // Takes the first gate of the team, and also records it as an objective, so a mode that asks
    // for a gate makes that gate a place to reach.
    FPVector2 gatePosition(Team team, const AssetNode& key) {
        for (const MapObject& gate : map_.all(Kind::Gate)) {
            if (gate.team.get() != team) continue;
            mustReach(gate);
            return gate.position;
        }
        key.fail("this mode needs a gate for each team");
    }

    void complete(const GameModeSettings&, const AssetNode&) {}

    void complete(BombingRunSettings& settings, const AssetNode& key) {
        settings.teamAGate = gatePosition(Team::A, key);
        settings.teamBGate = gatePosition(Team::B, key);
        objectives_.push_back({settings.ballSpawnPoint, key});
    }

    // The flags have no position of their own in the source: each one spawns at its team's gate.
    void complete(CaptureTheFlagSettings& settings, const AssetNode& key) {
        settings.flagA.flagSpawnPoint = gatePosition(Team::A, key);
        settings.flagB.flagSpawnPoint = gatePosition(Team::B, key);
        if (settings.flagItemMaxFloorTime.frames <= 0) key.fail("flagItemMaxFloorTime must be above 0");
    }

    void complete(PayloadSettings& settings, const AssetNode& key) {
        const std::vector<FPVector2>& nodes = settings.nodes;
        if (nodes.size() < 2) key.fail("the track needs at least two nodes");
        // Sums the straight pieces between neighbouring nodes: (0, 0), (3, 0), (3, 4) add 3 + 4 =
        // 7. The middle below is computed from this length, so the sum has to come first.
        for (std::size_t i = 1; i < nodes.size(); ++i) settings.totalLength += distance(nodes[i - 1], nodes[i]);
        for (const FPVector2 node : nodes) objectives_.push_back({node, key});

        // Only a delivery puts the cart in the middle, so it has to start there.
        const FPVector2 middle = GameModePayloadSystem::calculatePayloadPosition(0.5_fp, nodes, settings.totalLength);
        // The source names the cart, and `withIndices` has already turned that name into its index
        // among the bodies.
        const MapObject& cart = map_.all(Kind::Body)[settings.anchorableBodyIndex];
        AnchorableBodyData& body = extras_.anchorableBodies[cart.index];
        if (distance(body.position, middle) > 0.1_fp)
            cart.source.fail(format("the cart must start in the middle of its track, at {0}", middle));
        if (body.mass != 0 || !body.invulnerable) cart.source.fail("the cart must be invulnerable and have no mass");
    }

    void complete(const HarvestSettings& settings, const AssetNode& key) {
        objectives_.push_back({settings.spawnPosition, key});
    }

    // The settings keep only the first collider index. That is enough because a section's objects
    // are appended in one run, which gives the outposts consecutive collider indices in the same
    // order as `data`.
    void complete(ConquestSettings& settings, const AssetNode& key) {
        const std::span<const MapObject> outposts = map_.all(Kind::Outpost);
        if (outposts.empty()) key.fail("this mode needs an outpost");
        settings.outposts.firstColliderIdx = outposts.front().colliderIndex.get();
        // The stored point lies 1 above the outpost's bottom edge: with a centre at y = 5 and a
        // half height of 2, the bottom is at 3 and the point at 5 + 1 - 2 = 4. The objective uses
        // the centre instead.
        for (const MapObject& outpost : outposts) {
            // Where a character stands in it.
            settings.outposts.data.push_back({outpost.position + FPVector2{0, 1 - outpost.extents.y}});
            mustReach(outpost);
        }
    }

    // The core is recognised by the type of its asset, not by a name or a section. If several
    // colliders qualify, the first one becomes the objective.
    void complete(const DefenderSettings& settings, const AssetNode& key) {
        const auto isCore = [&](const MapStaticCollider& collider) {
            const AssetObject* asset = catalog_.database().tryFind(collider.staticData.asset.guid);
            return assetCast<DefenderCore>(asset) != nullptr;
        };
        const auto core = std::ranges::find_if(map_.map->staticColliders, isCore);
        if (core == map_.map->staticColliders.end()) key.fail("this mode needs a zone that is the core");
        objectives_.push_back({core->position, key});

        // One spawner with `minPlayers` of 0 or 1 is enough; if all of them asked for two players,
        // somebody playing alone would meet no mobs from them.
        const auto worksAlone = [](const MobSpawner& spawner) { return spawner.kestrum.minPlayers <= 1; };
        if (std::ranges::none_of(extras_.mobSpawners, worksAlone))
            key.fail("this mode needs a mob spawner for one player");
        if (settings.pauseBetweenWavesTime.frames <= 0) key.fail("pauseBetweenWavesTime must be above 0");
    }

    /// A step lists its own effects; the settings hold them all in one list.
    void bakeTutorial(Option<TutorialSettings>& mode, const AssetNode& node) {
        // The steps are read one by one below, because their effects have to move into the shared
        // list.
        auto settings = read<TutorialSettings>(node.without("steps"));
        MapObjectsInBaking objects{map_};
        FieldContext context = catalog_.context();
        context.add(objects);
        // Returns the size of the list after appending, which is the end of the range just added
        // and the start of the next one.
        const auto appendEffects = [&](const AssetNode* list) {
            const Effects baked = SimulationEffects::read(list, context).bake();
            settings.effects.insert(settings.effects.end(), baked.effects.begin(), baked.effects.end());
            return static_cast<std::int32_t>(settings.effects.size());
        };

        for (const AssetNode& written : node.at("steps").items()) {
            const AssetNode full = map_.source.at("defaults").at("steps").overriddenBy(written);
            // The effect lists are baked separately, so they are taken out before the remaining
            // fields are read as a step.
            const AssetNode fields = full.without("startEffects").without("endEffects").without("view");
            TutorialStep& step = settings.steps.emplace_back(readAsset<TutorialStep>(fields, catalog_.context()));
            // The three indices mark two adjoining half-open ranges. If the list holds 3 effects
            // and a step brings 2 for its start and 1 for its end, they become 3, 5 and 6. The
            // start effects must therefore be appended before the end effects.
            step.startEffectsIndicesStart = static_cast<std::int32_t>(settings.effects.size());
            step.endEffectsIndicesStart = appendEffects(full.find("startEffects"));
            step.endEffectsIndicesEnd = appendEffects(full.find("endEffects"));
            objectives_.push_back({step.startPoint, written});
            objectives_.push_back({step.endPoint, written});
        }
        if (settings.steps.empty()) node.at("steps").fail("a tutorial needs a step");
        mode = some(std::move(settings));
    }

    const BakedMap& map_;
    const AssetCatalog& catalog_;
    MapExtraData& extras_;
    // Grows in the order of the modes, followed by the pickups and spawn points. A place can occur
    // twice, for example a gate used by two modes.
    std::vector<Objective> objectives_;
};

} // namespace

std::vector<Objective> bakeModes(const BakedMap& map, const AssetCatalog& catalog, MapExtraData& extras) {
    return ModeBaker(map, catalog, extras).run();
}

} // namespace detrix
