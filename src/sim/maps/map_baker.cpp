/*
 * Turns a map's source into the `Map` and `MapExtraData` that the simulation uses, and returns
 * them with the list of placed objects. `bakeMap` creates both assets and reads the objects;
 * `Baker` then appends each object to the tables of its kind, and the modes and waypoints are
 * derived last. Other data refers to objects by index, so the walk must keep the order of
 * `BakedMap::objects`, and an object must add exactly the entries that its indices promise.
 */
#include "sim/maps/map_baker.h"

#include "sim/data/assets.h"
#include "sim/data/loading/asset_codecs.h"
#include "sim/maps/map_modes.h"
#include "sim/maps/map_source.h"
#include "sim/maps/simulation_effects.h"
#include "sim/maps/waypoint_graph.h"

namespace detrix {
namespace {

using Kind = MapObjectKind;

/// What the entry of a solid, a one-way platform or a zone may set.
struct ColliderSettings {
    AssetLink<AssetObject> asset;
    PhysicsMaterialLink material;
    /// Characters can hang from its top corners.
    bool grab = false;

    QEL_FIELDS(asset, material, grab)
};

// The radius decides: above 0 the object is a circle and its extents are ignored.
DynamicShapeConfig shapeOf(const MapObject& object) {
    if (object.radius > 0) return {.type = DynamicShapeType::Circle, .radius = object.radius};
    return {.type = DynamicShapeType::Box, .extents = object.extents};
}

// The source names the modes in which an object exists, but the record wants those in which it
// does not, so the set is inverted. The allowed modes are read into the same set type, where
// `isBlacklisted` just means listed. Without `only` nothing is excluded.
GameModeBlacklist blacklistOf(const MapObject& object) {
    const AssetNode* only = object.source.find("only");
    if (!only) return {};
    const auto allowed = readAsset<GameModeBlacklist::GameModes>(*only);
    GameModeBlacklist::GameModes others;
    // Relies on `Conquest` having the highest number; a mode numbered after it would not be
    // excluded.
    for (int number = 0; number <= static_cast<int>(GameMode::Conquest); ++number) {
        const auto mode = static_cast<GameMode>(number);
        if (!allowed.isBlacklisted(mode)) others.add(mode);
    }
    return {others, others, others};
}

// The axis is x = 0, so (3, 2) becomes (-3, 2).
void reflect(FPVector2& vector) { vector.x = -vector.x; }
void reflect(RotationRange& range) {
    // An angle a becomes pi - a, which reverses their order, so the ends are swapped: 0 to pi/4
    // becomes 3pi/4 to pi.
    range = {Rotation(FP::pi - range.to.radians), Rotation(FP::pi - range.from.radians)};
}

// Each `reflect` turns the directions and places among a twin's settings; the twin's own place is reflected already.

void reflect(SpawnPoint& point) { point.isFacingRight = !point.isFacingRight; }
void reflect(TeleportData& teleport) { reflect(teleport.teleportTo); }
void reflect(ItemTeleportData& teleport) { reflect(teleport.teleportTo); }
void reflect(ItemSpawner& spawner) { reflect(spawner.throwRange.angleRange); }
void reflect(MobSpawner& spawner) { spawner.kestrum.isFacingRight = !spawner.kestrum.isFacingRight; }

void reflect(MobSpawner::Path& path) {
    for (FPVector2& point : path.path) reflect(point);
}

void reflect(LaunchpadData& pad) {
    reflect(pad.force);
    // An unset velocity stays unset.
    if (pad.velocity) pad.velocity = some(FPVector2{-pad.velocity.get().x, pad.velocity.get().y});
}

void reflect(AnchorableBodyData& body) {
    reflect(body.anchor);
    // A reflection reverses the sense of every turn, so spins and relative angles change sign,
    // unlike directions, which become pi - a.
    body.initialAngularVelocity = -body.initialAngularVelocity;
    if (!body.jointAngleLimitsOption) return;
    const AngleLimits limits = body.jointAngleLimitsOption.get();
    // Negating also reverses the order of the limits: -0.2 to 0.5 becomes -0.5 to 0.2.
    body.jointAngleLimitsOption = some(AngleLimits{limits.stiff, limits.strength, -limits.to, -limits.from});
}

void reflect(MovingPlatformData& platform) {
    reflect(platform.deltaPosition);
    reflect(platform.rotatedPivot);
    platform.deltaRotation = -platform.deltaRotation;
}

class Baker {
public:
    // Effects are read with `context_`, which also knows the map's objects; plain records are read
    // with the catalog's own context.
    Baker(const BakedMap& baked, const AssetCatalog& catalog, Map& map, MapExtraData& extras)
        : baked_(baked), catalog_(catalog), map_(map), extras_(extras), context_(catalog.context()) {
        context_.add(objects_);
    }

