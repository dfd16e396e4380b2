#pragma once

#include "sim/maps/baked_map.h"

namespace detrix {

class AssetCatalog;

/// An upright rectangle.
struct Bounds {
    FP left, bottom, right, top;

    bool overlaps(const Bounds& other) const {
        return left < other.right && other.left < right && bottom < other.top && other.bottom < top;
    }
};

/// What finding a way needs to know of a map's colliders. Bodies and moving platforms are no part of it.
/// A character is a box of 1 by 2, named by the point between its feet.
struct Terrain {
    struct Wall {
        Bounds bounds;
        const MapObject* object = nullptr;
    };

    /// A stretch of ground, from left to right, on which a character can stand throughout.
    struct Floor {
        FPVector2 left, right;
        bool canDropThrough = false;

        FP heightAt(FP x) const;
    };

    struct Pad {
        Bounds bounds;
        FPVector2 velocity;
    };

    Bounds area;
    std::vector<Wall> walls;
    std::vector<Bounds> hazards;
    std::vector<Pad> pads;
    std::vector<Floor> floors;

    static Terrain of(const BakedMap& map, const AssetCatalog& catalog);

    /// Only the walls that reach into `region`.
    std::vector<Wall> wallsIn(const Bounds& region) const;
    static bool isBlocked(std::span<const Wall> walls, FPVector2 feet);
    /// In a harmful zone or outside the play area.
    bool isDeadly(FPVector2 feet) const;
    const Pad* padAt(FPVector2 feet) const;
};

} // namespace detrix
