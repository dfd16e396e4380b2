#pragma once

#include "core/fields/asset_node.h"
#include "sim/data/map/map_extra_data.h"

namespace detrix {

/// The kinds up to `Outpost` are static colliders, which a baked map numbers in this order.
enum class MapObjectKind : std::uint8_t {
    Solid,
    OneWay,
    Zone,
    Gate,
    Launchpad,
    Trigger,
    ItemTeleport,
    Outpost,
    Body,
    Platform,
    Teleport,
    SpawnPoint,
    ItemSpawner,
    Turret,
    Avoider,
    BulletTrigger,
    DelayedEffects,
    MobSpawner,
    MobPath
};
QEL_ENUM_NAMES(MapObjectKind, Solid, OneWay, Zone, Gate, Launchpad, Trigger, ItemTeleport, Outpost, Body, Platform,
               Teleport, SpawnPoint, ItemSpawner, Turret, Avoider, BulletTrigger, DelayedEffects, MobSpawner, MobPath)

/// One thing that a map's source places, with the indices under which the simulation knows it.
struct MapObject {
    MapObjectKind kind{};
    /// By which the source refers to it; may be empty.
    std::string name;
    /// What the views should make of it, such as "barrel"; empty for the plain form of its kind.
    std::string look;

    /// The centre, in the world.
    FPVector2 position;
    /// Half the size of a box, before `rotation`; zero for a circle or a point.
    FPVector2 extents;
    FP radius;
    /// Radians.
    FP rotation;
    /// The reflected twin of what the source writes under `mirror`.
    bool mirrored = false;
    /// Of a gate or a team's spawn point.
    TeamOption team;

    /// The rank among the objects of its kind: its index in that kind's table of the `MapExtraData`, and a view's
    /// `bakedInstanceId`.
    std::int32_t index = 0;
    /// Into the map's `staticColliders`, from 0; none for the kinds that are no colliders.
    IntOption colliderIndex;
    /// The entry as written. Its key `view` is the client's.
    AssetNode source;
};

/// A map's source and all that is derived from it; assets/maps/README.md describes the files.
struct BakedMap {
    /// The file's name without folder and extension; also `Map::scene`.
    std::string name;
    std::string title;
    /// Chooses the scenery.
    std::string theme;
    /// False for maps that players are not offered, such as the tutorial.
    bool listed = true;
    /// The play area.
    MapSize area;

    /// Owned by the catalog, as `maps/NAME` and `maps/NAME/extras`.
    const Map* map = nullptr;
    const MapExtraData* extras = nullptr;

    /// By kind, then by index.
    std::vector<MapObject> objects;
    /// The whole file. Its keys `decor` and `view`, and `decor` under `mirror`, are the client's.
    AssetNode source;

    std::span<const MapObject> all(MapObjectKind kind) const;
    /// Null when there is none. Of mirrored twins, the one as written.
    const MapObject* find(std::string_view objectName) const;
    bool supports(GameMode mode) const { return extras->gameModes().find(mode) != nullptr; }
};

} // namespace detrix