    void addAll() {
        for (const MapObject& object : baked_.objects) add(object);
        // `add` only collects the delayed effects, so they are written once all objects have been
        // seen.
        delayedEffects_.bake(extras_);
    }

private:
    AssetNode settingsOf(const MapObject& object) const {
        return map_source::withIndices(map_source::settingsOf(object), baked_, object.mirrored);
    }

    /// The record without the lists of effects named in `effectLists`, which `effectsOf` reads.
    template <class Record>
    Record read(const MapObject& object, std::initializer_list<std::string_view> effectLists = {}) const {
        AssetNode settings = settingsOf(object);
        for (const std::string_view list : effectLists) settings = settings.without(list);
        auto record = readAsset<Record>(settings, catalog_.context());

        // A record with a blacklist takes the modes from `only`. For any other record the key is
        // an error, so that it is not silently ignored.
        if constexpr (requires { record.gameModeBlacklist; }) {
            if (object.source.find("only")) record.gameModeBlacklist = blacklistOf(object);
        } else if (const AssetNode* only = object.source.find("only")) {
            only->fail(format("a {0} exists in every mode", object.kind));
        }
        if constexpr (requires { record.position; }) record.position = object.position;
        // Applies whichever overload of `reflect` fits the record. A type without one is left as
        // read and raises no error, so a new record with directions or places needs its own
        // overload. It must be declared above this class, or the check does not see it.
        if constexpr (requires { reflect(record); }) {
            if (object.mirrored) reflect(record);
        }
        return record;
    }

    /// The entries of one of the object's lists of effects, baked.
    Effects effectsOf(const MapObject& object, std::string_view list) const {
        const AssetNode settings = settingsOf(object);
        // An absent list is passed on as null.
        return SimulationEffects::read(settings.find(list), context_).bake();
    }

    void addTrigger(const MapObject& object) {
        StaticColliderExtra<StaticTriggerData>& run = extras_.staticTriggers;
        // Colliders of one kind lie in one run, so the first index is enough to get from a
        // collider to its data: if the run starts at 12, collider 14 belongs to `data[2]`.
        if (object.index == 0) run.firstColliderIdx = object.colliderIndex.get();
        StaticTriggerData& trigger =
            run.data.emplace_back(read<StaticTriggerData>(object, {"onEnter", "onExit", "onStay"}));
        trigger.onEnter = effectsOf(object, "onEnter");
        trigger.onExit = effectsOf(object, "onExit");
        trigger.onStay = effectsOf(object, "onStay");
        addCollider(object, true);
    }

    void addDelayedEffects(const MapObject& object) {
        DelayedEffects delayed = read<DelayedEffects>(object, {"effects"});
        delayed.effects = effectsOf(object, "effects");
        // Effects name it by its index among its kind.
        if (delayedEffects_.add(std::move(delayed)) != object.index) object.source.fail("delayed effects out of order");
    }

    // The new entry's place in `staticColliders` has to equal the object's `colliderIndex`, so
    // this is called once for each collider object and for no other. The reference is good until
    // the next call.
    MapStaticCollider& addCollider(const MapObject& object, bool isTrigger) {
        return map_.staticColliders.emplace_back(
            MapStaticCollider{.position = object.position,
                              .rotation = object.rotation,
                              .shape = shapeOf(object),
                              .staticData = {.name = object.name, .layer = Layers::FRONT, .isTrigger = isTrigger}});
    }

