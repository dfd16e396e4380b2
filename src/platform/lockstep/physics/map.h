#pragma once

#include <memory>

#include "platform/lockstep/physics/material.h"
#include "platform/lockstep/physics/shape.h"

namespace lockstep {

class StaticIndex;

/// What hits and contacts tell about a map collider.
struct StaticColliderData {
    std::string name;
    std::string tag;
    int32_t layer = 0;
    /// The game's own data on this collider, if any.
    AssetLink<AssetObject> asset;
    bool isTrigger = false;
    /// Derived: the collider's index in its map, plus 1.
    int32_t colliderId = 0;

    QEL_FIELDS(name, tag, layer, asset, isTrigger)
};

struct MapStaticCollider {
    FPVector2 position;
    /// Radians.
    FP rotation;
    DynamicShapeConfig shape;
    /// Empty for the default material of the settings.
    PhysicsMaterialLink material;
    StaticColliderData staticData;

    QEL_FIELDS(position, rotation, shape, material, staticData)
};

/// The part of a level that never moves.
struct Map : AssetObject {
    static constexpr int maxStaticColliders = 512;

    /// The name of the scene that shows the map.
    std::string scene;
    /// The game's own data on this map.
    AssetLink<AssetObject> userAsset;
    std::vector<MapStaticCollider> staticColliders;

    /// Numbers the colliders and builds their index; call it again after changing them. Throws if there are too many.
    void loaded() override;

    /// Throws for an id that the map lacks.
    const MapStaticCollider& staticCollider(int32_t colliderId) const;
    /// Throws before `loaded`.
    const StaticIndex& staticIndex() const;

    QEL_FIELDS(scene, userAsset, staticColliders)

private:
    std::shared_ptr<const StaticIndex> index_;
};

using MapLink = AssetLink<Map>;

} // namespace lockstep