    void addPlainCollider(const MapObject& object) {
        const auto settings = read<ColliderSettings>(object);
        MapStaticCollider& collider = addCollider(object, object.kind == Kind::Zone);
        collider.material = settings.material;
        collider.staticData.asset = settings.asset;
        if (object.kind == Kind::OneWay) collider.staticData.layer = Layers::ONE_WAY_PLATFORM_FRONT;
        // Only solids have an entry in `staticBoxes`.
        if (object.kind != Kind::Solid) return;
        // Corners can be grabbed only on a box that is not rotated; elsewhere `grab` has no
        // effect.
        const bool hasCorners = settings.grab && object.rotation == 0 && object.radius == 0;
        // Added even without corners, so that the position in the table stays the solid's index.
        // No first collider is stored, as solids are the first kind and begin at 0.
        extras_.staticBoxes.data.push_back({hasCorners, hasCorners});
    }

    void addGate(const MapObject& object) {
        // Checked first, because the team chooses the gate's asset below.
        if (!object.team) object.source.fail("a gate needs a team");
        const auto& gate = catalog_.get<TeamGateData>(object.team.get() == Team::A ? "gate_a" : "gate_b");
        AssetLink<AssetObject>& link = addCollider(object, true).staticData.asset;
        link = &gate;
        // Resolved like a link that is read, so that a contact with the gate looks up no guid.
        link.resolve(catalog_.database(), gate);
    }

    // For kinds whose record needs nothing but `read`. The record and its collider are added
    // together, which keeps the table and the run of colliders in step.
    template <class Record>
    void addToRun(StaticColliderExtra<Record>& run, const MapObject& object) {
        if (object.index == 0) run.firstColliderIdx = object.colliderIndex.get();
        run.data.push_back(read<Record>(object));
        addCollider(object, true);
    }

    void addLaunchpad(const MapObject& object) {
        addToRun(extras_.launchpads, object);
        // `addToRun` has just appended both entries, so the two `back()` calls mean this
        // launchpad. Its own setting replaces the `true` given there.
        map_.staticColliders.back().staticData.isTrigger = extras_.launchpads.data.back().trigger;
    }

    void addBody(const MapObject& object) {
        AnchorableBodyData& body =
            extras_.anchorableBodies.emplace_back(read<AnchorableBodyData>(object, {"onDestroyEffects"}));
        // In the short form of a trigger's, such as a shutter opened when the body breaks.
        if (settingsOf(object).find("onDestroyEffects")) body.onDestroyEffects = effectsOf(object, "onDestroyEffects");
        // The shape and rotation come from the placed object and replace whatever the record
        // holds.
        body.shape = shapeOf(object);
        body.rotation = Rotation(object.rotation);
    }

    void addPlatform(const MapObject& object) {
        MovingPlatformData& platform = extras_.movingPlatforms.emplace_back(read<MovingPlatformData>(object));
        platform.extents = object.extents;
        // `read` fills only a field called `position`, so the starting place is set here.
        platform.startingPosition = object.position;
        platform.startingRotation = Rotation(object.rotation);
        // Either a shift or a turn is enough; a platform with neither would never move.
        if (platform.deltaPosition == FPVector2() && platform.deltaRotation == 0)
            object.source.fail("a platform needs a deltaPosition or a deltaRotation");
    }

    void addSpawnPoint(const MapObject& object) {
        SpawnPoint& point = extras_.spawnPoints.emplace_back(read<SpawnPoint>(object));
        // May be none, unlike a gate's team.
        point.team = object.team;
    }

    void addMobSpawner(const MapObject& object) {
        const MobSpawner& spawner = extras_.mobSpawners.emplace_back(read<MobSpawner>(object));
        const auto isEmpty = [](const MobSpawner::Wave& wave) { return wave.subWaves.empty(); };
        // An empty list is tested separately, since `any_of` finds nothing in it and would let it
        // pass.
        if (spawner.waves.empty() || std::ranges::any_of(spawner.waves, isEmpty))
            object.source.fail("a mob spawner needs waves, and each wave a sub-wave");
    }

    void add(const MapObject& object) {
        // These hold directions and places that `reflect` does not turn.
        const bool isAimed = object.kind >= Kind::Turret && object.kind <= Kind::BulletTrigger;
        if (isAimed && object.mirrored) object.source.fail(format("a {0} cannot be mirrored", object.kind));

        switch (object.kind) {
            case Kind::Solid:
            case Kind::OneWay:
            case Kind::Zone: return addPlainCollider(object);
            case Kind::Gate: return addGate(object);
            case Kind::Launchpad: return addLaunchpad(object);
            case Kind::Trigger: return addTrigger(object);
            case Kind::ItemTeleport: return addToRun(extras_.itemTeleports, object);
            // An outpost gets a trigger collider and no record in this step.
            case Kind::Outpost: addCollider(object, true); return;
            case Kind::Body: return addBody(object);
            case Kind::Platform: return addPlatform(object);
            case Kind::Teleport:
                // The radius belongs to the placed object, so it is copied over after the record
                // is read.
                extras_.teleports.emplace_back(read<TeleportData>(object)).radius = object.radius;
                return;
            case Kind::SpawnPoint: return addSpawnPoint(object);
            case Kind::ItemSpawner: return extras_.itemSpawners.push_back(read<ItemSpawner>(object));
            case Kind::Turret:
                extras_.turrets.emplace_back(read<TurretData>(object)).armBasePosition = object.position;
                return;
            case Kind::Avoider: return extras_.avoiders.push_back(read<AvoiderData>(object));
            case Kind::BulletTrigger: return extras_.bulletTriggers.push_back(read<BulletTriggerData>(object));
            case Kind::DelayedEffects: return addDelayedEffects(object);
            case Kind::MobSpawner: return addMobSpawner(object);
            case Kind::MobPath: return extras_.mobSpawnerPaths.push_back(read<MobSpawner::Path>(object));
        }
    }

    // Must be declared before `objects_`, which is initialized from it.
    const BakedMap& baked_;
    const AssetCatalog& catalog_;
    Map& map_;
    MapExtraData& extras_;
    /// The objects that effects name, found by index: the names are indices by now.
    MapObjectsInBaking objects_{baked_};
    FieldContext context_;
    SimulationEffects::EffectsBaker delayedEffects_;
};

} // namespace

BakedMap bakeMap(const std::string& name, const AssetNode& source, AssetCatalog& catalog) {
    // Both references are used until the end of the function, so the catalog must keep its assets
    // at fixed addresses while more are created.
    Map& map = catalog.create<Map>("maps/" + name);
    MapExtraData& extras = catalog.create<MapExtraData>("maps/" + name + "/extras");
    map.scene = name;
    map.userAsset = &extras;

    const AssetNode* listed = source.find("listed");
    // The two assets are still nearly empty here. `baked` only points to them, so it sees what the
    // steps below fill in.
    const BakedMap baked{.name = name,
                         .title = source.at("title").scalar(),
                         .theme = source.at("theme").scalar(),
                         .listed = !listed || readAsset<bool>(*listed),
                         .area = map_source::readBox(source.at("area")),
                         .map = &map,
                         .extras = &extras,
                         .objects = map_source::readObjects(source),
                         .source = source};

    readInto(extras.kestrumConfigureable, source.at("settings"), catalog.context());
    Baker(baked, catalog, map, extras).addAll();
    // Follows the baker, whose tables are complete by now, and yields the objectives that the
    // waypoints need.
    const std::vector<Objective> objectives = bakeModes(baked, catalog, extras);
    extras.waypoints = deriveWaypoints(baked, catalog, objectives);
    return baked;
}

} // namespace detrix
